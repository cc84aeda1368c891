/*
 * Runs DesktopHost against a temporary folder and checks what it leaves there: PNG pictures, a
 * JSON schedule, an install id, plus toasts, log lines and launched commands. In place of a real
 * browser or viewer, a shell command appends each target to opened.txt, and Opened waits for those
 * processes before reading it. Messages for the app and posted messages are queued: they are
 * handled at the next Engine::Step or Pump, so the tests check that nothing has happened before
 * that call and look for the result after it. Node handlers are reached only while an Engine is
 * attached.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Clipboard.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Script.h"
#include "host/DesktopHost.h"
#include "host/HostTestDir.h"
#include "ui/Message.h"

using namespace kubrin;
using kubrin::testing::ReadText;
using kubrin::testing::TestDir;
using kubrin::testing::WriteText;
namespace fs = std::filesystem;

namespace {

// The opener writes each target it is given as one line of `record`.
std::vector<std::string> RecordingOpener(const fs::path& record) {
    // With sh -c, the first argument after the script becomes $0 and the next one $1. The record
    // path is therefore $0, and the target the host adds at the end is $1. The quotes keep a
    // target with spaces or shell characters whole, and >> lets several openers add to one file.
    return {"/bin/sh", "-c", "printf '%s\\n' \"$1\" >> \"$0\"", record.string()};
}

// Each test gets its own folder and its own log capture. Both outlive the hosts made in the test
// body, so lines logged at any point of the test can be checked at its end.
class DesktopHostTest : public ::testing::Test {
protected:
    // Returns a new copy on each call, so a test can change one field before building its host.
    // Two hosts built from unchanged settings share the same data folder, which is how the tests
    // imitate a restart.
    DesktopHostSettings Settings() const {
        DesktopHostSettings s;
        s.dataDir = dir / "data";
        s.picturesDir = dir / "Pictures" / "Kubrin";
        s.openCommand = RecordingOpener(dir / "opened.txt");
        s.language = "pt";
        s.country = "BR";
        s.storePageUrl = "https://store.example/kubrin";
        return s;
    }

    // What the opener was handed, once every launched opener has finished.
    std::vector<std::string> Opened(DesktopHost& host) const {
        // The openers are separate processes; without this wait the record file could be read
        // before they have written to it.
        host.GetLauncher().WaitAll();
        std::vector<std::string> lines;
        std::string text = ReadText(dir / "opened.txt"), line;
        for (char c : text) {
            // The exchange hands over the finished line and leaves an empty one to fill. Only text
            // ended by a newline counts as a line, which holds for what the opener's printf
            // writes.
            if (c == '\n') lines.push_back(std::exchange(line, {}));
            else line += c;
        }
        return lines;
    }

    std::vector<fs::path> Pictures() const {
        std::vector<fs::path> files;
        std::error_code ec;
        // The error_code overload gives an empty range when the folder does not exist yet, so the
        // list is simply empty before the first save instead of the call throwing.
        for (const auto& e : fs::directory_iterator(dir / "Pictures" / "Kubrin", ec)) files.push_back(e.path());
        return files;
    }

    TestDir dir;
    Log::Capture log;
};

// Raw pixels as the share screenshot stores them: bottom row first.
std::string RawPicture(int width, int height, int channels) {
    // At the small sizes used here each byte of a picture is different: a channel adds 1, a pixel
    // 7 and a row 40, and a row of 4 pixels with 4 channels spans only 25. A swapped row, column
    // or channel therefore shows up in the comparison.
    std::string raw;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) raw += char(y * 40 + x * 7 + c + 1);
    return raw;
}

// Left at 0 x 0 with no rows when the file cannot be decoded, so the size checks in the tests fail
// on a broken picture.
struct DecodedRows {
    int width = 0, height = 0;
    std::vector<std::string> rowsTopDown;
};

DecodedRows ReadPng(const fs::path& file, int channels) {
    // libpng's simplified reader needs the struct zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    DecodedRows out;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return out;
    // Choosing the format after the header is read makes libpng convert the pixels to it. It has
    // to come before PNG_IMAGE_SIZE, which works out the buffer size from the format.
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, top row first, which is what the
    // slicing below relies on.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return out;
    out.width = int(image.width);
    out.height = int(image.height);
    const size_t stride = size_t(out.width) * channels;
    for (int y = 0; y < out.height; ++y)
        out.rowsTopDown.emplace_back(reinterpret_cast<const char*>(pixels.data()) + y * stride, stride);
    return out;
}

// A scene script that takes the host's messages under one name.
class Receiver : public Script {
public:
    // Registers the handler under the given name, so a message addressed to this node and that
    // name ends up here. The lambda stores the decoded message together with the number of updates
    // so far, which lets a test tell whether it came before or after the frame's Update.
    explicit Receiver(std::string method) {
        RegisterMessage(std::move(method), [this](std::string_view json) {
            received.push_back(Message::Obtain(json));
            updatesBefore.push_back(updates);
        });
    }
    std::vector<Message> received;
    std::vector<int> updatesBefore;   // how many frames had updated the script when each arrived
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

}  // namespace

// [SECTION] Messages to the app

TEST_F(DesktopHostTest, PauseAndResumeReachTheRootHandlerInTheNextFrame) {
    Engine engine;
    auto* root = engine.GetScene().CreateNode(DesktopHost::APP_NODE)->AddComponent<Receiver>(DesktopHost::APP_METHOD);
    DesktopHost host(Settings());
    host.AttachEngine(engine);
    // One frame first, so the update count is 1. Messages delivered ahead of the next frame's
    // scripts then record 1; after them they would record 2.
    engine.Step(0.016f);

    // Taken before the pause is sent, in milliseconds of the system clock, as a lower bound for
    // the time the pause message carries in its extra text.
    const int64_t before = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    host.OnAppPause();
    host.OnAppResume();
    host.PostToApp("Nobody", "HandleAppMessage", 4405, 1, 0);   // no such node: dropped with a warning
    EXPECT_TRUE(root->received.empty());
    engine.Step(0.016f);
    ASSERT_EQ(root->received.size(), 2u);
    EXPECT_EQ(root->received[0].what, 12);
    EXPECT_EQ(root->received[1].what, 13);
    EXPECT_GE(std::stoll(root->received[0].extra), before);
    EXPECT_EQ(root->updatesBefore, (std::vector<int>{1, 1}));   // before the frame's scripts ran
    EXPECT_TRUE(log.Contains("no handler Nobody.HandleAppMessage"));

    engine.Step(0.016f);
    EXPECT_EQ(root->received.size(), 2u);   // each message once
    // Once detached, the host has no engine to deliver to, so the next pause must leave the count
    // at 2.
    host.DetachEngine();
    host.OnAppPause();
    engine.Step(0.016f);
    EXPECT_EQ(root->received.size(), 2u);
}

// [SECTION] Pictures

TEST_F(DesktopHostTest, SaveToGalleryWritesAnUprightPng) {
    struct Case {
        int width, height;
        bool hasAlpha;
    };
    // The 3 x 2 and 1 x 5 RGB pictures have rows of 9 and 3 bytes, neither a multiple of 4, so
    // padding added to rows would be noticed.
    for (const Case c : {Case{3, 2, false}, Case{1, 5, false}, Case{4, 3, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.hasAlpha ? " alpha" : ""));
        const int channels = c.hasAlpha ? 4 : 3;
        const std::string raw = RawPicture(c.width, c.height, channels);
        // The name ends in .jpg, but the content is bare pixels without a header. The width,
        // height and alpha flag passed along are what give it a shape.
        WriteText(dir / "share[raw].jpg", raw);
        DesktopHost host(Settings());
        // The pictures folder fills up over the passes of this loop, so the new file is found by
        // comparing with the list from before the save.
        const auto before = Pictures();
        ASSERT_TRUE(host.SaveImageToGallery((dir / "share[raw].jpg").string(), c.width, c.height, c.hasAlpha,
                                            "Save Screenshot", "", ""));
        fs::path newest;
        for (const auto& f : Pictures())   // each save is a new picture
            if (std::find(before.begin(), before.end(), f) == before.end()) newest = f;
        ASSERT_EQ(Pictures().size(), before.size() + 1);
        EXPECT_EQ(newest.extension(), ".png");
        DecodedRows png = ReadPng(newest, channels);
        ASSERT_EQ(png.width, c.width);
        ASSERT_EQ(png.height, c.height);
        // For 3 x 2 RGB the stride is 9: PNG row 0 must equal raw bytes 9 to 17, and row 1 bytes 0
        // to 8.
        const size_t stride = size_t(c.width) * channels;
        for (int y = 0; y < c.height; ++y)   // the top row is the raw file's last row
            EXPECT_EQ(png.rowsTopDown[y], raw.substr((c.height - 1 - y) * stride, stride)) << "row " << y;
    }
    EXPECT_FALSE(fs::exists(dir / "opened.txt"));   // saving opens nothing
}

TEST_F(DesktopHostTest, SaveToGalleryRefusesBadInput) {
    // This file is 3 * 2 * 3 = 18 bytes. The cases below claim 27 bytes for 3 x 3 and 24 with
    // alpha, so the size alone shows that they do not fit.
    WriteText(dir / "raw", RawPicture(3, 2, 3));
    struct Case {
        const char* what;
        std::string path;
        int width, height;
        bool hasAlpha;
    };
    // In the last case the pixel count is 2^40, which wraps to 0 in 32-bit arithmetic; the size
    // has to be refused rather than matched after wrapping.
    const Case cases[] = {
        {"missing file", (dir / "absent").string(), 3, 2, false},
        {"size mismatch", (dir / "raw").string(), 3, 3, false},
        {"alpha claimed", (dir / "raw").string(), 3, 2, true},
        {"zero width", (dir / "raw").string(), 0, 2, false},
        {"negative height", (dir / "raw").string(), 3, -2, false},
        {"absurd size", (dir / "raw").string(), 1 << 20, 1 << 20, false},
    };
    DesktopHost host(Settings());
    for (const Case& c : cases) {
        EXPECT_FALSE(host.SaveImageToGallery(c.path, c.width, c.height, c.hasAlpha, "Save Screenshot", "", ""))
            << c.what;
    }
    // A refused save leaves no file behind, not even an empty or partial one.
    EXPECT_TRUE(Pictures().empty());
}

TEST_F(DesktopHostTest, SaveToGalleryAnswersTheNamedHandler) {
    WriteText(dir / "raw", RawPicture(2, 2, 3));
    Engine engine;
    auto* share = engine.GetScene().CreateNode("ShareNode")->AddComponent<Receiver>("OnSaved");
    DesktopHost host(Settings());
    host.AttachEngine(engine);
    ASSERT_TRUE(host.SaveImageToGallery((dir / "raw").string(), 2, 2, false, "Save", "ShareNode", "OnSaved"));
    // A failed save is answered too, so the caller is not left waiting: arg1 is 1 with the
    // picture's path in extra on success, and 0 on failure. The answers arrive in the order of the
    // calls.
    EXPECT_FALSE(host.SaveImageToGallery((dir / "absent").string(), 2, 2, false, "Save", "ShareNode", "OnSaved"));
    EXPECT_TRUE(share->received.empty());   // answers wait for the frame boundary
    engine.Step(0.016f);
    ASSERT_EQ(share->received.size(), 2u);
    EXPECT_EQ(share->received[0].arg1, 1);
    EXPECT_EQ(fs::path(share->received[0].extra).parent_path(), dir / "Pictures" / "Kubrin");
    EXPECT_EQ(share->received[1].arg1, 0);
}

TEST_F(DesktopHostTest, ShareSavesThePictureAndOpensIt) {
    WriteText(dir / "raw", RawPicture(2, 3, 3));
    DesktopHost host(Settings());
    host.ShareImage((dir / "raw").string(), 2, 3, false, "com.instagram.android");
    const auto files = Pictures();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadPng(files[0], 3).height, 3);
    // The opener receives the path of the saved PNG, not of the raw file, which other programs
    // could not read as a picture.
    EXPECT_EQ(Opened(host), (std::vector<std::string>{files[0].string()}));

    // A broken file is not shared.
    host.ShareImage((dir / "raw").string(), 5, 5, false, "Share via");
    EXPECT_EQ(Pictures().size(), 1u);
    EXPECT_EQ(Opened(host).size(), 1u);
}

TEST_F(DesktopHostTest, ShareWithoutAnOpenerKeepsThePictureAndSaysWhere) {
    WriteText(dir / "raw", RawPicture(2, 2, 3));
    DesktopHostSettings s = Settings();
    // An empty command stands for a computer with nothing to open files with. The picture is still
    // saved, and the toast must name its folder because no window will show it.
    s.openCommand = std::vector<std::string>{};
    DesktopHost host(s);
    std::vector<std::string> toasts;
    host.SetToastHandler([&](const std::string& t) { toasts.push_back(t); });
    host.ShareImage((dir / "raw").string(), 2, 2, false, "Share via");
    EXPECT_EQ(Pictures().size(), 1u);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_NE(toasts[0].find((dir / "Pictures" / "Kubrin").string()), std::string::npos);
    EXPECT_FALSE(host.IsMarketExist());   // nothing could open the store page either
}

TEST_F(DesktopHostTest, ShareToANamedAppSaysTheDesktopHasNoneAndOpensTheChooser) {
    struct Case {
        const char* target;
        const char* toastHas;   // "" for no toast
    };
    // Two package names are turned into app names for the toast, and an unknown one is shown as it
    // is. "Share via" is the chooser's title rather than a package, so it brings no toast.
    const Case cases[] = {
        {"com.instagram.android", "No Instagram app on this computer: choose where"},
        {"com.facebook.katana", "No Facebook app on this computer: choose where"},
        {"com.example.viewer", "No com.example.viewer app"},
        {"Share via", ""},
    };
    WriteText(dir / "raw", RawPicture(2, 2, 3));
    DesktopHost host(Settings());
    // The record file is only added to, so the expected number of opened pictures grows by one
    // with each case.
    size_t opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::vector<std::string> toasts;
        // The handler holds a reference to this pass's vector, so it has to be set again in each
        // pass.
        host.SetToastHandler([&](const std::string& t) { toasts.push_back(t); });
        host.ShareImage((dir / "raw").string(), 2, 2, false, c.target);
        EXPECT_EQ(Opened(host).size(), ++opened) << "the system chooser opens the saved picture";
        if (*c.toastHas == '\0') {
            EXPECT_TRUE(toasts.empty());
        } else {
            ASSERT_EQ(toasts.size(), 1u);
            EXPECT_NE(toasts[0].find(c.toastHas), std::string::npos) << toasts[0];
        }
    }
    // Without an opener the named app's toast says where the picture went instead.
    DesktopHostSettings s = Settings();
    s.openCommand = std::vector<std::string>{};
    DesktopHost bare(s);
    std::vector<std::string> toasts;
    bare.SetToastHandler([&](const std::string& t) { toasts.push_back(t); });
    bare.ShareImage((dir / "raw").string(), 2, 2, false, "com.instagram.android");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_NE(toasts[0].find("Saved to " + (dir / "Pictures" / "Kubrin").string()), std::string::npos) << toasts[0];
}

// [SECTION] Links

TEST_F(DesktopHostTest, OpensOnlyWebLinksAsOneArgument) {
    DesktopHost host(Settings());
    struct Case {
        const char* url;
        bool opens;
    };
    // Only http and https links pass, in upper or lower case. Text with a space or line break is
    // refused, and so is "--help", which an opener could take for an option.
    const Case cases[] = {
        {"https://example.org/privacy?a=1&b=2", true},
        {"HTTP://example.org/x;$(reboot)", true},   // reaches the opener as text, never a shell
        {"file:///etc/passwd", false},
        {"--help", false},
        {"javascript:alert(1)", false},
        {"https://a b.example", false},
        {"https://line\nbreak", false},
        {"", false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        host.OpenUrl(c.url);
        if (c.opens) expected.push_back(c.url);
    }
    // Sorting both lists makes the comparison independent of which opener wrote first, while a
    // missing, extra or altered link still fails it.
    auto opened = Opened(host);   // the openers run side by side: any order
    std::sort(opened.begin(), opened.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
}

TEST_F(DesktopHostTest, StorePageMessageOpensTheStorePage) {
    DesktopHost host(Settings());
    EXPECT_TRUE(host.IsMarketExist());
    host.SendMessage(4110, 0, 0, "");
    host.SendMessage(4300, 7882, 0, "");   // ads: logged, nothing opened
    // Pump handles only what is due, so this message stays queued and the store page is opened
    // once, by the 4110 sent above.
    host.PostMessage(4110, 0, 0, "", 3'600'000);   // an hour from now
    host.Pump();
    EXPECT_EQ(Opened(host), (std::vector<std::string>{"https://store.example/kubrin"}));
    EXPECT_TRUE(log.Contains("message 4300 (7882, 0)"));
}

TEST_F(DesktopHostTest, PostedMessageIsHandledWhenDue) {
    DesktopHost host(Settings());
    host.PostMessage(4110, 0, 0, "", 0);
    EXPECT_TRUE(Opened(host).empty());   // not before the frame boundary
    // Even a delay of 0 waits for Pump; posting alone opens nothing.
    host.Pump();
    EXPECT_EQ(Opened(host).size(), 1u);
}

TEST(Launcher, MissingProgramIsAnError) {
    Log::Capture log;
    Launcher launcher;
    std::string error;
    // A program that cannot be started is reported by Launch itself, with its path in the error
    // text. An empty command is refused in the same way.
    EXPECT_FALSE(launcher.Launch({"/nonexistent/opener", "x"}, &error));
    EXPECT_NE(error.find("/nonexistent/opener"), std::string::npos);
    EXPECT_FALSE(launcher.Launch({}, &error));
    EXPECT_EQ(Launcher::FindProgram("sh").empty(), false);
    EXPECT_TRUE(Launcher::FindProgram("kubrin-no-such-program").empty());
}

// [SECTION] Chest notifications, clipboard, vibration

TEST_F(DesktopHostTest, ChestScheduleFileHoldsTheLatestTimePerChest) {
    DesktopHost host(Settings());
    host.SetChestNotificationTime(1, 1'700'000'000'000);
    host.SetChestNotificationTime(2, 1'700'000'086'400);
    // Replaces the first time for chest 1 and leaves chest 2 alone, so the file holds one entry
    // per chest.
    host.SetChestNotificationTime(1, 1'700'000'014'400);
    const auto schedule = nlohmann::json::parse(ReadText(host.ChestSchedulePath()));
    // JSON object keys are strings, so chest 1 is stored under "1". nlohmann builds an object from
    // a list of pairs that each start with a string.
    EXPECT_EQ(schedule, (nlohmann::json{{"1", 1'700'000'014'400}, {"2", 1'700'000'086'400}}));
    EXPECT_TRUE(log.Contains("chest 1 notification due at 1700000014400"));

    // A schedule that cannot be parsed is started afresh: chest 1 is gone afterwards, and only the
    // time set next is in the file.
    WriteText(host.ChestSchedulePath(), "{broken");
    host.SetChestNotificationTime(2, 5);
    EXPECT_EQ(nlohmann::json::parse(ReadText(host.ChestSchedulePath())), (nlohmann::json{{"2", 5}}));
}

TEST_F(DesktopHostTest, ClipboardTakesTheTextAndTheAppTheToast) {
    DesktopHost host(Settings());
    std::vector<std::string> toasts;
    host.SetToastHandler([&](const std::string& t) { toasts.push_back(t); });
    host.CopyToClipboard("#Kubrin colour it ", "Hashtag copied to clipboard.");
    EXPECT_EQ(Clipboard::GetText(), "#Kubrin colour it ");
    EXPECT_EQ(toasts, (std::vector<std::string>{"Hashtag copied to clipboard."}));
    host.Vibrate(20);
    EXPECT_TRUE(log.Contains("vibrate 20 ms"));
}

// [SECTION] Device facts

TEST_F(DesktopHostTest, InstallIdIsStableAndPerDataDirectory) {
    std::string first;
    {
        // The inner scope destroys this host, so the one made after it can only know the id from
        // the data folder.
        DesktopHost host(Settings());
        first = host.GetAndroidId();
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(host.GetAndroidId(), first);
    }
    DesktopHost restarted(Settings());
    EXPECT_EQ(restarted.GetAndroidId(), first);

    DesktopHostSettings other = Settings();
    other.dataDir = dir / "other-data";
    EXPECT_NE(DesktopHost(other).GetAndroidId(), first);

    // This text is not 32 lowercase hex digits, so it is replaced. The last check uses yet another
    // host to show that the new id was also stored; otherwise each start would bring a different
    // one.
    WriteText(dir / "data" / "install_id", "garbage\n");
    DesktopHost damaged(Settings());
    const std::string replaced = damaged.GetAndroidId();
    EXPECT_EQ(replaced.size(), 32u);
    EXPECT_EQ(DesktopHost(Settings()).GetAndroidId(), replaced);
}

TEST_F(DesktopHostTest, PheadHoldsTheDeviceFacts) {
    // The screen size is shared by the whole process, which is why the test ends with
    // Screen::Reset.
    Screen::SetSize(720, 1280);
    DesktopHost host(Settings());
    const auto phead = nlohmann::json::parse(host.GetPhead());
    EXPECT_EQ(phead.at("deviceid"), host.GetAndroidId());
    EXPECT_EQ(phead.at("lang"), "pt");
    EXPECT_EQ(phead.at("country"), "BR");
    EXPECT_EQ(phead.at("versionname"), KUBRIN_VERSION_NAME);
    EXPECT_EQ(phead.at("versioncode"), KUBRIN_VERSION_CODE);
    EXPECT_FLOAT_EQ(phead.at("density").get<float>(), 2.0f);
    EXPECT_FLOAT_EQ(host.GetScreenDensity(), 2.0f);
    EXPECT_EQ(host.VersionName(), KUBRIN_VERSION_NAME);

    // Once the game names its language, requests carry that one; the
    // device's language stays what it was.
    host.SetLocalizationLanguage("ja");
    EXPECT_EQ(nlohmann::json::parse(host.GetPhead()).at("lang"), "ja");
    EXPECT_EQ(nlohmann::json::parse(host.GetPhead()).at("country"), "BR");
    EXPECT_EQ(host.GetLang(), "pt");
    Screen::Reset();
}

TEST_F(DesktopHostTest, LanguageAndCountryFromSettingsThenLocale) {
    struct Case {
        const char* lcAll;
        const char* lang;
        std::string language, country;   // settings
        std::string wantLanguage, wantCountry;
    };
    // An empty LC_ALL counts as not set, and LANG decides. The locale is split at the underscore
    // and the encoding dropped: "pt_BR.UTF-8" gives pt and BR. "C" falls back to en and US, while
    // "de" names no country and leaves it empty.
    const Case cases[] = {
        {"", "pt_BR.UTF-8", "", "", "pt", "BR"},
        {"ja_JP.UTF-8", "pt_BR.UTF-8", "", "", "ja", "JP"},
        {"", "ko_KR.UTF-8", "EN", "gb", "en", "GB"},   // flags win, normalised
        {"", "ko_KR.UTF-8", "english", "Britain", "ko", "KR"},   // unusable flags are ignored
        {"", "C.UTF-8", "", "", "en", "US"},
        {"", "de", "", "", "de", ""},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        // LC_MESSAGES ranks between LC_ALL and LANG in the POSIX locale order, so a value from the
        // machine running the tests could hide the LANG of a case.
        unsetenv("LC_MESSAGES");
        setenv("LANG", c.lang, 1);
        DesktopHostSettings s = Settings();
        s.language = c.language;
        s.country = c.country;
        DesktopHost host(s);
        EXPECT_EQ(host.GetLang(), c.wantLanguage) << c.lcAll << " " << c.lang;
        EXPECT_EQ(host.GetCountry(), c.wantCountry) << c.lcAll << " " << c.lang;
        EXPECT_EQ(host.GetDefaultCountry(), c.wantCountry);
    }
    // The environment belongs to the process, so both variables are removed to keep the last
    // case's locale out of later tests.
    unsetenv("LC_ALL");
    unsetenv("LANG");
}

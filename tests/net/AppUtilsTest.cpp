/*
 * Checks the static AppUtils calls from both ends. With a recording host the tests see how each
 * call arrives, including default arguments and adjusted values, and that answers come back from
 * the host; without a host, calls are dropped and fixed fallbacks returned. One test runs the real
 * desktop host and reads back the statistics file it wrote. The host is a single pointer shared by
 * the whole process, so each test has to set it and must not leave it pointing at a host that is
 * gone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "host/DesktopHost.h"
#include "host/RecordingHost.h"
#include "net/AppUtils.h"
#include "net/StatCode.h"
#include "net/UacConstants.h"

using namespace kubrin;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Declare it after the host: locals are destroyed in reverse order, so the pointer is cleared
// while the host still exists.
struct HostScope {
    explicit HostScope(HostBridge* host) { AppUtils::SetHost(host); }
    ~HostScope() { AppUtils::SetHost(nullptr); }
};

}  // namespace

TEST(AppUtils, ForwardsEachCallToTheHost) {
    RecordingHost host;
    HostScope scope(&host);
    AppUtils::SendHostMessage(4300, 7882, 0);
    AppUtils::SendHostMessage(4301, 7889, 7889, "4");
    // This overload has no text, which shows as the gap between two commas in the recorded call.
    AppUtils::PostHostMessage(4300, 7888, 0, 5000);
    AppUtils::PostHostMessage(4300, 7886, 0, "x", -3);   // a negative delay means now
    AppUtils::ReadyToHideSplashScreen(0.25f);
    AppUtils::HideSplashScreen();
    // Called without a duration, it reaches the host as 20.
    AppUtils::Vibrate();
    AppUtils::SetLocalizationLanguage("pt-BR");
    AppUtils::SetChestNotificationTime(2, 1'700'000'000'000);
    AppUtils::ShareImage("/d/share[raw].jpg", 720, 720, false, "Share via");
    AppUtils::CopyToClipboard("#Kubrin", "Hashtag copied to clipboard.");
    AppUtils::OpenUrl("https://example.org");
    // The success flag is left out here and arrives as true; the next call passes false.
    AppUtils::Upload101(StatCode::VOXEL_BOX, "", "", 1);
    AppUtils::Upload101(StatCode::VOXEL_GAME_OPEN, "", StatCode::ENTRANCE_DISCOVER, "1001", false);
    AppUtils::Upload103(StatCode::AD_FULL_TRIGGER, "", 0, "3");
    // An event without a count is recorded with "-", which keeps it apart from one that has a
    // count.
    AppUtils::UACTrackEvent(UacConstants::VOXEL_BOX);
    AppUtils::UACTrackEvent(UacConstants::VOXEL_COLOR_DFINISH2, UacConstants::COLOR_DFINISH2_COUNT);
    AppUtils::UACTrackEventTotalCount(UacConstants::VOXEL_COLOR_TFINISH5, UacConstants::COLOR_TFINISH5_COUNT);

    std::vector<std::string> texts;
    // The calls are compared as one ordered list, so a missing, extra or reordered call fails as
    // well as a wrong argument.
    for (const auto& call : host.Calls()) texts.push_back(call.Text());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "SendMessage(4300, 7882, 0, )",
                         "SendMessage(4301, 7889, 7889, 4)",
                         "PostMessage(4300, 7888, 0, , 5000)",
                         "PostMessage(4300, 7886, 0, x, 0)",
                         "ReadyToHideSplashScreen(0.25)",
                         "HideSplashScreen()",
                         "Vibrate(20)",
                         "SetLocalizationLanguage(pt-BR)",
                         "SetChestNotificationTime(2, 1700000000000)",
                         "ShareImage(/d/share[raw].jpg, 720, 720, false, Share via)",
                         "CopyToClipboard(#Kubrin, Hashtag copied to clipboard.)",
                         "OpenUrl(https://example.org)",
                         "Upload101Statistics(voxel_box, , , 1, true)",
                         "Upload101Statistics(voxel_game_open, , 2, 1001, false)",
                         "Upload103Statistics(ad_full_trigger, , 0, 3)",
                         "TrackEvent(voxel_box, -)",
                         "TrackEvent(voxel_color_Dfinish2, 2)",
                         "TrackEventTotalCount(voxel_color_Tfinish5, 5)",
                     }));
}

TEST(AppUtils, AnswersComeFromTheHost) {
    RecordingHost host;
    host.density = 2.625f;
    host.lang = "ja";
    host.country = "JP";
    host.defaultCountry = "BR";
    host.useFrom = 2;
    host.marketExists = false;
    host.saveImageResult = false;
    host.versionName = "2.3.4";
    host.versionCode = 57;
    host.phead = R"({"k":1})";
    HostScope scope(&host);
    EXPECT_FLOAT_EQ(AppUtils::GetScreenDensity(), 2.625f);
    EXPECT_EQ(AppUtils::GetLang(), "ja");
    EXPECT_EQ(AppUtils::GetCountry(), "JP");
    EXPECT_EQ(AppUtils::GetDefaultCountry(), "BR");
    EXPECT_EQ(AppUtils::GetUseFrom(), 2);
    EXPECT_FALSE(AppUtils::IsMarketExist());
    EXPECT_FALSE(AppUtils::SaveImageToGallery("/p", 1, 1, false, "Save Screenshot", "", ""));
    EXPECT_EQ(AppUtils::GetVersionName(), "2.3.4");
    EXPECT_EQ(AppUtils::GetVersionCode(), 57);
    EXPECT_EQ(AppUtils::GetPhead(), R"({"k":1})");
    // This test does not set the id, so the answer is compared with whatever the host holds.
    EXPECT_EQ(AppUtils::GetAndroidId(), host.androidId);
}

TEST(AppUtils, WithoutAHostCallsAreDroppedWithOneWarning) {
    // Set explicitly, because the pointer is static and the result should not depend on which test
    // ran before.
    AppUtils::SetHost(nullptr);
    Log::Capture log;
    AppUtils::SendHostMessage(4404, 0, 0);
    AppUtils::Upload101(StatCode::VOXEL_RATE, "", "", 0);
    // Two calls of different kinds were dropped, yet there is one warning. The count is taken
    // before the getters below are tried.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("no host bridge"));
    // The fallbacks without a host are a density of 1, empty text, and false for questions and for
    // saving.
    EXPECT_FLOAT_EQ(AppUtils::GetScreenDensity(), 1.0f);
    EXPECT_EQ(AppUtils::GetLang(), "");
    EXPECT_FALSE(AppUtils::IsMarketExist());
    EXPECT_FALSE(AppUtils::SaveImageToGallery("/p", 1, 1, false, "", "", ""));
}

// The statistics file of the desktop host: one JSON object per line, with
// the fields of the record's form.
TEST(AppUtils, StatisticsReachTheDesktopLogAsJsonLines) {
    // mkdtemp writes the final name over the six X characters in place, so the pattern must be a
    // mutable string and dir is taken from it afterwards.
    std::string pattern = (fs::temp_directory_path() / "kubrin-stats-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    {
        // The inner block ends the host's life before the file is opened for reading, so nothing
        // it still holds back can be missed.
        DesktopHostSettings settings;
        settings.dataDir = dir;
        settings.picturesDir = dir / "pictures";
        settings.openCommand = std::vector<std::string>{};
        Log::Capture quiet;
        DesktopHost host(settings);
        HostScope scope(&host);
        AppUtils::Upload101(StatCode::VOXEL_COIN, "1500", "", 0);
        AppUtils::Upload101(StatCode::VOXEL_MODEL_DOWNLOAD, "", "1001", "0", false);
        AppUtils::Upload103(StatCode::VOXEL_FEEDSETTING_SWITCH, "", 2, "");
        AppUtils::UACTrackEvent(UacConstants::VOXEL_VIDEO_START);
        AppUtils::UACTrackEvent(UacConstants::VOXEL_COLOR_DFINISH2, 2);
        AppUtils::UACTrackEventTotalCount(UacConstants::VOXEL_COLOR_TFINISH5, 5);
        AppUtils::Upload101("say \"hi\"\nnext", "", "", 0);   // texts cannot break a line
    }
    std::ifstream in(dir / "stats.jsonl");
    std::vector<json> lines;
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a bad line yields a discarded value that is not an object,
        // and the assertion below can print the line itself.
        json j = json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_object()) << line;
        ASSERT_TRUE(j.contains("time") && j["time"].is_number_integer()) << line;
        // The time differs from run to run, so it is checked for its type and then removed before
        // whole objects are compared.
        j.erase("time");
        lines.push_back(j);
    }
    // Form 101 carries tab as text and a success flag, form 103 carries tab as a number and no
    // flag. An event without a count has no count field at all. The quotes and the line break in
    // the last code come back intact, so seven calls make seven lines.
    const std::vector<json> expected = {
        {{"form", 101}, {"code", "voxel_coin"}, {"object", "1500"}, {"entrance", ""}, {"tab", "0"}, {"success", true}},
        {{"form", 101}, {"code", "voxel_model_download"}, {"object", ""}, {"entrance", "1001"}, {"tab", "0"},
         {"success", false}},
        {{"form", 103}, {"code", "voxel_feedsetting_switch"}, {"object", ""}, {"tab", 2}, {"entrance", ""}},
        {{"form", "track"}, {"event", "voxel_video_start"}},
        {{"form", "track"}, {"event", "voxel_color_Dfinish2"}, {"count", 2}},
        {{"form", "track_total"}, {"event", "voxel_color_Tfinish5"}, {"count", 5}},
        {{"form", 101}, {"code", "say \"hi\"\nnext"}, {"object", ""}, {"entrance", ""}, {"tab", "0"}, {"success", true}},
    };
    EXPECT_EQ(lines, expected);
    // The error code overload keeps a failed clean-up from throwing out of the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(AppUtils, SingletonResetForgetsTheHost) {
    RecordingHost host;
    AppUtils::SetHost(&host);
    // No HostScope here, since the reset itself has to clear the pointer.
    Singletons::ResetAll();
    EXPECT_EQ(AppUtils::Host(), nullptr);
}

/*
 * Carries out the game's host requests on a desktop with files, a launched opener program and an
 * in-process message queue. Calls from the game act at once or wait in mDelayed, while everything
 * meant for the app is serialized into mToApp. Pump, run at each frame of an attached engine,
 * drains both: due host messages first, then the ad service, then delivery to scene nodes, so
 * answers produced by the first two steps arrive in the same pass. Failures of files or programs
 * are logged and reported by return value or toast, and the game carries on.
 */
#include "host/DesktopHost.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/io/FileSaver.h"
#include "engine/io/ImageCodec.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "host/HouseAdScreens.h"
#include "host/Locale.h"
#include "host/UserDirs.h"

#ifndef KUBRIN_STORE_PAGE_URL
#define KUBRIN_STORE_PAGE_URL ""
#endif

namespace fs = std::filesystem;
using nlohmann::json;

namespace kubrin {

namespace {

constexpr const char* kLabel = "DesktopHost";

// Codes of the host channel that the desktop acts on itself.
constexpr int32_t kOpenStorePage = 4110;
constexpr int32_t kOnPause = 12;
constexpr int32_t kOnResume = 13;

// Wall time is for stamps that must mean something outside this run, such as statistics and chest
// due times. It can jump when the system clock is set, so delays use SteadyMs instead.
int64_t WallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Compact output keeps a record on a single line, which the JSON lines file depends on. The
// replace handler turns invalid UTF-8 into U+FFFD; the default handler would throw on a malformed
// string from the game.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// An empty file counts as a successful read with an empty string; out is untouched only when the
// file cannot be opened.
bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return bool(in) || in.eof();
}

// Accepts exactly the form NewInstallId writes: 32 lower-case hex digits. Upper-case digits are
// refused, so changing the generator means changing this check too, or stored ids would be
// replaced.
bool IsInstallId(std::string_view id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string NewInstallId() {
    std::random_device random;
    std::string id;
    constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        // Each 32-bit draw yields eight digits, lowest four bits first: 0x1234abcd becomes
        // "dcba4321". Four draws make the 32 digits.
        uint32_t v = random();
        for (int k = 0; k < 8; ++k, v >>= 4) id += kHex[v & 15];
    }
    return id;
}

// "Kubrin_20261222_221532.png", or with "_2", "_3" ... when taken.
fs::path FreePictureName(const fs::path& dir) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "Kubrin_%Y%m%d_%H%M%S", &local);
    fs::path candidate = dir / (std::string(stamp) + ".png");
    std::error_code ec;
    // The stamp has a resolution of one second, so a second picture within the same second gets
    // "_2". If the existence check itself fails, exists returns false and the loop ends with the
    // current candidate.
    for (int n = 2; fs::exists(candidate, ec); ++n) candidate = dir / (std::string(stamp) + "_" + std::to_string(n) + ".png");
    return candidate;
}

bool IsWebLink(std::string_view url) {
    // Only the url's characters are lowered, so the prefixes passed in must be lower case already.
    // The cast matters because tolower is undefined for negative char values.
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    const bool scheme = startsWithNoCase("https://") || startsWithNoCase("http://");
    // Refuses spaces, control characters and DEL anywhere in the link, including line breaks.
    // Bytes from 0x80 up pass, because the comparison is unsigned.
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == 0x7f;
    });
    return scheme && clean;
}

}  // namespace

// [SECTION] Set-up

std::vector<std::string> DesktopHost::DefaultOpenCommand() {
    // An empty result is a valid setting: Open then refuses with a log line, and IsMarketExist
    // reports false.
    std::string opener = Launcher::FindProgram("xdg-open");
    if (opener.empty()) return {};
    return {opener};
}

DesktopHost::DesktopHost(DesktopHostSettings settings) {
    mDataDir = settings.dataDir.empty() ? Paths::PersistentDataPath() : settings.dataDir;
    // Absolute, so that a picture's path never reads as an option to the opener.
    std::error_code ec;
    mPicturesDir = fs::absolute(settings.picturesDir.empty() ? UserDirs::PicturesDir() / "Kubrin" : settings.picturesDir, ec);
    // An empty vector given on purpose switches opening off, while an unset optional asks for the
    // default, so the test is on the optional and not on emptiness.
    mOpenCommand = settings.openCommand ? *settings.openCommand : DefaultOpenCommand();
    mStorePageUrl = settings.storePageUrl.empty() ? std::string(KUBRIN_STORE_PAGE_URL) : settings.storePageUrl;

    const Locale locale = Locale::FromEnvironment();
    mLanguage = settings.language;
    // A language that fails to normalize is treated like a missing one, apart from the warning,
    // and the locale decides; "en" is the last resort.
    if (mLanguage.empty() || !Locale::NormalizeLanguage(mLanguage)) {
        if (!settings.language.empty()) Log::Warning(kLabel, "ignoring language \"" + settings.language + "\"");
        mLanguage = locale.language.empty() ? "en" : locale.language;
    }
    mCountry = settings.country;
    if (mCountry.empty() || !Locale::NormalizeCountry(mCountry)) {
        if (!settings.country.empty()) Log::Warning(kLabel, "ignoring country \"" + settings.country + "\"");
        // "US" is assumed only when the locale supplied neither part. A locale with language "pt"
        // and no country leaves the country blank instead of pairing it with a guess. The test
        // looks at the locale's language, not at mLanguage, which is already filled in by now.
        mCountry = !locale.country.empty() ? locale.country : locale.language.empty() ? "US" : "";
    }
    fs::create_directories(mDataDir, ec);
    // The callbacks capture this, so the service must not outlive the host; owning it through mAds
    // ensures that. The clock callback reads mEngine on every call and so follows attach and
    // detach by itself.
    mAds = std::make_unique<HouseAdService>(
        // Ads keep the game's time (a headless run's frames) once an engine is attached.
        settings.ads,
        [this, created = SteadyMs()] {
            return mEngine ? int64_t(mEngine->GetClock().RealtimeSinceStartupAsDouble() * 1000.0) : SteadyMs() - created;
        },
        [this](int32_t what, int32_t arg1, int32_t arg2, const std::string& extra) {
            PostToApp(AD_NODE, AD_METHOD, what, arg1, arg2, extra);
        });
    // The ad service's pauses reach the app as the same messages as any other pause or resume.
    mAds->SetPauseHook([this](bool paused) { paused ? OnAppPause() : OnAppResume(); });
    Log::Info(kLabel, "language " + mLanguage + ", country " + mCountry + ", pictures " + mPicturesDir.string() +
                          ", opener " + (mOpenCommand.empty() ? std::string("none") : mOpenCommand[0]));
}

// Detaching removes the frame listener, which captures this and would otherwise be called on a
// destroyed host.
DesktopHost::~DesktopHost() { DetachEngine(); }

void DesktopHost::SetToastHandler(ToastHandler handler) { mToastHandler = std::move(handler); }
void DesktopHost::AttachEngine(Engine& engine) {
    // Attaching again first drops the old listener and ad screens, so Pump is never registered
    // twice.
    DetachEngine();
    mEngine = &engine;
    mAdScreens = std::make_unique<HouseAdScreens>(engine, *mAds);
    mFrameListener = engine.OnSampleInput().Add([this] { Pump(); });
}

void DesktopHost::DetachEngine() {
    // The listener has to go while mEngine still points at its engine. With no engine attached the
    // rest is harmless to repeat, which lets the destructor and AttachEngine call this
    // unconditionally.
    if (mEngine) mEngine->OnSampleInput().Remove(mFrameListener);
    mAdScreens.reset();
    mEngine = nullptr;
    mFrameListener = {};
}

void DesktopHost::Toast(const std::string& text) {
    if (text.empty()) return;
    if (mToastHandler)
        mToastHandler(text);
    else
        Log::Info(kLabel, "toast: " + text);
}

// [SECTION] Host activity

void DesktopHost::SendMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra) {
    // Handled before the call returns, unlike PostMessage, whose shortest delay still waits for
    // the next Pump.
    HandleHostMessage(what, arg1, arg2, extra);
}

void DesktopHost::PostMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra, int64_t delayMs) {
    // A negative delay counts as zero. The text is copied because the view may not live until the
    // message falls due.
    mDelayed.push_back({what, arg1, arg2, std::string(extra), SteadyMs() + std::max<int64_t>(0, delayMs)});
}

void DesktopHost::HandleHostMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra) {
    Log::Info(kLabel, "message " + std::to_string(what) + " (" + std::to_string(arg1) + ", " + std::to_string(arg2) +
                          (extra.empty() ? std::string() : ", \"" + std::string(extra) + "\"") + ")");
    // The ad service gets the first look at every code; one that it declines and that is not the
    // store page ends with the log line above.
    if (mAds->Handle(what, arg1, arg2, extra)) return;
    if (what == kOpenStorePage) {
        if (mStorePageUrl.empty())
            Log::Warning(kLabel, "no store page is configured for this build");
        else
            OpenUrl(mStorePageUrl);
    }
    // Consent and the news feed are not served on the desktop yet: no answer.
}

void DesktopHost::ReadyToHideSplashScreen(float seconds) {
    Log::Info(kLabel, "splash screen may hide in " + std::to_string(seconds) + " s");
}

void DesktopHost::HideSplashScreen() {
    Log::Info(kLabel, "splash screen hidden");
    // The handler is taken out before it runs, so it fires once per SetSplashHandler and further
    // hide requests only log.
    if (auto hide = std::exchange(mSplashHandler, nullptr)) hide();
}

void DesktopHost::SetSplashHandler(SplashHandler hide) { mSplashHandler = std::move(hide); }

float DesktopHost::GetScreenDensity() { return Screen::Density(); }

void DesktopHost::Vibrate(int64_t milliseconds) { Log::Info(kLabel, "vibrate " + std::to_string(milliseconds) + " ms"); }

// [SECTION] Facts

std::string DesktopHost::GetAndroidId() {
    // The id is settled once per run: from memory, then from the file, then newly made. Even when
    // the file cannot be written, later calls in this run return the same id.
    if (!mInstallId.empty()) return mInstallId;
    const fs::path path = mDataDir / "install_id";
    std::string text;
    if (ReadFile(path, text)) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        if (IsInstallId(text)) return mInstallId = text;
        Log::Warning(kLabel, path.string() + " does not hold an install id; making a new one");
    }
    mInstallId = NewInstallId();
    const std::string line = mInstallId + "\n";
    std::string error;
    if (!FileSaver::WriteAtomically(path, line, error))
        Log::Warning(kLabel, error + "; the install id lasts for this run only");
    return mInstallId;
}

std::string DesktopHost::GetPhead() {
    // Asking for the device id may create the install_id file, so the first call can touch the
    // disk.
    json phead = {
        {"deviceid", GetAndroidId()},
        // The server answers in this language (the catalog's names), so it is
        // the one the player reads, once the game has said which.
        {"lang", mInterfaceLanguage.empty() ? mLanguage : mInterfaceLanguage},
        {"country", mCountry},
        {"versionname", VersionName()},
        {"versioncode", VersionCode()},
        {"platform", "desktop"},
        {"density", GetScreenDensity()},
    };
    return Dump(phead);
}

void DesktopHost::SetLocalizationLanguage(std::string_view language) {
    Log::Info(kLabel, "interface language " + std::string(language));
    // Changes only what GetPhead reports; GetLang goes on returning the language resolved at
    // construction.
    mInterfaceLanguage = std::string(language);
}

// Needs both a page to show and a program to show it with.
bool DesktopHost::IsMarketExist() { return !mStorePageUrl.empty() && !mOpenCommand.empty(); }

std::string DesktopHost::VersionName() { return KUBRIN_VERSION_NAME; }
int32_t DesktopHost::VersionCode() { return KUBRIN_VERSION_CODE; }

// [SECTION] Chest notifications

void DesktopHost::SetChestNotificationTime(int32_t chestType, int64_t dueTimeMs) {
    // The whole file is read, one entry changed and the file written back, so due times of other
    // chest types survive.
    const fs::path path = ChestSchedulePath();
    json schedule = json::object();
    std::string text;
    if (ReadFile(path, text)) {
        // With exceptions turned off, broken JSON parses to a discarded value. That is not an
        // object, so it falls into the same restart as valid JSON of the wrong kind.
        schedule = json::parse(text, nullptr, false);
        if (!schedule.is_object()) {
            Log::Warning(kLabel, path.string() + " is not a schedule; starting a new one");
            schedule = json::object();
        }
    }
    // JSON keys are strings, so type 3 is stored under "3"; a new time for the same type replaces
    // the old one.
    schedule[std::to_string(chestType)] = dueTimeMs;
    const std::string out = schedule.dump(2) + "\n";
    std::string error;
    if (!FileSaver::WriteAtomically(path, out, error)) Log::Warning(kLabel, error);
    // Used for the log alone: a time 90,500 ms ahead shows as 90 s, and one already past shows as
    // 0 s.
    const int64_t inSeconds = (dueTimeMs - WallMs()) / 1000;
    Log::Info(kLabel, "chest " + std::to_string(chestType) + " notification due at " + std::to_string(dueTimeMs) +
                          " ms (in " + std::to_string(std::max<int64_t>(0, inSeconds)) + " s)");
}

// [SECTION] Pictures

std::string DesktopHost::ShareTargetAppName(std::string_view target) {
    if (target == "com.instagram.android") return "Instagram";
    if (target == "com.facebook.katana") return "Facebook";
    // Another app's package ("com.example.app"): a chooser title has spaces or no dot.
    if (target.find(' ') == std::string_view::npos && target.find('.') != std::string_view::npos)
        return std::string(target);
    // Text with a space, or with no dot at all, is taken for a chooser title. The empty result
    // makes ShareImage leave out the remark about a missing app.
    return {};
}

fs::path DesktopHost::WritePicture(std::string_view rawPath, int32_t width, int32_t height, bool hasAlpha) {
    const int channels = hasAlpha ? 4 : 3;
    // Each side is limited before the area is tested, and the area is computed in 64 bits so that
    // the product cannot overflow int. These checks come before the file is read, so an absurd
    // size costs nothing.
    if (width <= 0 || height <= 0 || width > ImageCodec::kMaxSide || height > ImageCodec::kMaxSide ||
        int64_t(width) * height > ImageCodec::kMaxPixels) {
        Log::Warning(kLabel, "refusing a picture of " + std::to_string(width) + " x " + std::to_string(height));
        return {};
    }
    std::string raw;
    if (!ReadFile(fs::path(rawPath), raw)) {
        Log::Warning(kLabel, "cannot read " + std::string(rawPath));
        return {};
    }
    const size_t expected = size_t(width) * size_t(height) * size_t(channels);
    // The size must match exactly, because the encoder gets only a pointer and the dimensions:
    // 1080 x 1080 needs 3,499,200 bytes as RGB and 4,665,600 with alpha. A wrong hasAlpha is
    // caught here instead of causing a read past the buffer.
    if (raw.size() != expected) {
        Log::Warning(kLabel, std::string(rawPath) + " holds " + std::to_string(raw.size()) + " bytes, not the " +
                                 std::to_string(expected) + " of a " + std::to_string(width) + " x " +
                                 std::to_string(height) + " picture");
        return {};
    }
    std::vector<uint8_t> png;
    std::string error;
    if (!ImageCodec::EncodePNG(reinterpret_cast<const uint8_t*>(raw.data()), width, height, channels, png, error)) {
        Log::Warning(kLabel, "cannot encode the picture: " + error);
        return {};
    }
    std::error_code ec;
    // The folder is made when a picture is first written, not at start-up. An existing folder is
    // no error.
    fs::create_directories(mPicturesDir, ec);
    if (ec) {
        Log::Warning(kLabel, "cannot create " + mPicturesDir.string() + ": " + ec.message());
        return {};
    }
    const fs::path target = FreePictureName(mPicturesDir);
    if (!FileSaver::WriteAtomically(target, png, error)) {
        Log::Warning(kLabel, error);
        return {};
    }
    return target;
}

bool DesktopHost::SaveImageToGallery(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                                     std::string_view operation, std::string_view node, std::string_view method) {
    const fs::path saved = WritePicture(path, width, height, hasAlpha);
    // The empty path is WritePicture's only failure signal. The result goes out twice: as the
    // return value now, and as a queued message at the next Pump if a node and method were named.
    // On failure that message has arg1 0 and a null extra.
    const bool ok = !saved.empty();
    if (ok) {
        Log::Info(kLabel, std::string(operation) + ": saved " + saved.string());
        Toast("Saved to " + mPicturesDir.string());
    }
    // The caller asked for an answer: arg1 1 when saved, extra the picture's path.
    if (!node.empty() && !method.empty())
        PostToApp(std::string(node), std::string(method), 0, ok ? 1 : 0, 0, saved.string());
    return ok;
}

void DesktopHost::ShareImage(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                             std::string_view target) {
    // A failed write ends the share with just WritePicture's log line: no toast and nothing
    // opened.
    const fs::path saved = WritePicture(path, width, height, hasAlpha);
    if (saved.empty()) return;
    // The desktop has no share targets by app name: its handler lets the player
    // choose, and a player who asked for a named app is told why they choose.
    Log::Info(kLabel, "share (" + std::string(target) + "): " + saved.string());
    const std::string app = ShareTargetAppName(target);
    // Opened before the toast is chosen, since the wording depends on the outcome: with no opener
    // the player is told the folder instead. If the opener started and no app was named, there is
    // no toast.
    const bool opened = Open(saved.string());
    if (!app.empty())
        Toast(opened ? "No " + app + " app on this computer: choose where to share the picture."
                     : "No " + app + " app on this computer. Saved to " + mPicturesDir.string());
    else if (!opened)
        Toast("Saved to " + mPicturesDir.string());
}

// [SECTION] Clipboard and links

void DesktopHost::CopyToClipboard(std::string_view text, std::string_view toast) {
    Clipboard::SetText(text);
    // An empty toast text copies silently, because Toast ignores empty strings.
    Toast(std::string(toast));
}

void DesktopHost::OpenUrl(std::string_view url) {
    // The configured store page passes through this check as well, so it too must be an http or
    // https link.
    if (!IsWebLink(url)) {
        Log::Warning(kLabel, "not opening \"" + std::string(url.substr(0, 200)) + "\": only http and https links open");
        return;
    }
    Open(std::string(url));
}

bool DesktopHost::Open(const std::string& target) {
    if (mOpenCommand.empty()) {
        Log::Warning(kLabel, "no program to open " + target + " with (install xdg-utils or pass --open-with)");
        return false;
    }
    // Targets are absolute paths or checked links, so none can pass for an option.
    std::vector<std::string> argv = mOpenCommand;
    // The target is one argument of its own, so spaces and quotes in a path need no escaping. It
    // comes last, after any options in the configured command.
    argv.push_back(target);
    Log::Info(kLabel, "open " + target);
    return mLauncher.Launch(argv);
}

// [SECTION] Statistics

void DesktopHost::AppendStatistic(const std::string& jsonLine) {
    const fs::path path = StatsPath();
    // Opened in append mode and closed again for each record, so no handle is held between events
    // and earlier lines are kept.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << jsonLine << '\n';
    // Flushing before the test brings a failed write, such as a full disk, into the stream state;
    // otherwise it would surface only in the destructor, unreported.
    out.flush();
    if (!out) Log::Warning(kLabel, "cannot append to " + path.string());
}

void DesktopHost::Upload101Statistics(std::string_view code, std::string_view object, std::string_view entrance,
                                      std::string_view tab, bool success) {
    // The braces become a JSON object because every element is a pair that starts with a string.
    AppendStatistic(Dump({{"time", WallMs()},
                          {"form", 101},
                          {"code", code},
                          {"object", object},
                          {"entrance", entrance},
                          {"tab", tab},
                          {"success", success}}));
}

void DesktopHost::Upload103Statistics(std::string_view code, std::string_view object, int32_t tab,
                                      std::string_view entrance) {
    AppendStatistic(Dump({{"time", WallMs()},
                          {"form", 103},
                          {"code", code},
                          {"object", object},
                          {"tab", tab},
                          {"entrance", entrance}}));
}

void DesktopHost::TrackEvent(std::string_view event, std::optional<int32_t> count) {
    json line = {{"time", WallMs()}, {"form", "track"}, {"event", event}};
    // The key is left out when no count was given, so a reader can tell that from a count of 0.
    if (count) line["count"] = *count;
    AppendStatistic(Dump(line));
}

void DesktopHost::TrackEventTotalCount(std::string_view event, int32_t count) {
    AppendStatistic(Dump({{"time", WallMs()}, {"form", "track_total"}, {"event", event}, {"count", count}}));
}

// [SECTION] Messages to the app

void DesktopHost::PostToApp(std::string node, std::string method, int32_t what, int32_t arg1, int32_t arg2,
                            std::string extra) {
    // An empty extra is sent as null, so a receiver sees {"arg1":1,"arg2":0,"extra":null,"what":0}
    // and not an empty string. The text is fixed here, at queueing time.
    json message = {{"what", what}, {"arg1", arg1}, {"arg2", arg2}, {"extra", nullptr}};
    if (!extra.empty()) message["extra"] = extra;
    mToApp.push_back({std::move(node), std::move(method), Dump(message)});
}

// The time travels as text in extra because milliseconds since 1970 do not fit the 32-bit
// arguments.
void DesktopHost::OnAppPause() { PostToApp(APP_NODE, APP_METHOD, kOnPause, 0, 0, std::to_string(WallMs())); }
void DesktopHost::OnAppResume() { PostToApp(APP_NODE, APP_METHOD, kOnResume, 0, 0, std::to_string(WallMs())); }

void DesktopHost::Pump() {
    // Delayed host messages whose time has come, in the order they fall due.
    if (!mDelayed.empty()) {
        const int64_t now = SteadyMs();
        std::vector<Outgoing> due;
        // Due messages leave mDelayed before any is handled, so a handler that posts a new one
        // cannot disturb the list being walked.
        std::erase_if(mDelayed, [&](Outgoing& o) {
            if (o.dueMs > now) return false;
            due.push_back(std::move(o));
            return true;
        });
        // Stable, so messages with equal due times keep their posting order: A at 500, B at 300
        // and C at 500 run as B, A, C.
        std::stable_sort(due.begin(), due.end(), [](const Outgoing& a, const Outgoing& b) { return a.dueMs < b.dueMs; });
        for (const Outgoing& o : due) HandleHostMessage(o.what, o.arg1, o.arg2, o.extra);
    }

    mAds->Update();

    // Messages for the app: what a handler posts while handling waits for the next boundary.
    std::vector<AppMessage> batch;
    // Swapping also keeps the loop valid while handlers append to mToApp, and stops two handlers
    // that answer each other from holding the frame forever.
    batch.swap(mToApp);
    for (const AppMessage& m : batch) {
        // Looked up anew for each message, since an earlier handler may have removed the node or
        // detached the engine.
        Node* node = mEngine ? mEngine->GetScene().Find(m.node) : nullptr;
        const bool taken = node && node->SendMessage(m.method, m.json, SendMessageOptions::DontRequireReceiver);
        // An undelivered message is logged and dropped, not retried, so a node must exist by the
        // Pump that follows the post.
        if (!taken) Log::Warning(kLabel, "no handler " + m.node + "." + m.method + " for " + m.json);
    }

    mLauncher.Reap();
}

}  // namespace kubrin

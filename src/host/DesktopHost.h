#pragma once
// DesktopHost: the host bridge on a desktop, doing each thing for real.
//
//   device facts     density from the screen (phone-like); a random id per install,
//                    kept in <data>/install_id; language and country from the locale
//                    (LC_ALL, LC_MESSAGES, LANG) unless set; version from the build
//   statistics       101 / 103 records and tracker events appended as JSON lines
//                    to <data>/stats.jsonl
//   pictures         save and share turn the raw bottom-up RGB(A) file into a PNG in
//                    <pictures>/Kubrin; share then opens it with the desktop's handler
//                    (a share to a named app says in a toast that the desktop has none)
//   links            the store page and web links open with the same handler: an
//                    argument vector (default: xdg-open when installed), never a shell
//   chests           due times kept in <data>/chest_notifications.json, and logged
//   clipboard        the engine's clipboard; the toast text goes back to the app
//   messages         host -> app messages wait for the next frame boundary (Pump, at the
//                    start of the engine's next frame) and reach the named handler of a
//                    scene script as the JSON text of a message
//   splash           the window's splash picture goes when the game asks (SetSplashHandler)
//   ads              the house-ad service (host/HouseAdService.h) answers the ad codes;
//                    its time is the engine's once attached
//   consent, news feed: received and logged; no answers yet.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Multicast.h"
#include "host/HostBridge.h"
#include "host/HouseAdService.h"
#include "host/Launcher.h"

namespace kubrin {

class Engine;

struct DesktopHostSettings {
    std::filesystem::path dataDir;                          // empty: the persistent data directory
    std::filesystem::path picturesDir;                      // empty: the user's pictures folder + "/Kubrin"
    std::optional<std::vector<std::string>> openCommand;    // opener; the file or link is appended.
                                                            // nullopt: DefaultOpenCommand(); empty: none
    std::string language;                                   // empty: from the locale ("pt")
    std::string country;                                    // empty: from the locale ("BR")
    std::string storePageUrl;                               // empty: the build's store page (may be none)
    HouseAdMode ads = HouseAdMode::House;                   // --ads house|instant|off
};

class DesktopHost final : public HostBridge {
public:
    // Where host -> app messages go unless the caller names another handler.
    static constexpr const char* APP_NODE = "GameMain";
    static constexpr const char* APP_METHOD = "HandleAppMessage";

    explicit DesktopHost(DesktopHostSettings settings = {});
    ~DesktopHost() override;

    static std::vector<std::string> DefaultOpenCommand();   // {"/usr/bin/xdg-open"} or {}
    // The app a share target names ("Instagram" for its package), or "" for a chooser title.
    static std::string ShareTargetAppName(std::string_view target);

    // [SECTION] Desktop wiring (main and tests)
    using ToastHandler = std::function<void(const std::string& text)>;
    void SetToastHandler(ToastHandler handler);             // default: a log line
    // Takes the window's splash picture away when the game asks (HideSplashScreen).
    using SplashHandler = std::function<void()>;
    void SetSplashHandler(SplashHandler hide);
    // Pumps at the start of each of the engine's frames (before any script
    // runs) and delivers app messages to its scene. The engine must outlive
    // the host, or be detached first.
    void AttachEngine(Engine& engine);
    void DetachEngine();
    // Queues a message for the app: at the next Pump its JSON text goes to
    // the handler `method` (Script::RegisterMessage) of the node named `node`.
    void PostToApp(std::string node, std::string method, int32_t what, int32_t arg1, int32_t arg2,
                   std::string extra = {});
    void OnAppPause();    // MSG_ON_PAUSE with the wall time in ms
    void OnAppResume();   // MSG_ON_RESUME with the wall time in ms

    const std::filesystem::path& DataDir() const { return mDataDir; }
    const std::filesystem::path& PicturesDir() const { return mPicturesDir; }
    std::filesystem::path StatsPath() const { return mDataDir / "stats.jsonl"; }
    std::filesystem::path ChestSchedulePath() const { return mDataDir / "chest_notifications.json"; }
    Launcher& GetLauncher() { return mLauncher; }
    HouseAdService& Ads() { return *mAds; }
    // Where the ad service's answers go.
    static constexpr const char* AD_NODE = "AdManager";
    static constexpr const char* AD_METHOD = "HandleMessage";

    // [SECTION] HostBridge
    void SendMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra) override;
    void PostMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra, int64_t delayMs) override;
    void ReadyToHideSplashScreen(float seconds) override;
    void HideSplashScreen() override;
    float GetScreenDensity() override;
    void Vibrate(int64_t milliseconds) override;

    std::string GetPhead() override;
    int32_t GetUseFrom() override { return 0; }           // desktop installs come from no promotion channel
    std::string GetBuychannel() override { return {}; }
    std::string GetAndroidId() override;
    std::string GetLang() override { return mLanguage; }
    std::string GetCountry() override { return mCountry; }
    std::string GetDefaultCountry() override { return mCountry; }
    void SetLocalizationLanguage(std::string_view language) override;
    bool IsMarketExist() override;
    std::string VersionName() override;
    int32_t VersionCode() override;

    void SetChestNotificationTime(int32_t chestType, int64_t dueTimeMs) override;
    bool SaveImageToGallery(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                            std::string_view operation, std::string_view node, std::string_view method) override;
    void ShareImage(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                    std::string_view target) override;
    void CopyToClipboard(std::string_view text, std::string_view toast) override;
    void OpenUrl(std::string_view url) override;

    void Upload101Statistics(std::string_view code, std::string_view object, std::string_view entrance,
                             std::string_view tab, bool success) override;
    void Upload103Statistics(std::string_view code, std::string_view object, int32_t tab,
                             std::string_view entrance) override;
    void TrackEvent(std::string_view event, std::optional<int32_t> count) override;
    void TrackEventTotalCount(std::string_view event, int32_t count) override;

    // The frame boundary: due host messages, then app messages, then
    // finished openers. Called by the attached engine; tests may call it.
    void Pump();

private:
    struct Outgoing {
        int32_t what, arg1, arg2;
        std::string extra;
        int64_t dueMs;   // steady clock
    };
    struct AppMessage {
        std::string node, method, json;
    };

    void HandleHostMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra);
    // Raw pixels -> a new PNG in the pictures folder; empty path on failure.
    std::filesystem::path WritePicture(std::string_view rawPath, int32_t width, int32_t height, bool hasAlpha);
    bool Open(const std::string& target);
    void AppendStatistic(const std::string& jsonLine);
    void Toast(const std::string& text);

    // Settings, resolved once
    std::filesystem::path mDataDir;
    std::filesystem::path mPicturesDir;
    std::vector<std::string> mOpenCommand;
    std::string mLanguage;
    std::string mCountry;
    std::string mInterfaceLanguage;   // the game's own choice ("pt-BR"); "" until it says

    std::string mStorePageUrl;

    // Run-time state
    std::string mInstallId;             // read or made on first use
    std::vector<Outgoing> mDelayed;     // PostMessage, waiting for their time
    std::vector<AppMessage> mToApp;     // waiting for the next Pump
    ToastHandler mToastHandler;
    SplashHandler mSplashHandler;
    Engine* mEngine = nullptr;          // where app messages go
    ListenerId mFrameListener;
    Launcher mLauncher;
    std::unique_ptr<HouseAdService> mAds;
    std::unique_ptr<class HouseAdScreens> mAdScreens;   // drawn in the attached engine's scene
};

}  // namespace kubrin

#pragma once
// HostBridge: the app's native side, seen from the app. Everything the game
// asks of the device (facts, splash screen, sharing, notifications,
// statistics, links, the message channel) goes through this one interface;
// game code reaches it only through AppUtils (net/AppUtils.h).
//
// Implementations: DesktopHost (host/DesktopHost.h) does each thing for real
// on a desktop; RecordingHost (host/RecordingHost.h) records the calls for
// tests. A phone build supplies its own implementation; main() picks one and
// hands it to AppUtils::SetHost.
//
// Messages back to the app are the JSON text of a message
// {"what", "arg1", "arg2", "extra"} that the host delivers between frames by
// name to a method of a scene script (Node::SendMessage): "HandleAppMessage"
// of the root node "GameMain", "HandleMessage" of the ad manager.
//
// Every call is made on the main thread. Texts are UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kubrin {

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // [SECTION] Host activity
    // An empty `extra` stands for none.
    virtual void SendMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra) = 0;
    // The same, handled `delayMs` milliseconds from now.
    virtual void PostMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra, int64_t delayMs) = 0;
    virtual void ReadyToHideSplashScreen(float seconds) = 0;
    virtual void HideSplashScreen() = 0;
    virtual float GetScreenDensity() = 0;                  // pixels per density unit
    virtual void Vibrate(int64_t milliseconds) = 0;

    // [SECTION] Device, install and build facts
    virtual std::string GetPhead() = 0;                    // JSON object text: the common request header
    virtual int32_t GetUseFrom() = 0;                      // above 0: a promotion channel's install
    virtual std::string GetBuychannel() = 0;
    virtual std::string GetAndroidId() = 0;                // the per-install device id
    virtual std::string GetLang() = 0;                     // "pt"
    virtual std::string GetCountry() = 0;                  // "BR"
    virtual std::string GetDefaultCountry() = 0;           // the locale's country
    virtual void SetLocalizationLanguage(std::string_view language) = 0;
    virtual bool IsMarketExist() = 0;                      // a store page can be opened
    virtual std::string VersionName() = 0;
    virtual int32_t VersionCode() = 0;

    // [SECTION] Notifications, pictures, clipboard, links
    virtual void SetChestNotificationTime(int32_t chestType, int64_t dueTimeMs) = 0;   // device UTC ms
    // `path` holds raw pixels, 3 (or 4 with alpha) bytes each, bottom row first.
    // When `node` and `method` are given the host answers that node's method.
    virtual bool SaveImageToGallery(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                                    std::string_view operation, std::string_view node, std::string_view method) = 0;
    // `target`: an app's package name, or the title of the host's chooser.
    virtual void ShareImage(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                            std::string_view target) = 0;
    virtual void CopyToClipboard(std::string_view text, std::string_view toast) = 0;
    virtual void OpenUrl(std::string_view url) = 0;        // a web page, in the device's browser

    // [SECTION] Statistics and install attribution
    virtual void Upload101Statistics(std::string_view code, std::string_view object, std::string_view entrance,
                                     std::string_view tab, bool success) = 0;
    virtual void Upload103Statistics(std::string_view code, std::string_view object, int32_t tab,
                                     std::string_view entrance) = 0;
    virtual void TrackEvent(std::string_view event, std::optional<int32_t> count) = 0;
    virtual void TrackEventTotalCount(std::string_view event, int32_t count) = 0;
};

}  // namespace kubrin

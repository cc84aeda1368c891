#pragma once
// AppUtils: the game's one door to the host bridge. Each call forwards to the
// host that main() installed (SetHost); synchronous, and without a result
// unless one is shown.
//
//   AppUtils::SendHostMessage(MsgCode::MSG_START_LOAD_AD, 7882, 0);
//   AppUtils::Upload101(StatCode::VOXEL_BOX, "", "", 1);          // tab as an integer: sent as "1"
//   AppUtils::Upload103(StatCode::AD_FULL_TRIGGER, "", 0, "3");
//   AppUtils::UACTrackEventTotalCount(UacConstants::VOXEL_COLOR_TFINISH5, 5);
//
// Without a host (a test that installs none) queries answer neutral values
// (density 1, empty texts, false) and everything else is dropped.
#include <cstdint>
#include <string>
#include <string_view>

namespace kubrin {

class HostBridge;

class AppUtils {
public:
    // [SECTION] The host
    static void SetHost(HostBridge* host);   // not owned; nullptr: no host. Singletons::ResetAll clears it
    static HostBridge* Host();               // nullptr when none is installed

    // [SECTION] Host activity
    static void SendHostMessage(int32_t what, int32_t arg1, int32_t arg2);
    static void SendHostMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra);
    static void PostHostMessage(int32_t what, int32_t arg1, int32_t arg2, int64_t delay);   // delay in ms
    static void PostHostMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra, int64_t delay);
    static void ReadyToHideSplashScreen(float seconds);
    static void HideSplashScreen();
    static float GetScreenDensity();                 // pixels per density unit
    static constexpr int64_t LONG_PRESS_VIBRATION_MS = 20;
    static void Vibrate(int64_t milliseconds = LONG_PRESS_VIBRATION_MS);   // callers check the vibration switch

    // [SECTION] Device, install and build facts
    static std::string GetPhead();                   // JSON object text ("" without a host)
    static int32_t GetUseFrom();
    static std::string GetBuychannel();
    static std::string GetAndroidId();
    static std::string GetLang();
    static std::string GetCountry();
    static std::string GetDefaultCountry();
    static void SetLocalizationLanguage(std::string_view language);
    static bool IsMarketExist();
    static std::string GetVersionName();
    static int32_t GetVersionCode();

    // [SECTION] Notifications, pictures, clipboard, links
    static void SetChestNotificationTime(int32_t chestType, int64_t dueTimeMs);
    static bool SaveImageToGallery(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                                   std::string_view operation, std::string_view node, std::string_view method);
    static void ShareImage(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                           std::string_view target);
    static void CopyToClipboard(std::string_view text, std::string_view toast);
    static void OpenUrl(std::string_view url);

    // [SECTION] Statistics events (fire and forget)
    static void Upload101(std::string_view code, std::string_view object, std::string_view entrance,
                          std::string_view tab, bool success = true);
    static void Upload101(std::string_view code, std::string_view object, std::string_view entrance,
                          int64_t tab, bool success = true);   // the tab's decimal text
    static void Upload103(std::string_view code, std::string_view object, int32_t tab, std::string_view entrance);
    static void UACTrackEvent(std::string_view event);
    static void UACTrackEvent(std::string_view event, int32_t count);
    static void UACTrackEventTotalCount(std::string_view event, int32_t count);
};

}  // namespace kubrin

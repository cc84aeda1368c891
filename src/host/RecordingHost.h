#pragma once
// RecordingHost: a host bridge that does nothing but remember each call and
// answer with values the test sets. For tests of anything that talks to the
// host through AppUtils.
//
//   RecordingHost host;  AppUtils::SetHost(&host);
//   ... code under test ...
//   EXPECT_TRUE(host.Has("SendMessage(4300, 7882, 0, )"));
//   EXPECT_EQ(host.Named("Upload101Statistics").size(), 1u);
#include <string>
#include <string_view>
#include <vector>

#include "host/HostBridge.h"

namespace kubrin {

class RecordingHost final : public HostBridge {
public:
    struct Call {
        std::string name;               // the HostBridge method ("Upload103Statistics")
        std::vector<std::string> args;  // each argument as text (bools "true"/"false", no count "-")
        std::string Text() const;       // "Upload103Statistics(ad_full_trigger, , 0, 3)"
    };

    // [SECTION] Answers
    float density = 3.0f;
    std::string phead = "{}";
    int32_t useFrom = 0;
    std::string buychannel;
    std::string androidId = "0123456789abcdef0123456789abcdef";
    std::string lang = "en";
    std::string country = "US";
    std::string defaultCountry = "US";
    bool marketExists = true;
    bool saveImageResult = true;
    std::string versionName = "1.0.0";
    int32_t versionCode = 1;

    // [SECTION] What was asked
    const std::vector<Call>& Calls() const { return mCalls; }
    std::vector<Call> Named(std::string_view name) const;
    bool Has(std::string_view text) const;   // a call whose Text() equals `text`
    void Clear() { mCalls.clear(); }

    // [SECTION] HostBridge
    void SendMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra) override;
    void PostMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra, int64_t delayMs) override;
    void ReadyToHideSplashScreen(float seconds) override;
    void HideSplashScreen() override;
    float GetScreenDensity() override;
    void Vibrate(int64_t milliseconds) override;
    std::string GetPhead() override;
    int32_t GetUseFrom() override;
    std::string GetBuychannel() override;
    std::string GetAndroidId() override;
    std::string GetLang() override;
    std::string GetCountry() override;
    std::string GetDefaultCountry() override;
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

private:
    void Record(std::string name, std::vector<std::string> args);
    std::vector<Call> mCalls;
};

}  // namespace kubrin

/*
 * Passes static calls through to one process-wide host object held in sHost. Calls without a
 * result go through Forward, which drops them when no host is set; queries go through Ask, which
 * returns a fallback instead. Texts are handed over as views that hold for the length of the call,
 * so a host that needs one later has to copy it. SetHost has to come first for a call to reach a
 * host.
 */
#include "net/AppUtils.h"

#include <string>

#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "host/HostBridge.h"

namespace kubrin {

namespace {

HostBridge* sHost = nullptr;
// Set by the first dropped call and cleared by SetHost, so a run of dropped calls logs a single
// warning.
bool sWarnedNoHost = false;

// Runs `call` on the host, or says once that calls go nowhere.
template <class Call>
void Forward(const char* name, Call&& call) {
    if (sHost) {
        call(*sHost);
        return;
    }
    if (!sWarnedNoHost) {
        sWarnedNoHost = true;
        Log::Warning("AppUtils", std::string("no host bridge installed; dropping ") + name + " and later calls");
    }
}

// T is deduced from the fallback, so the fallback fixes the return type: callers pass
// std::string() because "" would deduce a char pointer. Unlike Forward, this logs nothing when no
// host is set and leaves sWarnedNoHost untouched.
template <class T, class Call>
T Ask(T fallback, Call&& call) {
    return sHost ? call(*sHost) : fallback;
}

}  // namespace

// The host is not owned, so the caller keeps it alive until it is replaced or cleared. Passing
// nullptr turns forwarding off, and the next dropped call warns again.
void AppUtils::SetHost(HostBridge* host) {
    sHost = host;
    sWarnedNoHost = false;
    // Reset with the other singletons, so no test or engine run inherits a
    // host that is gone.
    if (host) Singletons::Track(sHost);
}

HostBridge* AppUtils::Host() { return sHost; }

// [SECTION] Host activity

void AppUtils::SendHostMessage(int32_t what, int32_t arg1, int32_t arg2) { SendHostMessage(what, arg1, arg2, {}); }

void AppUtils::SendHostMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra) {
    Forward("SendHostMessage", [&](HostBridge& h) { h.SendMessage(what, arg1, arg2, extra); });
}

void AppUtils::PostHostMessage(int32_t what, int32_t arg1, int32_t arg2, int64_t delay) {
    PostHostMessage(what, arg1, arg2, {}, delay);
}

void AppUtils::PostHostMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra, int64_t delay) {
    // A negative delay is raised to 0: -5 posts with 0, while 250 stays 250.
    Forward("PostHostMessage", [&](HostBridge& h) { h.PostMessage(what, arg1, arg2, extra, delay < 0 ? 0 : delay); });
}

void AppUtils::ReadyToHideSplashScreen(float seconds) {
    Forward("ReadyToHideSplashScreen", [&](HostBridge& h) { h.ReadyToHideSplashScreen(seconds); });
}

void AppUtils::HideSplashScreen() {
    Forward("HideSplashScreen", [](HostBridge& h) { h.HideSplashScreen(); });
}

float AppUtils::GetScreenDensity() {
    // The fallback of 1 leaves a size unchanged when it is multiplied or divided by the density.
    return Ask(1.0f, [](HostBridge& h) { return h.GetScreenDensity(); });
}

void AppUtils::Vibrate(int64_t milliseconds) {
    Forward("Vibrate", [&](HostBridge& h) { h.Vibrate(milliseconds); });
}

// [SECTION] Device, install and build facts

std::string AppUtils::GetPhead() { return Ask(std::string(), [](HostBridge& h) { return h.GetPhead(); }); }
// A host may answer 0 as well, so only Host() tells a caller whether the value came from one.
int32_t AppUtils::GetUseFrom() { return Ask(int32_t(0), [](HostBridge& h) { return h.GetUseFrom(); }); }
std::string AppUtils::GetBuychannel() { return Ask(std::string(), [](HostBridge& h) { return h.GetBuychannel(); }); }
std::string AppUtils::GetAndroidId() { return Ask(std::string(), [](HostBridge& h) { return h.GetAndroidId(); }); }
std::string AppUtils::GetLang() { return Ask(std::string(), [](HostBridge& h) { return h.GetLang(); }); }
std::string AppUtils::GetCountry() { return Ask(std::string(), [](HostBridge& h) { return h.GetCountry(); }); }
std::string AppUtils::GetDefaultCountry() {
    return Ask(std::string(), [](HostBridge& h) { return h.GetDefaultCountry(); });
}

void AppUtils::SetLocalizationLanguage(std::string_view language) {
    Forward("SetLocalizationLanguage", [&](HostBridge& h) { h.SetLocalizationLanguage(language); });
}

bool AppUtils::IsMarketExist() { return Ask(false, [](HostBridge& h) { return h.IsMarketExist(); }); }
std::string AppUtils::GetVersionName() { return Ask(std::string(), [](HostBridge& h) { return h.VersionName(); }); }
int32_t AppUtils::GetVersionCode() { return Ask(int32_t(0), [](HostBridge& h) { return h.VersionCode(); }); }

// [SECTION] Notifications, pictures, clipboard, links

void AppUtils::SetChestNotificationTime(int32_t chestType, int64_t dueTimeMs) {
    Forward("SetChestNotificationTime", [&](HostBridge& h) { h.SetChestNotificationTime(chestType, dueTimeMs); });
}

bool AppUtils::SaveImageToGallery(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                                  std::string_view operation, std::string_view node, std::string_view method) {
    // False comes back both when no host is set and when the host itself answers false.
    return Ask(false, [&](HostBridge& h) {
        return h.SaveImageToGallery(path, width, height, hasAlpha, operation, node, method);
    });
}

void AppUtils::ShareImage(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                          std::string_view target) {
    Forward("ShareImage", [&](HostBridge& h) { h.ShareImage(path, width, height, hasAlpha, target); });
}

void AppUtils::CopyToClipboard(std::string_view text, std::string_view toast) {
    Forward("CopyToClipboard", [&](HostBridge& h) { h.CopyToClipboard(text, toast); });
}

void AppUtils::OpenUrl(std::string_view url) {
    Forward("OpenUrl", [&](HostBridge& h) { h.OpenUrl(url); });
}

// [SECTION] Statistics events

void AppUtils::Upload101(std::string_view code, std::string_view object, std::string_view entrance,
                         std::string_view tab, bool success) {
    Forward("Upload101", [&](HostBridge& h) { h.Upload101Statistics(code, object, entrance, tab, success); });
}

void AppUtils::Upload101(std::string_view code, std::string_view object, std::string_view entrance, int64_t tab,
                         bool success) {
    // The explicit string_view selects the text overload, so this does not call itself. The
    // temporary string from to_string lives until the end of the statement, which covers the whole
    // forwarded call; a tab of 7 arrives as "7".
    Upload101(code, object, entrance, std::string_view(std::to_string(tab)), success);
}

void AppUtils::Upload103(std::string_view code, std::string_view object, int32_t tab, std::string_view entrance) {
    Forward("Upload103", [&](HostBridge& h) { h.Upload103Statistics(code, object, tab, entrance); });
}

void AppUtils::UACTrackEvent(std::string_view event) {
    // nullopt tells the host that no count was given, which is distinct from a count of 0.
    Forward("UACTrackEvent", [&](HostBridge& h) { h.TrackEvent(event, std::nullopt); });
}

void AppUtils::UACTrackEvent(std::string_view event, int32_t count) {
    // The count converts to an optional that holds a value, so even 0 reaches the host as a count.
    Forward("UACTrackEvent", [&](HostBridge& h) { h.TrackEvent(event, count); });
}

void AppUtils::UACTrackEventTotalCount(std::string_view event, int32_t count) {
    Forward("UACTrackEventTotalCount", [&](HostBridge& h) { h.TrackEventTotalCount(event, count); });
}

}  // namespace kubrin

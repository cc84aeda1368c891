/*
 * Stores host calls as plain text in mCalls, in the order they arrive, and answers queries from
 * the public fields a test has set. The bridge methods turn their arguments into strings with the
 * S overloads and pass them to Record, the one place that appends. Named and Has then search the
 * list, Has by comparing against the form that Call::Text builds.
 */
#include "host/RecordingHost.h"

#include <sstream>

namespace kubrin {

namespace {
// Pass text as a string_view or std::string: a bare string literal would pick the bool overload,
// since pointer to bool is a built-in conversion and wins over building a string_view.
std::string S(std::string_view v) { return std::string(v); }
std::string S(bool v) { return v ? "true" : "false"; }
std::string S(int32_t v) { return std::to_string(v); }
std::string S(int64_t v) { return std::to_string(v); }
// Stream formatting keeps the text short, with up to six significant digits: 3.0f becomes "3" and
// 0.5f becomes "0.5", where std::to_string would give "3.000000". Expected texts in tests depend
// on this.
std::string S(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
}  // namespace

std::string RecordingHost::Call::Text() const {
    std::string text = name + "(";
    // Arguments are joined without quotes or escapes, so an empty one shows as nothing between
    // separators, and a comma inside an argument looks like a separator. A call without arguments
    // gives "HideSplashScreen()".
    for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + args[i];
    return text + ")";
}

// Returns copies in call order, so the result stays usable after Clear or further calls.
std::vector<RecordingHost::Call> RecordingHost::Named(std::string_view name) const {
    std::vector<Call> out;
    for (const Call& c : mCalls)
        if (c.name == name) out.push_back(c);
    return out;
}

bool RecordingHost::Has(std::string_view text) const {
    for (const Call& c : mCalls)
        if (c.Text() == text) return true;
    return false;
}

void RecordingHost::Record(std::string name, std::vector<std::string> args) {
    mCalls.push_back({std::move(name), std::move(args)});
}

void RecordingHost::SendMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra) {
    // The extra text is copied into a string here, so the record outlives the caller's buffer.
    Record("SendMessage", {S(what), S(arg1), S(arg2), S(extra)});
}
void RecordingHost::PostMessage(int32_t what, int32_t arg1, int32_t arg2, std::string_view extra, int64_t delayMs) {
    Record("PostMessage", {S(what), S(arg1), S(arg2), S(extra), S(delayMs)});
}
void RecordingHost::ReadyToHideSplashScreen(float seconds) { Record("ReadyToHideSplashScreen", {S(seconds)}); }
void RecordingHost::HideSplashScreen() { Record("HideSplashScreen", {}); }
// Queries are recorded too, before the answer is returned, so they show up in Calls() among the
// actions.
float RecordingHost::GetScreenDensity() { Record("GetScreenDensity", {}); return density; }
void RecordingHost::Vibrate(int64_t milliseconds) { Record("Vibrate", {S(milliseconds)}); }
std::string RecordingHost::GetPhead() { Record("GetPhead", {}); return phead; }
int32_t RecordingHost::GetUseFrom() { Record("GetUseFrom", {}); return useFrom; }
std::string RecordingHost::GetBuychannel() { Record("GetBuychannel", {}); return buychannel; }
std::string RecordingHost::GetAndroidId() { Record("GetAndroidId", {}); return androidId; }
std::string RecordingHost::GetLang() { Record("GetLang", {}); return lang; }
std::string RecordingHost::GetCountry() { Record("GetCountry", {}); return country; }
std::string RecordingHost::GetDefaultCountry() { Record("GetDefaultCountry", {}); return defaultCountry; }
void RecordingHost::SetLocalizationLanguage(std::string_view language) {
    Record("SetLocalizationLanguage", {S(language)});
}
bool RecordingHost::IsMarketExist() { Record("IsMarketExist", {}); return marketExists; }
std::string RecordingHost::VersionName() { Record("VersionName", {}); return versionName; }
int32_t RecordingHost::VersionCode() { Record("VersionCode", {}); return versionCode; }
void RecordingHost::SetChestNotificationTime(int32_t chestType, int64_t dueTimeMs) {
    Record("SetChestNotificationTime", {S(chestType), S(dueTimeMs)});
}
bool RecordingHost::SaveImageToGallery(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                                       std::string_view operation, std::string_view node, std::string_view method) {
    // The arguments keep the order of the signature, with hasAlpha as "true" or "false". The named
    // node's method is not called; a test that needs that answer has to deliver it itself.
    Record("SaveImageToGallery", {S(path), S(width), S(height), S(hasAlpha), S(operation), S(node), S(method)});
    return saveImageResult;
}
void RecordingHost::ShareImage(std::string_view path, int32_t width, int32_t height, bool hasAlpha,
                               std::string_view target) {
    Record("ShareImage", {S(path), S(width), S(height), S(hasAlpha), S(target)});
}
void RecordingHost::CopyToClipboard(std::string_view text, std::string_view toast) {
    Record("CopyToClipboard", {S(text), S(toast)});
}
void RecordingHost::OpenUrl(std::string_view url) { Record("OpenUrl", {S(url)}); }
void RecordingHost::Upload101Statistics(std::string_view code, std::string_view object, std::string_view entrance,
                                        std::string_view tab, bool success) {
    Record("Upload101Statistics", {S(code), S(object), S(entrance), S(tab), S(success)});
}
void RecordingHost::Upload103Statistics(std::string_view code, std::string_view object, int32_t tab,
                                        std::string_view entrance) {
    // Here tab comes before entrance, the reverse of Upload101Statistics, and expected texts must
    // follow that order.
    Record("Upload103Statistics", {S(code), S(object), S(tab), S(entrance)});
}
void RecordingHost::TrackEvent(std::string_view event, std::optional<int32_t> count) {
    // A missing count is written "-" to keep it apart from a real zero: "TrackEvent(x, -)" against
    // "TrackEvent(x, 0)".
    Record("TrackEvent", {S(event), count ? S(*count) : std::string("-")});
}
void RecordingHost::TrackEventTotalCount(std::string_view event, int32_t count) {
    Record("TrackEventTotalCount", {S(event), S(count)});
}

}  // namespace kubrin

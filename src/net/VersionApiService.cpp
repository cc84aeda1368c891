/*
 * Sends one GET per call for the latest release and hands the outcome to the caller's action. The
 * query is built once and shared by later requests. A failed request and an unreadable body both
 * reach the action as false; only the second is logged here.
 */
#include "net/VersionApiService.h"

#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "net/AppUtils.h"
#include "net/AsyncHttpRequest.h"
#include "net/ServerAddresses.h"

namespace kubrin {

std::optional<StringMap> VersionApiService::mArgs;

const StringMap& VersionApiService::Args() {
    if (!mArgs) {
        mArgs = StringMap{{"channel", DEFAULT_BUYCHANNEL},
                          {"product_id", PRODUCT_ID},
                          {"version_number", std::to_string(AppUtils::GetVersionCode() - 1)},
                          {"country", AppUtils::GetCountry()},
                          {"lang", AppUtils::GetLang()}};
        // Once this hook has emptied the optional, the next call builds the query afresh;
        // references returned earlier must not be used after that.
        Singletons::Register(&mArgs, [] { mArgs.reset(); });
    }
    return *mArgs;
}

std::optional<VersionApiService::VersionInfo> VersionApiService::ParseAnswer(std::string_view body) {
    return VersionInfo::FromJson(body);
}

void VersionApiService::RequestVersionInfo(OnVersionInfo action) {
    AsyncHttpRequest::Builder(ServerAddresses::Get().versionService + URI)
        .SetMethod(AsyncHttpRequest::GET)
        .SetQueryArgs(Args())
        .AddCallback([action = std::move(action)](const RequestResult& result) {
            std::optional<VersionInfo> info;
            if (result.IsSuccess()) {
                info = ParseAnswer(result.data);
                if (!info) Log::Warning(TAG, "the version answer is not a JSON object: " + result.data);
            }
            // On failure the action gets a blank VersionInfo, for which IsEmpty is true. The
            // object is a temporary, so an action that needs it later must copy it.
            if (action) action(info.has_value(), info ? *info : VersionInfo{});
        })
        .Build()
        ->Start();
}

}  // namespace kubrin

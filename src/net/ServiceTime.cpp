// TimeUtil's server time: the part of TimeUtil that needs the HTTP requests
// and the engine's clock (the calendar helpers stay free of both).
#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "net/AsyncHttpRequest.h"
#include "net/ServerAddresses.h"
#include "net/TimeUtil.h"

namespace kubrin {

int64_t TimeUtil::mServiceTimestamp = 0;
int64_t TimeUtil::mLocalTimeOffset = 0;
int32_t TimeUtil::mReSetServiceTimeCount = 0;

namespace {
// Run time in ms, as the stamp is advanced by it: seconds since start as a
// float, times 1000, truncated.
int64_t RunTimeMs() {
    Engine* engine = Engine::Current();
    return engine ? int64_t(engine->GetClock().RealtimeSinceStartup() * 1000.0f) : 0;
}
}  // namespace

void TimeUtil::ForgetServiceTimeOnReset() {
    Singletons::Register(&mServiceTimestamp, [] {
        mServiceTimestamp = 0;
        mLocalTimeOffset = 0;
        mReSetServiceTimeCount = 0;
    });
}

void TimeUtil::SetServiceTime(std::function<void()> action) {
    if (mServiceTimestamp != 0) {
        if (action) action();
        return;
    }
    RequestServiceTime(std::move(action));
}

void TimeUtil::RequestServiceTime(std::function<void()> action) {
    ForgetServiceTimeOnReset();
    StringMap args{{"a", "1"}};
    AsyncHttpRequest::Builder(ServerAddresses::Get().timeService + SERVICE_TIME_PATH)
        .SetMethod(AsyncHttpRequest::GET)
        .SetQueryArgs(args)
        .AddCallback([action = std::move(action)](const RequestResult& result) {
            const std::optional<int64_t> stamp = result.IsSuccess() ? ParseServiceTime(result.data) : std::nullopt;
            if (stamp) {
                mServiceTimestamp = *stamp;
                mLocalTimeOffset = RunTimeMs();
                if (action) action();
                return;
            }
            if (result.IsSuccess()) Log::Warning("TimeUtil", "the time answer is not a time stamp: " + result.data);
            ++mReSetServiceTimeCount;
            if (mReSetServiceTimeCount <= SET_SERVICE_TIME_LIMIT_COUNT) RequestServiceTime({});
        })
        .Build()
        ->Start();
}

int64_t TimeUtil::GetServiceTimestamp() {
    if (mServiceTimestamp == 0) return 0;
    return mServiceTimestamp + (RunTimeMs() - mLocalTimeOffset);
}

}  // namespace kubrin

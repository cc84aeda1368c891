/*
 * Reduces real-time readings to one delta per frame and adds it to the scaled and unscaled totals.
 * The measuring BeginFrame only works out a delta; the other overload makes all the state changes.
 */
#include "engine/runtime/Clock.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace kubrin {

Clock::Clock(RealtimeSource source) : mRealtime(std::move(source)) {
    if (!mRealtime) {
        const auto start = std::chrono::steady_clock::now();
        mRealtime = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
    mLastFrameRealtime = mRealtime();
}

void Clock::SetTimeScale(float scale) {
    mTimeScale = std::max(scale, 0.0f);
}

void Clock::BeginFrame() {
    const double now = mRealtime();
    const double measured = std::clamp(now - mLastFrameRealtime, 0.0, static_cast<double>(mMaximumDeltaTime));
    BeginFrame(static_cast<float>(measured));
}

void Clock::BeginFrame(float unscaledDeltaSeconds) {
    // Read even when the delta was given, so a measured frame that follows counts only from here.
    mLastFrameRealtime = mRealtime();
    mUnscaledDeltaTime = std::max(unscaledDeltaSeconds, 0.0f);
    mDeltaTime = mUnscaledDeltaTime * mTimeScale;
    mTime += mDeltaTime;
    mUnscaledTime += mUnscaledDeltaTime;
    ++mFrameCount;
}

}  // namespace kubrin

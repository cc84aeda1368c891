#pragma once
// Frame clock: what scripts read about time.
//
//   DeltaTime()              seconds of this frame, scaled by TimeScale()
//   UnscaledDeltaTime()      seconds of this frame, unscaled
//   Time() / UnscaledTime()  sum of the frame deltas so far, this frame's included
//   RealtimeSinceStartup()   real seconds since start-up, read live (changes within a frame)
//   FrameCount()             frames begun so far: 0 before the first frame, 1 during it
//   TimeScale()              0 stops scaled time; 0.25 runs the game at a quarter speed
//   TargetFrameRate()        frames per second the run loop paces to; <= 0: unpaced
//
// Both sources are injectable: the real-time source is a function (ManualClock
// in tests), and the engine can begin a frame with an exact delta.
#include <cstdint>
#include <functional>

namespace kubrin {

class Clock {
public:
    using RealtimeSource = std::function<double()>;  // seconds since start-up, never decreasing

    // Without a source, a steady clock started here.
    explicit Clock(RealtimeSource source = {});

    float DeltaTime() const { return mDeltaTime; }
    float UnscaledDeltaTime() const { return mUnscaledDeltaTime; }
    float Time() const { return static_cast<float>(mTime); }
    double TimeAsDouble() const { return mTime; }
    float UnscaledTime() const { return static_cast<float>(mUnscaledTime); }
    double UnscaledTimeAsDouble() const { return mUnscaledTime; }
    float RealtimeSinceStartup() const { return static_cast<float>(mRealtime()); }
    double RealtimeSinceStartupAsDouble() const { return mRealtime(); }
    std::int64_t FrameCount() const { return mFrameCount; }

    float TimeScale() const { return mTimeScale; }
    void SetTimeScale(float scale);                         // negative values become 0
    int TargetFrameRate() const { return mTargetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) { mTargetFrameRate = framesPerSecond; }
    // A measured delta is cut to this, so a stall does not jump the game ahead.
    float MaximumDeltaTime() const { return mMaximumDeltaTime; }
    void SetMaximumDeltaTime(float seconds) { mMaximumDeltaTime = seconds; }

    // Driven by the engine at the start of each frame.
    void BeginFrame();                          // delta measured on the real-time source
    void BeginFrame(float unscaledDeltaSeconds);  // exact delta (tests, replays)

private:
    // Sources
    RealtimeSource mRealtime;
    double mLastFrameRealtime = 0.0;   // seconds, when the previous frame began
    // Frame state
    float mDeltaTime = 0.0f;           // seconds, scaled
    float mUnscaledDeltaTime = 0.0f;   // seconds
    double mTime = 0.0;                // seconds, scaled
    double mUnscaledTime = 0.0;        // seconds
    std::int64_t mFrameCount = 0;
    // Settings
    float mTimeScale = 1.0f;
    int mTargetFrameRate = -1;
    float mMaximumDeltaTime = 1.0f / 3.0f;  // seconds
};

// A real-time source that moves only when told: tests and replays.
// It must outlive the clocks that read it.
class ManualClock {
public:
    explicit ManualClock(double startSeconds = 0.0) : mNow(startSeconds) {}
    void Advance(double seconds) { mNow += seconds; }
    void Set(double seconds) { mNow = seconds; }
    double Now() const { return mNow; }
    Clock::RealtimeSource Source() {
        return [this] { return mNow; };
    }

private:
    double mNow;  // seconds
};

}  // namespace kubrin

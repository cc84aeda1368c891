#pragma once
// Engine: owns the clock, the scene, the routines and the timers, and runs
// the frame. Every test makes its own; nothing of one engine outlives it.
//
//   ManualClock real;                                  // tests: real time moves when told
//   Engine engine({.realtime = real.Source()});
//   engine.GetScene().CreateNode("Main")->AddComponent<GameMain>();
//   real.Advance(0.1); engine.Step(0.1f);              // one frame of exactly 0.1 s
//
// Engine::Current() is the engine that static accessors (lazily created
// singletons) use: the newest live engine.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Multicast.h"

namespace kubrin {

class Routines;
class Scene;
class Timers;

// Where in the frame the engine is (Engine::Step lists the order).
enum class FramePhase { Idle, Input, Update, Routines, LateUpdate, Timers, Render, EndOfFrame, Destroy };

struct EngineOptions {
    Clock::RealtimeSource realtime = {};  // default: a steady clock
    bool makeCurrent = true;          // becomes Engine::Current() while it lives
};

// What Run does around each frame. Either hook returning false ends the run:
// before the frame's step (beforeFrame) or after it (afterFrame, given how
// many frames this run has stepped, the one just finished included).
struct RunOptions {
    std::int64_t frames = -1;         // stop after this many frames; < 0: until Quit
    bool pace = true;                 // sleep to the target frame rate
    float fixedDeltaSeconds = 0.0f;   // > 0: every frame is exactly this long; else measured
    std::function<bool()> shouldStop; // polled between frames (signals)
    std::function<bool()> beforeFrame;                  // window events, scripted time
    std::function<bool(std::int64_t framesRun)> afterFrame;  // present, capture
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    // Destroys the scene (OnDisable / OnDestroy run), then resets every singleton.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    Scene& GetScene() { return *mScene; }
    Clock& GetClock() { return mClock; }
    const Clock& GetClock() const { return mClock; }
    Routines& GetRoutines() { return *mRoutines; }
    Timers& GetTimers() { return *mTimers; }

    // Filled by the input system and the renderer.
    Multicast<>& OnSampleInput() { return mOnSampleInput; }
    Multicast<>& OnRender() { return mOnRender; }

    // One frame; the delta is measured on the real-time source, or given.
    void Step();
    void Step(float unscaledDeltaSeconds);
    void StepFrames(int count, float unscaledDeltaSeconds);
    FramePhase Phase() const { return mPhase; }
    bool InFrame() const { return mPhase != FramePhase::Idle; }

    // Frames until Quit(), options.frames, options.shouldStop or a hook says stop.
    void Run(const RunOptions& options = {});
    void Quit() { mQuitRequested = true; }
    bool IsQuitRequested() const { return mQuitRequested; }

private:
    void RunFrame();
    bool RefuseNestedStep() const;

    // Frame state
    Clock mClock;
    FramePhase mPhase = FramePhase::Idle;
    bool mQuitRequested = false;
    // Owned parts (order matters: the scene goes first, then routines and timers)
    std::unique_ptr<Routines> mRoutines;
    std::unique_ptr<Timers> mTimers;
    std::unique_ptr<Scene> mScene;
    // Hooks
    Multicast<> mOnSampleInput;
    Multicast<> mOnRender;
    // Current engine
    Engine* mPreviousCurrent = nullptr;
    bool mMadeCurrent = false;
};

}  // namespace kubrin

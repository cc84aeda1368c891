#include "engine/runtime/Engine.h"

#include <chrono>
#include <thread>

#include "engine/runtime/Log.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Singletons.h"
#include "engine/runtime/Timers.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Scene.h"

namespace kubrin {

namespace {
Engine* sCurrent = nullptr;
}

Engine::Engine(EngineOptions options)
    : mClock(std::move(options.realtime)),
      mRoutines(std::make_unique<Routines>(mClock)),
      mTimers(std::make_unique<Timers>(mClock)),
      mScene(std::make_unique<Scene>(*this)) {
    if (options.makeCurrent) {
        mPreviousCurrent = sCurrent;
        sCurrent = this;
        mMadeCurrent = true;
    }
}

Engine::~Engine() {
    // Scripts' OnDestroy may still reach the engine (and singletons), so the
    // scene goes while everything else is alive.
    mScene->Clear();
    Singletons::ResetAll();
    mScene->Clear();  // whatever a singleton's reset left behind
    mScene.reset();
    mRoutines.reset();
    mTimers.reset();
    if (mMadeCurrent && sCurrent == this) sCurrent = mPreviousCurrent;
}

Engine* Engine::Current() {
    return sCurrent;
}

void Engine::Step() {
    if (RefuseNestedStep()) return;
    mClock.BeginFrame();
    RunFrame();
}

void Engine::Step(float unscaledDeltaSeconds) {
    if (RefuseNestedStep()) return;
    mClock.BeginFrame(unscaledDeltaSeconds);
    RunFrame();
}

bool Engine::RefuseNestedStep() const {
    if (!InFrame()) return false;
    Log::Error("Engine", "Step called from inside a frame; frames cannot nest");
    return true;
}

void Engine::StepFrames(int count, float unscaledDeltaSeconds) {
    for (int i = 0; i < count; ++i) Step(unscaledDeltaSeconds);
}

// The frame, in order. This is the one place the order is written down.
void Engine::RunFrame() {
    Scene& scene = *mScene;

    mPhase = FramePhase::Input;        // input is sampled (the input system's hook)
    mOnSampleInput.Invoke();

    mPhase = FramePhase::Update;       // first-frame hooks of newly enabled scripts, then per-frame hooks
    Lifecycle::RunStarts(scene);
    Lifecycle::RunUpdates(scene);

    mPhase = FramePhase::Routines;     // routines waiting for the next frame, seconds, predicates, objects
    mRoutines->ResumeFrame();

    mPhase = FramePhase::LateUpdate;   // late per-frame hooks
    Lifecycle::RunLateUpdates(scene);

    mPhase = FramePhase::Timers;       // timers and delayed calls
    mTimers->Run();

    mPhase = FramePhase::Render;       // rendering (the renderer's hook)
    mOnRender.Invoke();

    mPhase = FramePhase::EndOfFrame;   // routines waiting for the end of the frame
    mRoutines->ResumeEndOfFrame();

    mPhase = FramePhase::Destroy;      // deferred destroys, then a requested scene change
    Lifecycle::FlushDestroys(scene);
    scene.RunPendingLoad();

    mPhase = FramePhase::Idle;
}

void Engine::Run(const RunOptions& options) {
    using SteadyClock = std::chrono::steady_clock;
    auto nextFrame = SteadyClock::now();
    for (std::int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (mQuitRequested || (options.shouldStop && options.shouldStop())) break;
        if (options.beforeFrame && !options.beforeFrame()) break;
        if (options.fixedDeltaSeconds > 0.0f)
            Step(options.fixedDeltaSeconds);
        else
            Step();
        if (options.afterFrame && !options.afterFrame(frame + 1)) break;
        const int target = mClock.TargetFrameRate();
        if (options.pace && target > 0) {
            const auto period = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / target));
            nextFrame += period;
            const auto now = SteadyClock::now();
            if (nextFrame < now) nextFrame = now;  // late: do not rush to catch up
            std::this_thread::sleep_until(nextFrame);
        } else {
            nextFrame = SteadyClock::now();
        }
    }
}

}  // namespace kubrin

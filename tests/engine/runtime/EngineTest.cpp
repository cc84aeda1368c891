// The frame order, the clock, the current engine and resettable singletons.
#include <gtest/gtest.h>

#include "engine/SceneFixture.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Singletons.h"
#include "engine/runtime/Timers.h"

namespace kubrin::test {
namespace {

using EngineTest = SceneTest;

TEST_F(EngineTest, OneFrameRunsEveryStepInOrder) {
    Node* a = scene.CreateNode("A");
    Probe* p = AddProbe(a);
    Frame();  // Start is out of the way
    // Drops the hooks already recorded for A, so that the expected list starts with the frame
    // under test.
    Take();
    engine.OnSampleInput().Add([&] { events.push_back("input"); });
    engine.OnRender().Add([&] { events.push_back("render"); });
    // The list is passed as a parameter, not captured. Parameters are copied into the coroutine
    // frame, while captures stay in the lambda object, which may be gone when the routine resumes.
    auto nextFrame = [](Events* e) -> Routine {
        co_await WaitForNextFrame();
        e->push_back("routine");
    };
    auto endOfFrame = [](Events* e) -> Routine {
        co_await WaitForEndOfFrame();
        e->push_back("end of frame");
    };
    p->StartRoutine(nextFrame(&events));
    p->StartRoutine(endOfFrame(&events));
    // A zero delay does not fire inside After: an event recorded here would be thrown away by the
    // Take below, and "timer" would be missing from the frame.
    engine.GetTimers().After(0.0f, [&] { events.push_back("timer"); });
    Probe* doomed = AddProbe(scene.CreateNode("Doomed"));
    Take();
    // Destroy just schedules. The doomed script still gets its Start, Update and LateUpdate, and
    // its last hooks come after the end-of-frame routines.
    Destroy(&doomed->GetNode());
    Frame();
    EXPECT_EQ(Take(), (Events{"input", "Doomed:Start", "A:Update", "Doomed:Update", "routine", "A:LateUpdate",
                              "Doomed:LateUpdate", "timer", "render", "end of frame", "Doomed:OnDisable",
                              "Doomed:OnDestroy"}));
}

TEST_F(EngineTest, PhaseTellsWhereTheFrameIs) {
    std::vector<FramePhase> phases;
    Probe* p = AddProbe(scene.CreateNode("A"));
    // The phase has to be sampled from inside the callbacks, since it is back to Idle by the time
    // Frame returns.
    p->onUpdate = [&](Probe&) { phases.push_back(engine.Phase()); };
    p->onLateUpdate = [&](Probe&) { phases.push_back(engine.Phase()); };
    engine.OnRender().Add([&] { phases.push_back(engine.Phase()); });
    EXPECT_FALSE(engine.InFrame());
    Frame();
    EXPECT_EQ(phases, (std::vector<FramePhase>{FramePhase::Update, FramePhase::LateUpdate, FramePhase::Render}));
    EXPECT_EQ(engine.Phase(), FramePhase::Idle);
}

TEST_F(EngineTest, ClockStepsExactlyAndScales) {
    Clock& clock = engine.GetClock();
    EXPECT_EQ(clock.FrameCount(), 0);
    Frame(0.5f);
    // The second frame adds 0.5 * 0.25 = 0.125 of scaled time to the first frame's 0.5, which
    // gives 0.625, while unscaled time reaches 1.0.
    clock.SetTimeScale(0.25f);
    Frame(0.5f);
    EXPECT_EQ(clock.FrameCount(), 2);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.125f);
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(clock.Time(), 0.625f);
    EXPECT_FLOAT_EQ(clock.UnscaledTime(), 1.0f);
    EXPECT_FLOAT_EQ(clock.RealtimeSinceStartup(), 1.0f);
    real.Advance(0.25);  // real time is read live, between frames too
    EXPECT_FLOAT_EQ(clock.RealtimeSinceStartup(), 1.25f);
    clock.SetTimeScale(-1.0f);
    // A negative scale is clamped to zero, so scaled time can stop but not run backwards.
    EXPECT_EQ(clock.TimeScale(), 0.0f);
}

TEST_F(EngineTest, MeasuredDeltaComesFromRealTimeAndIsCapped) {
    Clock& clock = engine.GetClock();
    real.Advance(0.02);
    // Without an argument, Step measures its delta from the real clock. The 0.02 s pass unchanged,
    // but the 5 s stall is cut down to MaximumDeltaTime.
    engine.Step();
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), 0.02f);
    real.Advance(5.0);  // a stall
    engine.Step();
    EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), clock.MaximumDeltaTime());
}

TEST_F(EngineTest, RunStopsAfterTheFramesOrOnRequest) {
    RunOptions options;
    options.frames = 5;
    options.pace = false;
    engine.Run(options);
    EXPECT_EQ(engine.GetClock().FrameCount(), 5);

    int polls = 0;
    // A negative count sets no frame limit, so shouldStop ends the run. It is asked before a
    // frame: three polls let a frame through and the fourth stops, giving 5 + 3 = 8.
    options.frames = -1;
    options.shouldStop = [&] { return ++polls > 3; };
    engine.Run(options);
    EXPECT_EQ(engine.GetClock().FrameCount(), 8);

    // Quit ends the run after the frame that calls it, and that frame still counts: 8 + 1 = 9.
    AddProbe(scene.CreateNode("Quitter"))->onUpdate = [&](Probe&) { engine.Quit(); };
    // polls is already past 3, so the old hook would end this run before its first frame.
    options.shouldStop = {};
    engine.Run(options);
    EXPECT_TRUE(engine.IsQuitRequested());
    EXPECT_EQ(engine.GetClock().FrameCount(), 9);
}

TEST_F(EngineTest, RunHooksWrapEachFrameAndEitherCanStopIt) {
    AddProbe(scene.CreateNode("A"));
    Frame();
    Take();
    RunOptions options;
    options.pace = false;
    options.fixedDeltaSeconds = 0.25f;
    options.beforeFrame = [&] {
        events.push_back("before");   // real time stands still: the step is the fixed one
        return true;
    };
    // framesRun counts the frames of this run from 1, not those of the engine. FrameCount was 1
    // beforehand, so refusing at 2 leaves it at 3.
    options.afterFrame = [&](std::int64_t framesRun) {
        events.push_back("after " + std::to_string(framesRun));
        return framesRun < 2;
    };
    engine.Run(options);
    EXPECT_EQ(Take(), (Events{"before", "A:Update", "A:LateUpdate", "after 1", "before", "A:Update", "A:LateUpdate",
                              "after 2"}));
    EXPECT_FLOAT_EQ(engine.GetClock().UnscaledDeltaTime(), 0.25f);
    EXPECT_EQ(engine.GetClock().FrameCount(), 3);

    // A refusing before-hook ends the run without stepping.
    options.beforeFrame = [] { return false; };
    engine.Run(options);
    EXPECT_EQ(engine.GetClock().FrameCount(), 3);
}

TEST_F(EngineTest, FramesDoNotNest) {
    Log::Capture capture;
    // The inner Step is refused with a logged message and the outer frame carries on, so the count
    // ends at 1 and not 2.
    AddProbe(scene.CreateNode("A"))->onUpdate = [&](Probe&) { engine.Step(0.5f); };
    Frame();
    EXPECT_EQ(engine.GetClock().FrameCount(), 1);
    EXPECT_TRUE(capture.Contains("frames cannot nest"));
}

TEST(EngineCurrentTest, NewestEngineIsCurrentUntilItGoes) {
    // Holds only if no earlier test has left a current engine behind.
    EXPECT_EQ(Engine::Current(), nullptr);
    {
        Engine outer;
        EXPECT_EQ(Engine::Current(), &outer);
        {
            Engine inner;
            EXPECT_EQ(Engine::Current(), &inner);
            // An engine built this way does not take the current place although it is the newest.
            // It is also destroyed before inner, as locals go in reverse order.
            Engine quiet(EngineOptions{.makeCurrent = false});
            EXPECT_EQ(Engine::Current(), &inner);
        }
        EXPECT_EQ(Engine::Current(), &outer);
    }
    EXPECT_EQ(Engine::Current(), nullptr);
}

// [SECTION] Singletons

struct Store {
    // The class owns its instance here. GetOrCreate fills the pointer when it is empty and
    // ResetAll empties it, so a reference from Instance must not be kept across a reset.
    static std::unique_ptr<Store> sInstance;
    static Store& Instance() { return Singletons::GetOrCreate(sInstance); }
    int coins = 1500;
};
std::unique_ptr<Store> Store::sInstance;

// The counterpart of Store for an object that the scene owns: the static pointer merely refers to
// the component. Tracking it gets it set back to null; without that it would dangle once the
// engine is gone.
class Root : public Script {
public:
    static Root* sInstance;

protected:
    void Awake() override {
        sInstance = this;
        Singletons::Track(sInstance);
    }
};
Root* Root::sInstance = nullptr;

TEST(SingletonsTest, CreatedOnceAndResetOnDemand) {
    Store& first = Store::Instance();
    // Changing the value makes the reset visible: reading 1500 later means that a new Store was
    // built.
    first.coins = 3;
    EXPECT_EQ(&Store::Instance(), &first);
    Singletons::ResetAll();
    EXPECT_EQ(Store::sInstance, nullptr);
    EXPECT_EQ(Store::Instance().coins, 1500);
    // The check above created a Store again, so it is cleared before the test ends.
    Singletons::ResetAll();
}

// Nothing here calls ResetAll: the end of the engine's block has to clear both kinds of singleton.
// The zero count shows that the registry is emptied as well as the two pointers.
TEST(SingletonsTest, EngineShutdownLeavesNoSingletonBehind) {
    {
        Engine engine;
        engine.GetScene().CreateNode("GameMain")->AddComponent<Root>();
        Store::Instance().coins = 7;
        EXPECT_NE(Root::sInstance, nullptr);
    }
    EXPECT_EQ(Root::sInstance, nullptr);
    EXPECT_EQ(Store::sInstance, nullptr);
    EXPECT_EQ(Singletons::Count(), 0u);
}

}  // namespace
}  // namespace kubrin::test

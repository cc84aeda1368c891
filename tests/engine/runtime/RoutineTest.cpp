// Frame routines: every kind of wait, nesting, stopping and failures.
#include <gtest/gtest.h>

#include "engine/SceneFixture.h"
#include "engine/runtime/Log.h"

namespace kubrin::test {
namespace {

// Adds a script that owns the routines and a coroutine that records where it comes back. After is
// a member coroutine and works through this, so the fixture must outlive the routines made from
// it.
class RoutineTest : public SceneTest {
public:  // the case tables reach in through a reference
    using SceneTest::engine;

    void SetUp() override { owner = AddProbe(scene.CreateNode("Owner")); }

    // Records the frame and phase in which the routine comes back from `wait`.
    template <class Wait>
    Routine After(Wait wait) {
        co_await std::move(wait);
        resumedFrame = engine.GetClock().FrameCount();
        resumedPhase = engine.Phase();
    }

    Probe* owner = nullptr;
    std::int64_t base = 0;  // frame count before a table case starts
    // Stays at -1 until a wait ends. Frame counts are not negative, so -1 means that the routine
    // has not come back yet.
    std::int64_t resumedFrame = -1;
    FramePhase resumedPhase = FramePhase::Idle;
};

// Frames step 0.125 s each (exact in binary), real time with them.
TEST_F(RoutineTest, EachWaitResumesInTheExpectedFrameAndPhase) {
    // One kind of wait and where it should end. The frame is counted from base, so 1 is the first
    // Frame() after the routine starts. The routine is made by a function, as it must be created
    // after the case has been set up.
    struct Case {
        const char* name;
        std::function<Routine(RoutineTest&)> make;
        std::function<void(RoutineTest&)> setup;      // before the first frame
        std::int64_t frame;
        FramePhase phase;
    };
    // At 0.125 s a frame, 0.25 s takes two frames. At half speed a frame adds 0.0625 s of scaled
    // time, so the same wait takes four. The realtime wait ignores the scale and still takes two
    // with scaled time stopped.
    const std::vector<Case> cases = {
        {"next frame", [](RoutineTest& t) { return t.After(WaitForNextFrame()); }, {}, 1, FramePhase::Routines},
        {"0.25 s", [](RoutineTest& t) { return t.After(WaitForSeconds(0.25f)); }, {}, 2, FramePhase::Routines},
        {"0 s waits a frame", [](RoutineTest& t) { return t.After(WaitForSeconds(0.0f)); }, {}, 1,
         FramePhase::Routines},
        {"0.25 s at half speed", [](RoutineTest& t) { return t.After(WaitForSeconds(0.25f)); },
         [](RoutineTest& t) { t.engine.GetClock().SetTimeScale(0.5f); }, 4, FramePhase::Routines},
        {"0.25 real s with time stopped", [](RoutineTest& t) { return t.After(WaitForSecondsRealtime(0.25f)); },
         [](RoutineTest& t) { t.engine.GetClock().SetTimeScale(0.0f); }, 2, FramePhase::Routines},
        {"end of frame", [](RoutineTest& t) { return t.After(WaitForEndOfFrame()); }, {}, 1,
         FramePhase::EndOfFrame},
        {"until frame 3", [](RoutineTest& t) {
             // The engine's frame count runs on through the whole table, so the condition has to
             // subtract base.
             return t.After(WaitUntil([&t] { return t.engine.GetClock().FrameCount() - t.base >= 3; }));
         }, {}, 3, FramePhase::Routines},
        {"while before frame 2", [](RoutineTest& t) {
             return t.After(WaitWhile([&t] { return t.engine.GetClock().FrameCount() - t.base < 2; }));
         }, {}, 2, FramePhase::Routines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resumedFrame = -1;
        // An earlier case may have left time slowed or stopped.
        engine.GetClock().SetTimeScale(1.0f);
        Node* node = scene.CreateNode(c.name);
        Probe* p = AddProbe(node);
        if (c.setup) c.setup(*this);
        // Must be read before any frame of this case runs, as both the conditions and the final
        // check measure from it.
        base = engine.GetClock().FrameCount();
        p->StartRoutine(c.make(*this));
        // Ends with the frame that resumes the routine. The limit of 6 lies above the largest
        // expected value, 4, so a wait that does not end fails the comparison below and does not
        // hang the test.
        for (int i = 0; i < 6 && resumedFrame < 0; ++i) Frame();
        EXPECT_EQ(resumedFrame - base, c.frame);
        EXPECT_EQ(resumedPhase, c.phase);
        DestroyImmediate(node);
    }
}

TEST_F(RoutineTest, RunsAtOnceUpToTheFirstWait) {
    std::vector<int> steps;
    auto body = [](std::vector<int>* out) -> Routine {
        out->push_back(1);
        co_await WaitForNextFrame();
        out->push_back(2);
    };
    RoutineHandle h = owner->StartRoutine(body(&steps));
    // No frame has run yet, so the 1 was written inside StartRoutine itself.
    EXPECT_EQ(steps, (std::vector<int>{1}));
    EXPECT_TRUE(h.IsRunning());
    Frame();
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, RoutineStartedDuringUpdateWaitsForTheNextFrame) {
    std::int64_t started = -1;
    // Start runs in the first frame, ahead of that frame's routine step. The new routine must not
    // be resumed by that step, or waiting for the next frame would take no frame at all.
    owner->onStart = [&](Probe& self) {
        started = engine.GetClock().FrameCount();
        self.StartRoutine(After(WaitForNextFrame()));
    };
    Frame();
    EXPECT_EQ(resumedFrame, -1);
    Frame();
    EXPECT_EQ(resumedFrame, started + 1);
}

// A custom wait that changes state when it is asked, which makes polls countable: built with 3 it
// goes to 2, 1 and then 0, where it lets the routine continue.
class CountingWait : public WaitObject {
public:
    explicit CountingWait(int polls) : mLeft(polls) {}
    bool keepWaiting() override { return --mLeft > 0; }
    int Left() const { return mLeft; }

private:
    int mLeft;
};

TEST_F(RoutineTest, WaitObjectIsPolledOncePerFrame) {
    CountingWait wait(3);
    auto body = [](CountingWait* w, RoutineTest* t) -> Routine {
        // Awaited through a pointer, so that the test and the routine see the same counter. The
        // wait object has to outlive the routine.
        co_await *w;
        t->resumedFrame = t->engine.GetClock().FrameCount();
    };
    owner->StartRoutine(body(&wait, this));
    Frames(2);
    // Two frames have made two polls, 3 - 2 = 1. An extra poll at the co_await itself would leave
    // 0 here.
    EXPECT_EQ(wait.Left(), 1);
    EXPECT_EQ(resumedFrame, -1);
    Frame();
    EXPECT_EQ(resumedFrame, 3);
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndInsideTheParent) {
    std::vector<std::string> trace;
    struct Body {
        static Routine Inner(std::vector<std::string>* t, int depth) {
            t->push_back("in" + std::to_string(depth));
            co_await WaitForNextFrame();
            // Awaiting a routine runs it at once up to its own first wait, so "in2" appears in the
            // same frame in which depth 1 resumes. A level of nesting costs no extra frame on the
            // way in or out.
            if (depth < 2) co_await Inner(t, depth + 1);
            t->push_back("out" + std::to_string(depth));
        }
        static Routine Outer(std::vector<std::string>* t, Engine* e) {
            t->push_back("outer");
            co_await Inner(t, 1);
            t->push_back("after@" + std::to_string(e->GetClock().FrameCount()));
        }
    };
    RoutineHandle h = owner->StartRoutine(Body::Outer(&trace, &engine));
    EXPECT_EQ(trace, (std::vector<std::string>{"outer", "in1"}));
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer", "in1", "in2"}));
    Frame();  // inner ends, then the parent goes on in the same frame
    EXPECT_EQ(trace, (std::vector<std::string>{"outer", "in1", "in2", "out2", "out1", "after@2"}));
    EXPECT_FALSE(h.IsRunning());
    // The nested routines leave nothing behind in the scheduler once the outer one is done.
    EXPECT_EQ(engine.GetRoutines().Count(), 0u);
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutine) {
    auto slow = [](int frames) -> Routine {
        for (int i = 0; i < frames; ++i) co_await WaitForNextFrame();
    };
    RoutineHandle other = owner->StartRoutine(slow(3));
    auto waiter = [](RoutineHandle h, RoutineTest* t) -> Routine {
        co_await h;
        t->resumedFrame = t->engine.GetClock().FrameCount();
    };
    owner->StartRoutine(waiter(other, this));
    Frames(2);
    EXPECT_EQ(resumedFrame, -1);
    // One frame more than needed, so the check below tells when the waiter resumed and not merely
    // when the test stopped stepping.
    Frames(2);
    // The awaited routine ends in frame 3; its waiter is checked after it in that frame.
    EXPECT_EQ(resumedFrame, 3);
}

TEST_F(RoutineTest, AwaitingAStoppedRoutineEndsTheWait) {
    auto forever = []() -> Routine {
        while (true) co_await WaitForNextFrame();
    };
    RoutineHandle other = owner->StartRoutine(forever());
    auto waiter = [](RoutineHandle h, RoutineTest* t) -> Routine {
        co_await h;
        t->resumedFrame = t->engine.GetClock().FrameCount();
    };
    owner->StartRoutine(waiter(other, this));
    Frame();
    // Stopped between frames 1 and 2, so the waiter finds out at its check in frame 2. If a
    // stopped routine did not count as ended, the waiter would be stuck for good.
    owner->StopRoutine(other);
    Frame();
    EXPECT_EQ(resumedFrame, 2);
}

TEST_F(RoutineTest, StoppingFromInsideFinishesAtTheNextWait) {
    int after = 0;
    // The routine needs its own handle, which exists only once StartRoutine has returned. It gets
    // a pointer to this variable and reads it after its first wait, when the handle has been
    // assigned.
    RoutineHandle self;
    auto body = [](RoutineHandle* me, Probe* p, int* count) -> Routine {
        co_await WaitForNextFrame();
        p->StopRoutine(*me);
        ++*count;  // the code up to the next wait still runs
        co_await WaitForNextFrame();
        ++*count;
    };
    self = owner->StartRoutine(body(&self, owner, &after));
    Frames(3);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, StopAllRoutinesStopsOnlyTheOwners) {
    Probe* other = AddProbe(scene.CreateNode("Other"));
    auto forever = []() -> Routine {
        while (true) co_await WaitForNextFrame();
    };
    owner->StartRoutine(forever());
    owner->StartRoutine(forever());
    other->StartRoutine(forever());
    EXPECT_EQ(engine.GetRoutines().CountOwnedBy(owner), 2u);
    owner->StopAllRoutines();
    // Stopping takes effect on the counts at once, with no frame in between. Of three routines,
    // the one owned by the other script remains.
    EXPECT_EQ(engine.GetRoutines().CountOwnedBy(owner), 0u);
    EXPECT_EQ(engine.GetRoutines().Count(), 1u);
}

TEST_F(RoutineTest, ExceptionIsLoggedAndEndsTheRoutine) {
    Log::Capture capture;
    auto failing = []() -> Routine {
        co_await WaitForNextFrame();
        throw std::runtime_error("sequence too long");
    };
    // The child is a parameter and so lives in the parent's coroutine frame. Its exception comes
    // out of the co_await, which skips the line after it, then ends the parent too.
    auto parent = [](Routine child, bool* after) -> Routine {
        co_await std::move(child);  // the child's failure passes through the parent
        *after = true;
    };
    bool after = false;
    RoutineHandle h = owner->StartRoutine(parent(failing(), &after));
    Frame();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_FALSE(after);
    // The exception does not escape from Frame(); it turns into a log entry that starts with the
    // owner's name.
    EXPECT_TRUE(capture.Contains("[Owner] sequence too long"));
}

TEST_F(RoutineTest, CannotStartOnAnInactiveNode) {
    Log::Capture capture;
    owner->GetNode().SetActive(false);
    // A refused start still returns a handle. It simply reads as not running, so callers can query
    // it as usual.
    RoutineHandle h = owner->StartRoutine(After(WaitForNextFrame()));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(capture.Contains("inactive"));
}

TEST_F(RoutineTest, UnownedRoutineRunsOnTheEngine) {
    // Started on the scheduler directly, without a script as owner. The wait equals one step of
    // 0.125 s, so it ends in the first frame.
    RoutineHandle h = engine.GetRoutines().Start(After(WaitForSeconds(0.125f)));
    Frame();
    EXPECT_EQ(resumedFrame, 1);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, RoutineMayDeactivateItsOwnNode) {
    int steps = 0;
    auto body = [](Node* node, int* count) -> Routine {
        co_await WaitForNextFrame();
        node->SetActive(false);  // stops this routine once it reaches its next wait
        ++*count;
        co_await WaitForNextFrame();
        ++*count;
    };
    owner->StartRoutine(body(&owner->GetNode(), &steps));
    // Three frames are more than the second wait needs, so a count of 1 means that the routine was
    // dropped and not just late.
    Frames(3);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(engine.GetRoutines().Count(), 0u);
}

}  // namespace
}  // namespace kubrin::test

// Delayed calls by name, timers, messages by name and multicast callbacks.
#include <gtest/gtest.h>

#include "engine/SceneFixture.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Multicast.h"
#include "engine/runtime/Timers.h"

namespace kubrin::test {
namespace {

// Records what reaches it, so tests can check when and how often a call arrived. Both handlers are
// registered by string name in the constructor, which makes them reachable as soon as the
// component exists.
class Splash : public Script {
public:
    Splash() {
        RegisterMessage("HideSplashImage", [this] { hiddenAt.push_back(Time().Time()); });
        // The text is copied into a string because a view does not own its characters and may
        // outlive them in the list.
        RegisterMessage("HandleAppMessage", [this](std::string_view json) { messages.emplace_back(json); });
    }
    std::vector<float> hiddenAt;
    std::vector<std::string> messages;
};

class CallbacksTest : public SceneTest {
protected:
    void SetUp() override { splash = scene.CreateNode("GameMain")->AddComponent<Splash>(); }
    Splash* splash = nullptr;
};

// [SECTION] Delayed calls

TEST_F(CallbacksTest, InvokeCallsByNameAfterTheDelay) {
    splash->Invoke("HideSplashImage", 6.0f);
    EXPECT_TRUE(splash->IsInvoking("HideSplashImage"));
    // Eleven steps reach 5.5 seconds, just short of the delay, and the twelfth lands on 6.0.
    // Halves add up exactly in binary floats, so the recorded time can be compared with ==.
    Frames(11, 0.5f);
    EXPECT_TRUE(splash->hiddenAt.empty());
    Frame(0.5f);
    EXPECT_EQ(splash->hiddenAt, (std::vector<float>{6.0f}));
    EXPECT_FALSE(splash->IsInvoking());
}

TEST_F(CallbacksTest, InvokeUsesScaledTime) {
    engine.GetClock().SetTimeScale(0.5f);
    splash->Invoke("HideSplashImage", 1.0f);
    // At half speed each 0.5 second frame adds 0.25 scaled seconds: three frames give 0.75, and
    // the fourth reaches the 1.0 second delay.
    Frames(3, 0.5f);
    EXPECT_TRUE(splash->hiddenAt.empty());
    Frame(0.5f);
    EXPECT_EQ(splash->hiddenAt.size(), 1u);
}

TEST_F(CallbacksTest, InvokeWithZeroDelayRunsInThisFramesTimerStep) {
    Probe* p = AddProbe(scene.CreateNode("Caller"));
    p->onUpdate = [&](Probe&) {
        // The call is queued during the first frame's update, and the frame count check keeps
        // later frames from queuing more. It still runs in that frame because timers are stepped
        // after updates.
        if (engine.GetClock().FrameCount() == 1) splash->Invoke("HideSplashImage", 0.0f);
    };
    Frame();
    EXPECT_EQ(splash->hiddenAt.size(), 1u);
}

TEST_F(CallbacksTest, CancelInvokeByNameAndAll) {
    splash->Invoke("HideSplashImage", 1.0f);
    splash->Invoke("HideSplashImage", 2.0f);
    // Two calls are pending under this name, and cancelling by name must drop both, not just the
    // earliest.
    splash->CancelInvoke("HideSplashImage");
    EXPECT_FALSE(splash->IsInvoking("HideSplashImage"));
    splash->Invoke("HideSplashImage", 1.0f);
    splash->CancelInvoke();
    // Five seconds pass, longer than either delay used above, so a call that escaped cancelling
    // would show up.
    Frames(20, 0.25f);
    EXPECT_TRUE(splash->hiddenAt.empty());
}

TEST_F(CallbacksTest, InvokeRepeatingKeepsItsCadence) {
    splash->InvokeRepeating("HideSplashImage", 1.0f, 0.5f);
    Frames(8, 0.25f);  // t = 0.25 .. 2.0
    // The second argument is the delay to the first call and the third the gap after it, hence
    // 1.0, 1.5 and 2.0. A repeating call stays pending after it runs, unlike a single one.
    EXPECT_EQ(splash->hiddenAt, (std::vector<float>{1.0f, 1.5f, 2.0f}));
    EXPECT_TRUE(splash->IsInvoking("HideSplashImage"));
}

TEST_F(CallbacksTest, InvokeOfAnUnknownNameIsAnError) {
    Log::Capture capture;
    splash->Invoke("NoSuchMethod", 1.0f);
    // The name is checked when the call is requested, so nothing is queued that would fail a
    // second later.
    EXPECT_FALSE(splash->IsInvoking());
    EXPECT_TRUE(capture.Contains("cannot invoke NoSuchMethod"));
}

TEST_F(CallbacksTest, DelayedCallsSurviveDisablingButNotDestroying) {
    splash->Invoke("HideSplashImage", 0.25f);
    // Both switches are turned off, the script's own and its node's, to show that neither holds
    // back a call already queued.
    splash->SetEnabled(false);
    splash->GetNode().SetActive(false);
    Frames(2);
    EXPECT_EQ(splash->hiddenAt.size(), 1u);

    Node* other = scene.CreateNode("Other");
    Splash* doomed = other->AddComponent<Splash>();
    doomed->Invoke("HideSplashImage", 0.25f);
    DestroyImmediate(other);
    // The queued call must go together with its component, at once and not when it falls due,
    // since running it would touch a destroyed object. The frames that follow go past the due time
    // to confirm that nothing fires.
    EXPECT_EQ(engine.GetTimers().Count(), 0u);
    Frames(4);
}

TEST_F(CallbacksTest, TimersRunInDueOrderOnTheirOwnClocks) {
    std::vector<std::string> order;
    Timers& timers = engine.GetTimers();
    // The 0.25 timer is added before the 0.125 one, so the expected order can come only from the
    // due times and not from the order of adding.
    timers.After(0.25f, [&] { order.push_back("scaled 0.25"); });
    timers.After(0.125f, [&] { order.push_back("scaled 0.125"); });
    timers.After(0.25f, [&] { order.push_back("real 0.25"); }, TimerClock::Realtime);
    TimerId cancelled = timers.After(0.125f, [&] { order.push_back("cancelled"); });
    EXPECT_TRUE(timers.Cancel(cancelled));
    // A second cancel with the same id reports false, as the timer is already gone.
    EXPECT_FALSE(timers.Cancel(cancelled));
    engine.GetClock().SetTimeScale(0.5f);
    Frames(2);  // scaled 0.125, real 0.25
    EXPECT_EQ(order, (std::vector<std::string>{"scaled 0.125", "real 0.25"}));
    // With time at half speed, four frames in total bring the scaled clock to 0.25, while the
    // realtime timer of the same length was due after two.
    Frames(2);
    EXPECT_EQ(order.back(), "scaled 0.25");
}

TEST_F(CallbacksTest, TimerAddedByATimerWaitsForTheNextFrame) {
    Timers& timers = engine.GetTimers();
    int second = 0;
    // The inner timer is already due when it is added, yet it has to wait a frame. Without that
    // rule a callback that keeps adding zero-delay timers could hold a single frame forever.
    timers.After(0.0f, [&] { timers.After(0.0f, [&] { ++second; }); });
    Frame();
    EXPECT_EQ(second, 0);
    Frame();
    EXPECT_EQ(second, 1);
}

// [SECTION] Messages by name

TEST_F(CallbacksTest, SendMessageReachesTheHandlerByName) {
    Node& root = splash->GetNode();
    // The result tells whether a receiver was found, which the tests below use for the opposite
    // case as well.
    EXPECT_TRUE(root.SendMessage("HandleAppMessage", R"({"what":4404})"));
    EXPECT_EQ(splash->messages, (std::vector<std::string>{R"({"what":4404})"}));
    splash->SetEnabled(false);  // a disabled script still receives messages
    EXPECT_TRUE(root.SendMessage("HandleAppMessage", "second"));
    EXPECT_EQ(splash->messages.size(), 2u);
}

TEST_F(CallbacksTest, SendMessageWithoutReceiverWarnsUnlessTold) {
    Log::Capture capture;
    Node& root = splash->GetNode();
    EXPECT_FALSE(root.SendMessage("Unknown", "x"));
    EXPECT_TRUE(capture.Contains("SendMessage Unknown has no receiver on 'GameMain'"));
    // The first warning is cleared so that the empty log below speaks for the second call alone.
    capture.Clear();
    EXPECT_FALSE(root.SendMessage("Unknown", "x", SendMessageOptions::DontRequireReceiver));
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(CallbacksTest, MessageGoesToEveryScriptOnTheNodeAndFailuresAreContained) {
    Log::Capture capture;
    Node& root = splash->GetNode();
    Splash* second = root.AddComponent<Splash>();
    // The second script's handler throws. The exception is logged and goes no further, the first
    // script still gets its message, and the send counts as delivered.
    second->RegisterMessage("HandleAppMessage", [](std::string_view) { throw std::runtime_error("bad json"); });
    EXPECT_TRUE(root.SendMessage("HandleAppMessage", "{}"));
    EXPECT_EQ(splash->messages.size(), 1u);
    EXPECT_TRUE(capture.Contains("bad json"));
}

// [SECTION] Multicast

TEST(MulticastTest, InvokesInOrderAndRemovesByIdOnly) {
    Multicast<int> m;
    std::vector<std::string> calls;
    // The same callable is added twice to show that each Add gets its own id. Removal goes by id
    // because function objects in general cannot be compared.
    auto listener = [&](int v) { calls.push_back("f" + std::to_string(v)); };
    ListenerId first = m.Add(listener);
    m.Add([&](int v) { calls.push_back("g" + std::to_string(v)); });
    ListenerId again = m.Add(listener);  // the same function twice
    m.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"f1", "g1", "f1"}));
    EXPECT_TRUE(m.Remove(first));
    EXPECT_FALSE(m.Remove(first));
    calls.clear();
    m.Invoke(2);
    // Only the first registration was removed, so the second copy of the listener still runs, and
    // in its own place after g.
    EXPECT_EQ(calls, (std::vector<std::string>{"g2", "f2"}));
    EXPECT_TRUE(m.Remove(again));
    EXPECT_EQ(m.Count(), 1u);
    // An empty function is refused, and the returned id tests as false.
    EXPECT_FALSE(m.Add(nullptr));
}

TEST(MulticastTest, ChangesDuringInvokeAreSafe) {
    Multicast<> m;
    std::vector<std::string> calls;
    // Both ids are declared before the listeners because the first one captures them by reference;
    // they hold their values by the time Invoke runs.
    ListenerId self, later;
    self = m.Add([&] {
        calls.push_back("self");
        m.Remove(self);                                 // removes the running listener
        m.Remove(later);                                // and one not yet called
        m.Add([&] { calls.push_back("added"); });       // waits for the next Invoke
    });
    m.Add([&] { calls.push_back("kept"); });
    later = m.Add([&] { calls.push_back("later"); });
    m.Invoke();
    // The later listener was removed before its turn and is skipped, and the added one does not
    // run in the pass that added it. Two remain, kept and added, which the second Invoke calls in
    // that order.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "kept"}));
    EXPECT_EQ(m.Count(), 2u);
    calls.clear();
    m.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"kept", "added"}));
}

TEST(MulticastTest, ClearDuringInvokeAndNestedInvoke) {
    Multicast<int> m;
    int calls = 0;
    m.Add([&](int depth) {
        ++calls;
        // The depth check stops the recursion, since the nested call passes 1 and neither listener
        // acts on that.
        if (depth == 0) m.Invoke(1);  // nested: runs every listener again
    });
    m.Add([&](int depth) {
        ++calls;
        // This clears the list while the outer Invoke is still inside one of its listeners, so the
        // running function must stay alive until it returns.
        if (depth == 0) m.Clear();
    });
    m.Invoke(0);
    EXPECT_EQ(calls, 4);  // 1, nested 1 and 2, then 2
    EXPECT_TRUE(m.Empty());
}

TEST(MulticastTest, ListenerThatThrowsLeavesItUsable) {
    Multicast<> m;
    ListenerId id = m.Add([&] {
        // The listener removes itself before throwing, so the removal has to take effect even
        // though Invoke is left by an exception.
        m.Remove(id);
        throw std::runtime_error("boom");
    });
    EXPECT_THROW(m.Invoke(), std::runtime_error);
    EXPECT_TRUE(m.Empty());
    int calls = 0;
    // A listener added after the throw must run on the next Invoke, so the list must not still
    // consider itself in the middle of a pass.
    m.Add([&] { ++calls; });
    m.Invoke();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kubrin::test

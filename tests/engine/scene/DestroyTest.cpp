// Destroying nodes and components: deferred and immediate, whole subtrees,
// hook order, weak handles, and the guard against changing a list mid-walk.
#include <gtest/gtest.h>

#include "engine/SceneFixture.h"
#include "engine/runtime/Log.h"

namespace kubrin::test {
namespace {

using DestroyTest = SceneTest;

TEST_F(DestroyTest, DestroyWaitsForTheEndOfTheFrame) {
    Node* a = scene.CreateNode("A");
    Probe* p = AddProbe(a);
    // Weak handles: a and p dangle once the frame has destroyed their objects, while these turn
    // null and can still be asked.
    Ref<Node> node = a;
    Ref<Probe> script = p;
    bool aliveInLateUpdate = false;
    p->onUpdate = [&](Probe& self) { Destroy(&self.GetNode()); };
    // Has to be read during LateUpdate, because the handle is already empty when Frame returns.
    p->onLateUpdate = [&](Probe&) { aliveInLateUpdate = static_cast<bool>(node); };
    Frame();
    EXPECT_TRUE(aliveInLateUpdate);
    EXPECT_FALSE(node);
    EXPECT_FALSE(script);
    EXPECT_EQ(Take(), (Events{"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "A:OnDisable",
                              "A:OnDestroy"}));
    EXPECT_EQ(scene.RootCount(), 0);
}

TEST_F(DestroyTest, DestroyImmediateIsImmediate) {
    Node* a = scene.CreateNode("A");
    AddProbe(a);
    Ref<Node> node = a;
    Take();
    // No frame runs in this test, so both hooks and the empty handle come from this call alone. A
    // script that was awoken and enabled gets them even though it has not started.
    DestroyImmediate(a);
    EXPECT_FALSE(node);
    EXPECT_EQ(Take(), (Events{"A:OnDisable", "A:OnDestroy"}));
}

TEST_F(DestroyTest, SubtreeIsDisabledParentFirstThenDestroyedInReverse) {
    Node* p = scene.CreateNode("P");
    Node* c1 = p->CreateChild("C1");
    Node* c2 = p->CreateChild("C2");
    Node* g = c2->CreateChild("G");
    // Two scripts on one node show the order of components within a node as well as the order of
    // nodes.
    AddProbe(p, "P1");
    AddProbe(p, "P2");
    for (Node* n : {c1, c2, g}) AddProbe(n);
    // Destroy is called on the root alone; this handle shows that a grandchild goes with it.
    Ref<Node> grandchild = g;
    Take();
    Destroy(p);
    Frame();
    EXPECT_EQ(Take(), (Events{"P1:Start", "P2:Start", "C1:Start", "C2:Start", "G:Start", "P1:Update", "P2:Update",
                              "C1:Update", "C2:Update", "G:Update", "P1:LateUpdate", "P2:LateUpdate", "C1:LateUpdate",
                              "C2:LateUpdate", "G:LateUpdate",
                              // the whole subtree is disabled first, parent first
                              "P1:OnDisable", "P2:OnDisable", "C1:OnDisable", "C2:OnDisable", "G:OnDisable",
                              // then destroyed children first, last child first, components last first
                              "G:OnDestroy", "C2:OnDestroy", "C1:OnDestroy", "P2:OnDestroy", "P1:OnDestroy"}));
    EXPECT_FALSE(grandchild);
}

TEST_F(DestroyTest, DestroyingOneComponentKeepsTheNode) {
    Node* a = scene.CreateNode("A");
    Probe* first = AddProbe(a, "First");
    AddProbe(a, "Second");
    Take();
    Destroy(first);
    // The object is still whole here and merely marked, so it can be read until the frame ends.
    EXPECT_TRUE(first->IsDestroyScheduled());
    Frame();
    Events e = Take();
    // The frame also recorded Start and update events of both scripts. The deferred destroy comes
    // last, so comparing the tail is enough.
    EXPECT_EQ(std::vector<std::string>(e.end() - 2, e.end()), (Events{"First:OnDisable", "First:OnDestroy"}));
    EXPECT_EQ(a->ComponentCount(), 1);
    EXPECT_EQ(a->GetComponent<Probe>()->Label(), "Second");
}

TEST_F(DestroyTest, NeverAwokenComponentGetsNoOnDestroy) {
    Node* a = scene.CreateNode("A");
    // Deactivated before the script is added, so Awake does not run, and OnDestroy is owed only to
    // a script that was awoken. The list is not cleared first, so its being empty proves both.
    a->SetActive(false);
    AddProbe(a);
    DestroyImmediate(a);
    EXPECT_TRUE(Take().empty());
}

TEST_F(DestroyTest, DisabledScriptOnDestroyWithoutOnDisable) {
    Node* a = scene.CreateNode("A");
    Probe* p = AddProbe(a);
    // This already runs OnDisable, which the Take below discards. Destroying the node must not
    // send it a second time, but OnDestroy is still due.
    p->SetEnabled(false);
    Take();
    DestroyImmediate(a);
    EXPECT_EQ(Take(), (Events{"A:OnDestroy"}));
}

TEST_F(DestroyTest, DestroyTwiceAndNullAreHarmless) {
    Node* a = scene.CreateNode("A");
    AddProbe(a);
    Take();
    Destroy(a);
    Destroy(a);
    Destroy(static_cast<Object*>(nullptr));
    DestroyImmediate(Ref<Node>());
    Frame();
    Events e = Take();
    // A node scheduled twice in one frame must still get its hook once.
    EXPECT_EQ(std::count(e.begin(), e.end(), "A:OnDestroy"), 1);
}

TEST_F(DestroyTest, DestroyCalledDuringTheFlushRunsInTheSameFlush) {
    Node* a = scene.CreateNode("A");
    Node* b = scene.CreateNode("B");
    Ref<Node> second = b;
    // Runs while the destroy queue is already being worked off. As the test steps a single frame,
    // the flush has to pick up entries added on the way, or B would live on until the next one.
    AddProbe(a)->onDestroy = [&](Probe&) { Destroy(b); };
    Destroy(a);
    Frame();
    EXPECT_FALSE(second);
}

TEST_F(DestroyTest, ChildrenDestroyedLastFirstWithDeferredDestroy) {
    // The way a screen empties a list: destroy every child, last first, at the end of the frame.
    Node* list = scene.CreateNode("List");
    for (const char* name : {"0", "1", "2"}) AddProbe(list->CreateChild(name));
    Take();
    // The indices hold throughout the loop because Destroy leaves the children attached until the
    // end of the frame.
    for (int i = list->ChildCount() - 1; i >= 0; --i) Destroy(list->GetChild(i));
    EXPECT_EQ(list->ChildCount(), 3);
    Frame();
    EXPECT_EQ(list->ChildCount(), 0);
    Events e = Take();
    // Keeps just the OnDestroy events. Their order follows the Destroy calls, 2, 1, 0, and not the
    // order of the children.
    Events destroyed;
    for (const auto& s : e) {
        if (s.ends_with("OnDestroy")) destroyed.push_back(s);
    }
    EXPECT_EQ(destroyed, (Events{"2:OnDestroy", "1:OnDestroy", "0:OnDestroy"}));
}

TEST_F(DestroyTest, WalkGuardRefusesImmediateDestroyWithTheFix) {
    Log::Capture capture;
    Node* list = scene.CreateNode("List");
    list->CreateChild("a");
    list->CreateChild("b");
    // The walk guards the child list while the loop runs. Removing a child would pull entries out
    // from under the iteration, so each call is refused with a log message and both children stay.
    for (Node* child : list->Children()) DestroyImmediate(child);
    EXPECT_EQ(list->ChildCount(), 2);
    EXPECT_TRUE(capture.Contains("destroy at the end of the frame instead"));

    for (Node* child : list->Children()) Destroy(child);  // the fix
    Frame();
    EXPECT_EQ(list->ChildCount(), 0);
}

TEST_F(DestroyTest, WalkGuardRefusesReorderingButAllowsAdding) {
    Log::Capture capture;
    Node* list = scene.CreateNode("List");
    list->CreateChild("a");
    Node* b = list->CreateChild("b");
    int visited = 0;
    for (Node* child : list->Children()) {
        ++visited;
        // Adding is allowed and the walk reaches the new child: a, b, then c makes three visits.
        // The test for b keeps the loop from adding a child at every step and running on without
        // end.
        if (child == b) list->CreateChild("c");
    }
    EXPECT_EQ(visited, 3);
    {
        // The guard lasts as long as the object returned by Children(), so holding it counts as a
        // walk even without a loop. The end of the block releases it, and the same reorder then
        // succeeds.
        auto walk = list->Children();
        EXPECT_FALSE(b->SetAsFirstSibling());
        EXPECT_FALSE(b->SetParent(nullptr));
    }
    EXPECT_TRUE(capture.Contains("being walked"));
    EXPECT_TRUE(b->SetAsFirstSibling());
}

TEST_F(DestroyTest, ScriptCannotDestroyItsOwnNodeImmediately) {
    Log::Capture capture;
    Node* a = scene.CreateNode("A");
    Node* parent = scene.CreateNode("Parent");
    a->SetParent(parent);
    Probe* p = AddProbe(a);
    // Any of these calls would free the script whose Update is still running, be it through its
    // node, an ancestor or the component itself. All are refused and everything stays in place.
    p->onUpdate = [&](Probe& self) {
        DestroyImmediate(&self.GetNode());
        DestroyImmediate(parent);  // its subtree is running code too
        DestroyImmediate(&self);
    };
    Frame();
    EXPECT_EQ(parent->ChildCount(), 1);
    EXPECT_EQ(a->ComponentCount(), 1);
    EXPECT_TRUE(capture.Contains("destroy at the end of the frame instead"));
}

TEST_F(DestroyTest, ScriptMayDestroyOtherNodesImmediately) {
    Node* host = scene.CreateNode("Host");
    Node* list = host->CreateChild("List");
    list->CreateChild("a");
    list->CreateChild("b");
    // Allowed in the middle of an Update because the children of List are not running code. The
    // loop depends on each call lowering ChildCount at once; a refused destroy would make it spin
    // forever.
    AddProbe(host)->onUpdate = [&](Probe&) {
        while (list->ChildCount() > 0) DestroyImmediate(list->GetChild(list->ChildCount() - 1));
    };
    Frame();
    EXPECT_EQ(list->ChildCount(), 0);
}

TEST_F(DestroyTest, DestroyedOwnerStopsItsRoutinesAndCleansTheirLocals) {
    // Reports its own destruction. The loop below does not end by itself, so the flag can be set
    // only when the suspended coroutine is destroyed along with its locals.
    struct Flag {
        bool* cleaned;
        ~Flag() { *cleaned = true; }
    };
    bool cleaned = false;
    int ticks = 0;
    Node* a = scene.CreateNode("A");
    Probe* p = AddProbe(a);
    auto loop = [](int* count, bool* flag) -> Routine {
        Flag f{flag};
        while (true) {
            ++*count;
            co_await WaitForNextFrame();
        }
    };
    p->StartRoutine(loop(&ticks, &cleaned));
    Frames(2);
    // One tick comes from StartRoutine, which runs the body up to its first wait, and one from
    // each of the two frames.
    EXPECT_EQ(ticks, 3);
    Destroy(a);
    Frame();
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(engine.GetRoutines().Count(), 0u);
    Frame();
    // The frame that carried out the destroy still resumed the routine before its end, which makes
    // 4; the frame after it adds nothing.
    EXPECT_EQ(ticks, 4);
}

// A routine depends on its node being active and not on its script being enabled. Deactivation
// drops it for good rather than pausing it, so the count stays at 3 after the node is active
// again.
TEST_F(DestroyTest, DeactivatingTheNodeStopsRoutinesDisablingTheScriptDoesNot) {
    int ticks = 0;
    auto loop = [](int* count) -> Routine {
        while (true) {
            ++*count;
            co_await WaitForNextFrame();
        }
    };
    Node* a = scene.CreateNode("A");
    Probe* p = AddProbe(a);
    p->StartRoutine(loop(&ticks));
    p->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(ticks, 3);  // still running while the script is disabled
    a->SetActive(false);
    Frames(2);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(engine.GetRoutines().Count(), 0u);
    a->SetActive(true);
    Frames(2);
    EXPECT_EQ(ticks, 3);  // not resumed by reactivation
}

TEST_F(DestroyTest, DeactivatingAnAncestorStopsRoutinesOfTheSubtree) {
    int ticks = 0;
    auto loop = [](int* count) -> Routine {
        while (true) {
            ++*count;
            co_await WaitForNextFrame();
        }
    };
    Node* root = scene.CreateNode("Root");
    Node* leaf = root->CreateChild("Mid")->CreateChild("Leaf");
    // The owner sits two levels below the node that is switched off, and its own active flag is
    // not touched. The single tick is the one made inside StartRoutine.
    AddProbe(leaf)->StartRoutine(loop(&ticks));
    root->SetActive(false);
    Frame();
    EXPECT_EQ(ticks, 1);
}

TEST_F(DestroyTest, SceneTeardownDestroysEverything) {
    // Declared outside the block because hooks still write to it while the engine is being
    // destroyed.
    Events teardown;
    {
        // Declared before the engine, so it is destroyed after the engine that reads from it.
        ManualClock clock;
        Engine local(EngineOptions{.realtime = clock.Source()});
        Node* a = local.GetScene().CreateNode("A");
        a->AddComponent<Probe>(&teardown);
        a->CreateChild("B")->AddComponent<Probe>(&teardown);
    }
    EXPECT_EQ(teardown, (Events{"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable", "A:OnDisable", "B:OnDisable",
                                "B:OnDestroy", "A:OnDestroy"}));
}

// [SECTION] Weak handles

class Other : public Script {};

TEST_F(DestroyTest, HandlesCastAndReadNullTogether) {
    Node* a = scene.CreateNode("A");
    Probe* p = AddProbe(a);
    Ref<Probe> probe = p;
    Ref<Script> script = probe;                  // upcast shares the target
    Ref<Component> component = p;
    EXPECT_EQ(StaticRefCast<Probe>(component), p);
    EXPECT_EQ(DynamicRefCast<Probe>(script), p);
    // A cast to a type the script does not have gives an empty handle.
    EXPECT_FALSE(DynamicRefCast<Other>(script));
    Ref<Probe> copy = probe;
    Ref<Probe> moved = std::move(copy);
    EXPECT_EQ(moved, probe);
    EXPECT_TRUE(moved == p);

    DestroyImmediate(a);
    for (bool alive : {static_cast<bool>(probe), static_cast<bool>(script), static_cast<bool>(component),
                       static_cast<bool>(moved)}) {
        EXPECT_FALSE(alive);
    }
    EXPECT_TRUE(probe == nullptr);
    // Casting a handle whose object is gone gives an empty handle again.
    EXPECT_FALSE(DynamicRefCast<Probe>(script));
    Ref<Probe> empty;
    EXPECT_EQ(empty, probe);  // both read null
}

TEST_F(DestroyTest, HandleOutlivesEngineAndObjectOutlivesHandles) {
    // Outlives the engine on purpose: a handle must still read as null when the scene that held
    // its node no longer exists.
    Ref<Node> kept;
    {
        ManualClock clock;
        Engine local(EngineOptions{.realtime = clock.Source()});
        Node* a = local.GetScene().CreateNode("A");
        { Ref<Node> temporary = a; }  // the last handle goes while the node lives
        // Handles do not own the node, so it survives losing its last one, and a new handle can be
        // made from it afterwards.
        kept = a;
        EXPECT_EQ(kept->Name(), "A");
    }
    EXPECT_FALSE(kept);
}

}  // namespace
}  // namespace kubrin::test

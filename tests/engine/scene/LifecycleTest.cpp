// Order of the script hooks: creation, activation, enabling, the first frame
// and the per-frame calls.
#include <gtest/gtest.h>

#include "engine/SceneFixture.h"
#include "engine/runtime/Log.h"

namespace kubrin::test {
namespace {

using LifecycleTest = SceneTest;

// Each Take() is expected to return the events since the previous Take() and nothing older, so an
// expectation covers just the steps between two calls. The second frame's list lacks Start, which
// shows that it ran once.
TEST_F(LifecycleTest, ScriptAddedBeforeTheFirstFrameStartsInIt) {
    Node* a = scene.CreateNode("A");
    AddProbe(a);
    EXPECT_EQ(Take(), (Events{"A:Awake", "A:OnEnable"}));  // at once, on an active node
    Frame();
    EXPECT_EQ(Take(), (Events{"A:Start", "A:Update", "A:LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Events{"A:Update", "A:LateUpdate"}));
}

// The pass that runs Start comes before the Update pass. Late is added from within Host's Update,
// too late for this frame's Start pass, so it gets Awake and OnEnable on the spot and the rest a
// frame later. There, Late:Start comes even before Host:Update.
TEST_F(LifecycleTest, ScriptAddedDuringUpdateStartsNextFrame) {
    Node* host = scene.CreateNode("Host");
    Node* late = scene.CreateNode("Late");
    Probe* p = AddProbe(host);
    // onUpdate runs again in the second frame. Without this flag it would add another probe to
    // Late, and the second list would gain an extra Awake and OnEnable.
    bool added = false;
    p->onUpdate = [&](Probe&) {
        if (!added) AddProbe(late), added = true;
    };
    Frame();
    EXPECT_EQ(Take(), (Events{"Host:Awake", "Host:OnEnable", "Host:Start", "Host:Update", "Late:Awake",
                              "Late:OnEnable", "Host:LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Events{"Late:Start", "Host:Update", "Late:Update", "Host:LateUpdate", "Late:LateUpdate"}));
}

// The counterpart to adding during Update: the Start pass also picks up scripts that become
// enabled while it is running, so Second goes through Awake, OnEnable, Start and Update within one
// frame.
TEST_F(LifecycleTest, ScriptEnabledDuringStartStartsInTheSameFrame) {
    Node* first = scene.CreateNode("First");
    Node* second = scene.CreateNode("Second");
    second->SetActive(false);
    AddProbe(second);
    AddProbe(first)->onStart = [&](Probe&) { second->SetActive(true); };
    // Drops First's Awake and OnEnable. Second has logged nothing yet, because its node is
    // inactive.
    Take();
    Frame();
    EXPECT_EQ(Take(), (Events{"First:Start", "Second:Awake", "Second:OnEnable", "Second:Start", "First:Update",
                              "Second:Update", "First:LateUpdate", "Second:LateUpdate"}));
}

// Two whole frames leave no event, not even Awake. SetActive(true) then runs Awake and OnEnable
// before it returns, while Start still needs a frame.
TEST_F(LifecycleTest, InactiveNodeWaitsUntilActivated) {
    Node* a = scene.CreateNode("A");
    a->SetActive(false);
    AddProbe(a);
    Frames(2);
    EXPECT_TRUE(Take().empty());
    a->SetActive(true);
    EXPECT_EQ(Take(), (Events{"A:Awake", "A:OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Events{"A:Start", "A:Update", "A:LateUpdate"}));
}

// The walk is depth first: a node's scripts in the order they were added, then each child with its
// subtree, so G comes before C2. Awake and OnEnable run as a pair per script. Root1:OnEnable
// therefore precedes Root2:Awake, and an OnEnable must not count on later scripts being awake.
TEST_F(LifecycleTest, ActivationRunsParentFirstAndSkipsInactiveChildren) {
    Node* root = scene.CreateNode("Root");
    root->SetActive(false);
    Node* c1 = root->CreateChild("C1");
    Node* g = c1->CreateChild("G");
    Node* c2 = root->CreateChild("C2");
    Node* off = root->CreateChild("Off");
    // Off keeps its own flag at false, so activating Root does not reach its probe, which appears
    // in none of the three lists below.
    off->SetActive(false);
    AddProbe(root, "Root1");
    AddProbe(root, "Root2");
    for (Node* n : {c1, g, c2, off}) AddProbe(n);
    root->SetActive(true);
    EXPECT_EQ(Take(), (Events{"Root1:Awake", "Root1:OnEnable", "Root2:Awake", "Root2:OnEnable", "C1:Awake",
                              "C1:OnEnable", "G:Awake", "G:OnEnable", "C2:Awake", "C2:OnEnable"}));
    EXPECT_FALSE(off->ActiveInHierarchy());

    // Disabling goes parent first as well, not in reverse.
    root->SetActive(false);
    EXPECT_EQ(Take(), (Events{"Root1:OnDisable", "Root2:OnDisable", "C1:OnDisable", "G:OnDisable", "C2:OnDisable"}));
    root->SetActive(true);  // Awake ran once already
    EXPECT_EQ(Take(), (Events{"Root1:OnEnable", "Root2:OnEnable", "C1:OnEnable", "G:OnEnable", "C2:OnEnable"}));
}

TEST_F(LifecycleTest, ActiveInHierarchyFollowsEveryAncestor) {
    Node* a = scene.CreateNode("A");
    Node* b = a->CreateChild("B");
    Node* c = b->CreateChild("C");
    struct Case {
        bool a, b, c, expected;
    };
    // The nodes are reused from row to row, so each row sets all three flags. In {true, false,
    // true} C's own flag is true, yet B alone makes the result false.
    for (const Case& k : {Case{true, true, true, true}, Case{false, true, true, false}, Case{true, false, true, false},
                          Case{true, true, false, false}}) {
        a->SetActive(k.a);
        b->SetActive(k.b);
        c->SetActive(k.c);
        EXPECT_EQ(c->ActiveInHierarchy(), k.expected) << k.a << k.b << k.c;
        // An inactive ancestor must not change C's own flag: in the rows where C was set active,
        // ActiveSelf() stays true.
        EXPECT_TRUE(!k.c || c->ActiveSelf() == k.c);
    }
}

// Start belongs to the first enabled frame only; after re-enabling, the next frame goes straight
// to Update.
TEST_F(LifecycleTest, DisableAndEnableSkipUpdatesAndKeepStartOnce) {
    Node* a = scene.CreateNode("A");
    Probe* p = AddProbe(a);
    Frame();
    Take();
    p->SetEnabled(false);
    EXPECT_EQ(Take(), (Events{"A:OnDisable"}));
    Frame();
    EXPECT_TRUE(Take().empty());
    p->SetEnabled(true);
    EXPECT_EQ(Take(), (Events{"A:OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Events{"A:Update", "A:LateUpdate"}));
}

// Awake depends on the node being active, OnEnable and Start also on the script being enabled.
// Disabling it under an inactive node logs nothing, so Awake stands alone in the first list.
TEST_F(LifecycleTest, DisabledScriptAwakesButWaitsForEnableToStart) {
    Node* a = scene.CreateNode("A");
    a->SetActive(false);
    Probe* p = AddProbe(a);
    p->SetEnabled(false);
    a->SetActive(true);
    EXPECT_EQ(Take(), (Events{"A:Awake"}));
    Frame();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(p->HasStarted());
    p->SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(), (Events{"A:OnEnable", "A:Start", "A:Update", "A:LateUpdate"}));
}

// The frame run while disabled leaves no trace between OnDisable and the second OnEnable. The
// pending Start is put off, not lost, and runs once.
TEST_F(LifecycleTest, DisabledBeforeItsFirstFrameStartsWhenEnabledAgain) {
    Node* a = scene.CreateNode("A");
    Probe* p = AddProbe(a);
    p->SetEnabled(false);
    Frame();
    p->SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(), (Events{"A:Awake", "A:OnEnable", "A:OnDisable", "A:OnEnable", "A:Start", "A:Update",
                              "A:LateUpdate"}));
}

TEST_F(LifecycleTest, TreeBuiltInactiveAwakesWholeOnActivation) {
    // How a template is instantiated: build under an inactive root, then activate.
    Node* root = scene.CreateNode("Dialog(Clone)");
    root->SetActive(false);
    Node* button = root->CreateChild("close");
    // The child's probe is added before the root's, so the expected list proves that waking
    // follows the tree and not the order of adding.
    Probe* inner = AddProbe(button);
    Probe* outer = AddProbe(root);
    bool innerFound = false;
    outer->onAwake = [&](Probe& self) { innerFound = self.GetComponentInChildren<Probe>() != nullptr; };
    EXPECT_TRUE(Take().empty());
    root->SetActive(true);
    EXPECT_EQ(Take(), (Events{"Dialog(Clone):Awake", "Dialog(Clone):OnEnable", "close:Awake", "close:OnEnable"}));
    // GetComponentInChildren finds the root's own probe first; the child's is there as well.
    EXPECT_TRUE(innerFound);
    EXPECT_EQ(button->GetComponentInParent<Probe>(), inner);
}

// Child wakes inside Root's Awake, hence before Root:OnEnable. The walk from Root that is still
// under way must then pass over Child, or its two events would show up twice.
TEST_F(LifecycleTest, ChildActivatedFromParentAwakeIsNotWokenTwice) {
    Node* root = scene.CreateNode("Root");
    root->SetActive(false);
    Node* child = root->CreateChild("Child");
    child->SetActive(false);
    AddProbe(child);
    AddProbe(root)->onAwake = [&](Probe&) { child->SetActive(true); };
    root->SetActive(true);
    EXPECT_EQ(Take(), (Events{"Root:Awake", "Child:Awake", "Child:OnEnable", "Root:OnEnable"}));
}

// SetParent changes activity without touching Moving's own flag: under Off it is disabled, and as
// a root it is enabled again, with no second Awake.
TEST_F(LifecycleTest, ReparentingUnderAnInactiveNodeDisables) {
    Node* on = scene.CreateNode("On");
    Node* off = scene.CreateNode("Off");
    off->SetActive(false);
    Node* moving = on->CreateChild("Moving");
    AddProbe(moving);
    Take();
    EXPECT_TRUE(moving->SetParent(off));
    EXPECT_EQ(Take(), (Events{"Moving:OnDisable"}));
    EXPECT_TRUE(moving->SetParent(nullptr));
    EXPECT_EQ(Take(), (Events{"Moving:OnEnable"}));
    EXPECT_EQ(moving->Parent(), nullptr);
}

// A is created first, so its throwing Update comes before B's. That B still reaches LateUpdate
// shows that an exception ends the one hook and not the pass.
TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    Log::Capture capture;
    Node* a = scene.CreateNode("A");
    AddProbe(a)->onUpdate = [](Probe&) { throw std::runtime_error("update broke"); };
    AddProbe(scene.CreateNode("B"));
    Frame();
    EXPECT_TRUE(capture.Contains("update broke"));
    EXPECT_TRUE(capture.Contains("(in Update)"));
    EXPECT_EQ(Take().back(), "B:LateUpdate");
}

// The frame between disabling and enabling matters, since it is what takes A out of the list.
// Enabling then appends A behind B, and LateUpdate uses the same order.
TEST_F(LifecycleTest, UpdateOrderFollowsStartOrderAndReenablingMovesToTheEnd) {
    Probe* a = AddProbe(scene.CreateNode("A"));
    AddProbe(scene.CreateNode("B"));
    Frame();
    Take();
    a->SetEnabled(false);
    Frame();  // the list drops A
    a->SetEnabled(true);
    Take();
    Frame();
    EXPECT_EQ(Take(), (Events{"B:Update", "A:Update", "B:LateUpdate", "A:LateUpdate"}));
}

}  // namespace
}  // namespace kubrin::test

// Nodes: transforms through a parent chain, reparenting, sibling order,
// finding by name, path and tag, components, and scene changes.
#include <gtest/gtest.h>

#include "engine/MathExpect.h"
#include "engine/SceneFixture.h"
#include "engine/runtime/Log.h"

namespace kubrin::test {
namespace {

using kubrin::testing::Near;
using kubrin::testing::SameRotation;

using NodeTest = SceneTest;

// [SECTION] Transform

TEST_F(NodeTest, WorldValuesComeThroughTheParentChain) {
    // Each level adds something different: A turns and scales, B turns about another axis, C
    // scales unevenly. A wrong order of multiplication therefore changes the results.
    Node* a = scene.CreateNode("A");
    a->SetLocalPosition({1, 2, 3});
    a->SetLocalRotation(Quaternion::Euler(0, 90, 0));  // +z turns into +x
    a->SetLocalScale({2, 2, 2});
    Node* b = a->CreateChild("B");
    b->SetLocalPosition({0, 0, 1});
    b->SetLocalRotation(Quaternion::Euler(90, 0, 0));  // +y turns into +z, +z into -y
    Node* c = b->CreateChild("C");
    c->SetLocalPosition({0, 1, 0});
    c->SetLocalScale({1, 3, 1});

    // B: A's origin + R(2 * (0,0,1)) = (1,2,3) + (2,0,0)
    EXPECT_TRUE(Near(b->Position(), {3, 2, 3}));
    // C: B's origin + Ra * 2 * (Rb * (0,1,0)) = (3,2,3) + Ra * (0,0,2) = (3,2,3) + (2,0,0)
    EXPECT_TRUE(Near(c->Position(), {5, 2, 3}));
    // B's own turn takes +z to -y, which A's turn about y leaves alone. Up goes from +y to +z by
    // B, then to +x by A.
    EXPECT_TRUE(Near(b->Forward(), {0, -1, 0}));
    EXPECT_TRUE(Near(b->Up(), {1, 0, 0}));
    EXPECT_TRUE(SameRotation(c->Rotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0)));
    // Scales multiply along the chain: A's 2 times C's (1, 3, 1) gives (2, 6, 2).
    EXPECT_TRUE(Near(c->LossyScale(), {2, 6, 2}, 1e-4f));
    EXPECT_TRUE(Near(c->TransformPoint({0, 1, 0}), {5 + 6, 2, 3}, 1e-4f));  // local +y runs along world +x, scaled 6
    EXPECT_TRUE(Near(c->InverseTransformPoint(c->TransformPoint({0.5f, -2, 4})), {0.5f, -2, 4}, 1e-4f));
    EXPECT_TRUE(Near(c->TransformDirection({0, 1, 0}), {1, 0, 0}));  // rotation only
    // Rotation and scale but no position: length 1 becomes 2 * 3 = 6, where TransformDirection
    // keeps it at 1.
    EXPECT_TRUE(Near(c->TransformVector({0, 1, 0}), {6, 0, 0}, 1e-4f));
    EXPECT_TRUE(Near(c->WorldToLocalMatrix() * c->LocalToWorldMatrix(), Matrix4x4::Identity(), 1e-6f));
}

TEST_F(NodeTest, ChangingAnAncestorRefreshesCachedWorldValues) {
    Node* a = scene.CreateNode("A");
    Node* b = a->CreateChild("B");
    b->SetLocalPosition({1, 0, 0});
    // This read matters: it fills the cache, without which a missed refresh further down would go
    // unnoticed.
    EXPECT_TRUE(Near(b->Position(), {1, 0, 0}));  // cached now
    a->SetLocalPosition({0, 5, 0});
    EXPECT_TRUE(Near(b->Position(), {1, 5, 0}));
    // B's offset (1, 0, 0) turns into (0, 1, 0) and is added to A's (0, 5, 0), giving (0, 6, 0).
    // The inverse transform checked afterwards must be refreshed too.
    a->SetLocalRotation(Quaternion::Euler(0, 0, 90));  // +x turns into +y
    EXPECT_TRUE(Near(b->Position(), {0, 6, 0}));
    EXPECT_TRUE(Near(b->InverseTransformPoint({0, 6, 0}), {0, 0, 0}));
}

TEST_F(NodeTest, WorldSettersAreRelativeToTheParent) {
    Node* a = scene.CreateNode("A");
    a->SetLocalPosition({10, 0, 0});
    a->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    a->SetLocalScale({2, 2, 2});
    Node* b = a->CreateChild("B");
    // The world offset from A is (0, 0, 4). Undoing the scale of 2 leaves (0, 0, 2), and undoing
    // the turn, which takes -x to +z, gives the local (-2, 0, 0).
    b->SetPosition({10, 0, 4});
    EXPECT_TRUE(Near(b->LocalPosition(), {-2, 0, 0}));
    // To face along the world axes, B has to cancel A's 90 degrees with -90 of its own.
    b->SetRotation(Quaternion::Identity());
    EXPECT_TRUE(SameRotation(b->LocalRotation(), Quaternion::Euler(0, -90, 0)));
    // The distance is in world units: z goes from 4 to 5, not to 6, so A's scale of 2 does not
    // stretch the step.
    b->Translate({0, 0, 1});  // along its own forward, which is world +z
    EXPECT_TRUE(Near(b->Position(), {10, 0, 5}));
    b->Translate({1, 0, 0}, Space::World);
    EXPECT_TRUE(Near(b->Position(), {11, 0, 5}));
}

// The second argument of SetParent selects what is kept: true recomputes the local values so that
// the world pose stays, false keeps the local values and lets the node move.
TEST_F(NodeTest, SetParentKeepsWorldPoseOrLocalValues) {
    Node* target = scene.CreateNode("Target");
    target->SetLocalPosition({0, 10, 0});
    target->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    target->SetLocalScale({2, 4, 1});
    struct Case {
        bool stays;
    };
    for (const Case k : {Case{true}, Case{false}}) {
        SCOPED_TRACE(k.stays);
        Node* n = scene.CreateNode("N");
        n->SetLocalPosition({1, 2, 3});
        n->SetLocalRotation(Quaternion::Euler(30, 0, 0));
        n->SetLocalScale({2, 2, 2});
        const Vector3 worldPos = n->Position();
        const Quaternion worldRot = n->Rotation();
        ASSERT_TRUE(n->SetParent(target, k.stays));
        if (k.stays) {
            EXPECT_TRUE(Near(n->Position(), worldPos, 1e-4f));
            EXPECT_TRUE(SameRotation(n->Rotation(), worldRot));
            // The new local scale is the old (2, 2, 2) divided by the target's (2, 4, 1),
            // component by component; the turn between the two nodes does not enter into it.
            EXPECT_TRUE(Near(n->LocalScale(), {1, 0.5f, 2}, 1e-5f));
        } else {
            EXPECT_TRUE(Near(n->LocalPosition(), {1, 2, 3}));
            // Traced: (1, 2, 3) scaled is (2, 8, 3), turned by 90 degrees about z is (-8, 2, 3),
            // and moved by the target's position is (-8, 12, 3).
            EXPECT_TRUE(Near(n->Position(), target->TransformPoint({1, 2, 3}), 1e-4f));
        }
        DestroyImmediate(n);
    }
}

// Both a descendant and the node itself are refused as parent. The call returns false and logs a
// message, and the tree stays as it was.
TEST_F(NodeTest, SetParentRefusesCycles) {
    Log::Capture capture;
    Node* a = scene.CreateNode("A");
    Node* b = a->CreateChild("B");
    EXPECT_FALSE(a->SetParent(b));
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_EQ(b->Parent(), a);
    EXPECT_TRUE(capture.Contains("which is inside it"));
}

// [SECTION] Hierarchy

std::string Names(Node* parent) {
    // Joins the child names in sibling order, so one-letter names turn a whole order into a short
    // string such as "cabd".
    std::string out;
    for (int i = 0; i < parent->ChildCount(); ++i) out += parent->GetChild(i)->Name();
    return out;
}

TEST_F(NodeTest, SiblingOrderOperations) {
    Node* p = scene.CreateNode("P");
    for (const char* n : {"a", "b", "c", "d"}) p->CreateChild(n);
    struct Case {
        const char* name;
        int index;
        const char* expected;
    };
    // Rows build on each other, starting from "abcd". An index outside the range is clamped: 10
    // means last and -5 means first. The index counts after the node is taken out: in the last row
    // "abdc" without b is "adc", and inserting at 2 gives "adbc".
    for (const Case& c : {Case{"c", 0, "cabd"}, Case{"c", 10, "abdc"}, Case{"a", -5, "abdc"}, Case{"b", 2, "adbc"}}) {
        // The result is true even when the node is already in place, as in the row that moves "a"
        // to -5.
        EXPECT_TRUE(p->FindChild(c.name)->SetSiblingIndex(c.index));
        EXPECT_EQ(Names(p), c.expected) << c.name << " to " << c.index;
    }
    p->FindChild("a")->SetAsLastSibling();
    EXPECT_EQ(Names(p), "dbca");
    p->FindChild("c")->SetAsFirstSibling();
    EXPECT_EQ(Names(p), "cdba");
    EXPECT_EQ(p->FindChild("b")->SiblingIndex(), 2);

    // Created after P, so it would be the second root without the next call.
    Node* r2 = scene.CreateNode("R2");
    r2->SetAsFirstSibling();  // roots have an order too
    EXPECT_EQ(scene.GetRoot(0), r2);
}

TEST_F(NodeTest, FindByRelativePathNameAndDescendant) {
    Node* main = scene.CreateNode("Main");
    Node* canvas = main->CreateChild("Canvas");
    Node* button = canvas->CreateChild("Button");
    canvas->SetActive(false);  // relative finds include inactive nodes
    EXPECT_EQ(main->Find("Canvas/Button"), button);
    EXPECT_EQ(main->Find("Canvas"), canvas);
    EXPECT_EQ(main->Find("Canvas/Missing"), nullptr);
    EXPECT_EQ(main->Find(""), nullptr);
    // FindChild looks at direct children only, FindDescendant at any depth below the node.
    EXPECT_EQ(main->FindChild("Button"), nullptr);
    EXPECT_EQ(main->FindDescendant("Button"), button);
    // Path() starts with a slash and the root's name, a form that scene.Find accepts.
    EXPECT_EQ(button->Path(), "/Main/Canvas/Button");
}

TEST_F(NodeTest, SceneFindSkipsInactiveUnlessAsked) {
    Node* main = scene.CreateNode("Main");
    Node* canvas = main->CreateChild("Canvas");
    Node* button = canvas->CreateChild("Button");
    scene.CreateNode("Other")->CreateChild("Button");  // a later one of the same name
    struct Case {
        const char* query;
        bool includeInactive;
        bool canvasActive;
        Node* expected;
    };
    // A query with a slash is a path that starts at a root, with or without the leading slash; a
    // bare name matches at any depth. "/Canvas" finds nothing because Canvas is not a root.
    // "/Main" is still found while Canvas is off, since only the node itself and its ancestors
    // count.
    for (const Case& c : {Case{"/Main/Canvas/Button", false, true, button}, Case{"Main/Canvas/Button", false, true, button},
                          Case{"Button", false, true, button}, Case{"/Main/Canvas/Button", false, false, nullptr},
                          Case{"/Main/Canvas/Button", true, false, button}, Case{"/Main", false, false, main},
                          Case{"/Canvas", false, true, nullptr}, Case{"", true, true, nullptr}}) {
        canvas->SetActive(c.canvasActive);
        EXPECT_EQ(scene.Find(c.query, c.includeInactive), c.expected)
            << c.query << " inactive=" << c.includeInactive << " canvasActive=" << c.canvasActive;
    }
    canvas->SetActive(false);
    EXPECT_EQ(scene.Find("Button")->Path(), "/Other/Button");  // the first active one
}

// Pre-order puts a node before its descendants and a root's whole tree before the next root. D is
// left out unless inactive nodes are asked for.
TEST_F(NodeTest, FindNodesWithTagInPreOrder) {
    Node* a = scene.CreateNode("A");
    a->SetTag("Button");
    Node* b = a->CreateChild("B");
    Node* c = b->CreateChild("C");
    c->SetTag("Button");
    Node* d = scene.CreateNode("D");
    d->SetTag("Button");
    d->SetActive(false);
    EXPECT_EQ(scene.FindNodesWithTag("Button"), (std::vector<Node*>{a, c}));
    EXPECT_EQ(scene.FindNodesWithTag("Button", true), (std::vector<Node*>{a, c, d}));
    EXPECT_EQ(scene.FindWithTag("Button"), a);
    EXPECT_EQ(scene.FindWithTag("None"), nullptr);
    EXPECT_EQ(b->Tag(), "Untagged");
}

// [SECTION] Components

class Marker : public Component {};

// The tree is Root with a Marker, Mid with a Probe and Leaf with two Markers. Both directions of
// search begin at the node itself: GetComponentInParent with true, called on Leaf, returns Leaf's
// own Marker.
TEST_F(NodeTest, GetComponentFamily) {
    Node* root = scene.CreateNode("Root");
    Node* mid = root->CreateChild("Mid");
    Node* leaf = mid->CreateChild("Leaf");
    Marker* onRoot = root->AddComponent<Marker>();
    Marker* onLeaf = leaf->AddComponent<Marker>();
    Marker* onLeaf2 = leaf->AddComponent<Marker>();
    Probe* probe = AddProbe(mid);
    EXPECT_EQ(leaf->GetComponent<Marker>(), onLeaf);
    EXPECT_EQ(leaf->GetComponents<Marker>(), (std::vector<Marker*>{onLeaf, onLeaf2}));
    EXPECT_EQ(leaf->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), probe);
    EXPECT_EQ(mid->GetComponentInChildren<Marker>(), onLeaf);
    EXPECT_EQ(leaf->GetComponentInParent<Probe>(), probe);
    EXPECT_EQ(mid->GetComponentInParent<Marker>(), onRoot);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 3u);

    // Switching off Mid makes Leaf inactive in the hierarchy as well, so from here on the default
    // searches see only Root's Marker.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), probe);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), onRoot);  // skips the inactive ones
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(true), onLeaf);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(onLeaf->Name(), "Leaf");
    EXPECT_EQ(&probe->GetEngine(), &engine);
}

class ChildWatcher : public Script {
public:
    int childChanges = 0;
    int parentChanges = 0;

protected:
    void OnTransformChildrenChanged() override { ++childChanges; }
    void OnTransformParentChanged() override { ++parentChanges; }
};

// Counts the notices that a node's attached extension gets, next to the hooks that scripts
// receive.
class RectProbe : public NodeExtension {
public:
    int parent = 0, children = 0, local = 0;
    void OnParentChanged(Node&) override { ++parent; }
    void OnChildrenChanged(Node&) override { ++children; }
    void OnLocalTransformChanged(Node&) override { ++local; }
};

TEST_F(NodeTest, HierarchyChangesAreReported) {
    Node* a = scene.CreateNode("A");
    Node* b = scene.CreateNode("B");
    auto* wa = a->AddComponent<ChildWatcher>();
    auto* wb = b->AddComponent<ChildWatcher>();
    Node* c = a->CreateChild("C");
    auto* wc = c->AddComponent<ChildWatcher>();
    auto rect = std::make_unique<RectProbe>();
    // SetUiRect takes over ownership, so this raw pointer is kept for reading the counters. It
    // must not be used once C is destroyed.
    RectProbe* r = rect.get();
    c->SetUiRect(std::move(rect));
    EXPECT_EQ(wa->childChanges, 1);
    // A single move tells each party once: the old parent, the new parent, the moved node's script
    // and its extension.
    c->SetParent(b);
    EXPECT_EQ(wa->childChanges, 2);
    EXPECT_EQ(wb->childChanges, 1);
    EXPECT_EQ(wc->parentChanges, 1);
    EXPECT_EQ(r->parent, 1);
    c->SetLocalPosition({1, 0, 0});
    // The counter runs from the moment of attaching, so a value of 1 also shows that the move to B
    // reported no local change.
    EXPECT_EQ(r->local, 1);
    DestroyImmediate(c);
    EXPECT_EQ(wb->childChanges, 2);
}

// [SECTION] Scene changes

TEST_F(NodeTest, LoadReplacesEverythingButSurvivors) {
    Node* keeper = scene.CreateNode("AsyncTaskScheduler");
    scene.DontDestroyOnLoad(*keeper);
    Node* old = scene.CreateNode("OldMain");
    AddProbe(old);
    Take();
    // A Ref turns false when its node is destroyed, which makes it possible to test for that; a
    // raw pointer would be left dangling.
    Ref<Node> oldRef = old;
    std::vector<std::string> loaded;
    scene.OnLoaded().Add([&](const std::string& name) { loaded.push_back(name); });
    // Outside a frame Load does its work before it returns: old nodes get OnDisable and OnDestroy,
    // the callback fills the new scene, and OnLoaded passes on the scene's name.
    scene.Load("Game", [](Scene& s) { s.CreateNode("Main"); });
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(Take(), (Events{"OldMain:OnDisable", "OldMain:OnDestroy"}));
    EXPECT_EQ(scene.Find("AsyncTaskScheduler"), keeper);
    EXPECT_NE(scene.Find("Main"), nullptr);
    EXPECT_EQ(scene.Name(), "Game");
    EXPECT_EQ(loaded, (std::vector<std::string>{"Game"}));
}

// The load is requested from a script that it will destroy. Waiting until the end of the frame
// keeps that script and its node alive through the rest of Update and LateUpdate; by the time
// Frame() returns, the swap is done.
TEST_F(NodeTest, LoadDuringAFrameWaitsForItsEnd) {
    Probe* p = AddProbe(scene.CreateNode("Old"));
    bool oldSeenInLateUpdate = false;
    p->onUpdate = [&](Probe&) { scene.Load("Next", [](Scene& s) { s.CreateNode("New"); }); };
    p->onLateUpdate = [&](Probe&) { oldSeenInLateUpdate = scene.Find("Old") != nullptr; };
    Frame();
    EXPECT_TRUE(oldSeenInLateUpdate);
    EXPECT_EQ(scene.Find("Old"), nullptr);
    EXPECT_NE(scene.Find("New"), nullptr);
}

TEST_F(NodeTest, DontDestroyOnLoadWantsARoot) {
    Log::Capture capture;
    Node* child = scene.CreateNode("Root")->CreateChild("Child");
    // A child is refused with a log message, so it stays unmarked.
    scene.DontDestroyOnLoad(*child);
    EXPECT_FALSE(scene.SurvivesLoad(*child));
    EXPECT_TRUE(capture.Contains("only works for root nodes"));
}

}  // namespace
}  // namespace kubrin::test

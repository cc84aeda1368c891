/*
 * Keeps the scene tree consistent: who owns whom and in which order, which nodes are active, and
 * where they stand in the world. A node is owned through one list, its parent's children or the
 * scene's roots, and a move or reorder first checks that nobody is walking that list. World
 * transforms are computed on demand: a setter writes local values and marks the subtree stale, and
 * the next world read recomputes whatever is stale from the ancestors down. Structural and
 * activation changes are finished before Lifecycle is told about them.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/runtime/Log.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Script.h"

namespace kubrin {

namespace {
constexpr const char* kLabel = "Node";
}

Node::Node(Scene& scene, std::string name) : Object(ObjectKind::Node), mName(std::move(name)), mScene(&scene) {}

Node::~Node() = default;

// [SECTION] Identity

void Node::SetLayer(int layer) {
    // Both 0 and 31 are accepted; anything outside leaves the previous layer in place.
    if (layer < 0 || layer > 31) {
        Log::Error(kLabel, "layer " + std::to_string(layer) + " of '" + mName + "' is outside 0..31");
        return;
    }
    mLayer = layer;
}

// Climbs from the node to its root, putting each name in front: "/Button", then "/Canvas/Button",
// then "/Main/Canvas/Button".
std::string Node::Path() const {
    std::string path;
    for (const Node* n = this; n; n = n->mParent) path.insert(0, "/" + n->mName);
    return path;
}

// [SECTION] Activation

void Node::SetActive(bool active) {
    // Repeating the current value stops here, so Lifecycle hears only of real changes to the
    // node's own flag.
    if (mActiveSelf == active) return;
    mActiveSelf = active;
    Lifecycle::ActiveChanged(*this);
}

// Each child reads its parent's stored result, so a node has to be settled before the recursion
// reaches its children. A child whose own flag is true still becomes inactive under an inactive
// parent, and a destroyed node makes its whole subtree inactive.
void Node::UpdateActiveInHierarchy() {
    const bool parentActive = mParent ? mParent->mActiveInHierarchy : true;
    mActiveInHierarchy = mActiveSelf && parentActive && !IsDestroyed();
    for (auto& child : mChildren) child->UpdateActiveInHierarchy();
}

// [SECTION] Hierarchy

Node& Node::Root() {
    Node* n = this;
    while (n->mParent) n = n->mParent;
    return *n;
}

Node::NodeList& Node::SiblingList() const {
    return mParent ? mParent->mChildren : mScene->mRoots;
}

// Has to choose between parent and scene exactly as SiblingList() does, or the guard would count
// walks of a different list.
int& Node::SiblingWalks() const {
    return mParent ? mParent->mChildWalks : mScene->mRootWalks;
}

// Protects walks that go by index: erasing an entry would shift the later ones, and the walk would
// skip one. `what` is a verb put into the error text, such as "move".
bool Node::CheckListChange(const char* what) const {
    if (SiblingWalks() == 0) return true;
    Log::Error(kLabel, std::string("cannot ") + what + " '" + mName +
                           "' while its parent's children are being walked; destroy at the end of the frame "
                           "instead (Destroy), or make the change after the walk");
    return false;
}

// All refusals come before the first change, so a false result leaves the tree as it was. Only the
// list being left is checked for walks; appending to the new one is allowed, because child walks
// test their index against the live size.
bool Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == mParent) return true;
    if (IsDestroyed()) {
        Log::Error(kLabel, "cannot move '" + mName + "': it is being destroyed");
        return false;
    }
    if (parent && parent->IsDestroyed()) {
        Log::Error(kLabel, "cannot move '" + mName + "' under '" + parent->mName + "': it is being destroyed");
        return false;
    }
    // Without this test a node could become its own ancestor, and loops that follow mParent, such
    // as Root() and Path(), would not end. IsChildOf() is true for the node itself, so
    // SetParent(this) is caught too.
    if (parent && parent->IsChildOf(*this)) {
        Log::Error(kLabel, "cannot move '" + mName + "' under '" + parent->mName + "', which is inside it");
        return false;
    }
    if (parent && parent->mScene != mScene) {
        Log::Error(kLabel, "cannot move '" + mName + "' into another scene");
        return false;
    }
    if (!CheckListChange("move")) return false;

    // Captured while the old parent is still linked, since the world values derive from it.
    const WorldPose pose = worldPositionStays ? CaptureWorldPose() : WorldPose{};
    NodeList& from = SiblingList();
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    // Holds ownership while the node is in neither list; erasing the entry without this move would
    // delete the node.
    std::unique_ptr<Node> self = std::move(*it);
    from.erase(it);
    Node* oldParent = mParent;
    mParent = parent;
    // mParent has already changed, so SiblingList() now means the destination list.
    // RestoreWorldPose() below relies on the new parent in the same way.
    SiblingList().push_back(std::move(self));
    if (worldPositionStays) RestoreWorldPose(pose);
    MarkTransformChanged();
    Lifecycle::ParentChanged(*this, oldParent);
    return true;
}

Node* Node::CreateChild(std::string name) {
    return mScene->CreateNode(std::move(name), this);
}

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return mChildren[static_cast<std::size_t>(index)].get();
}

bool Node::IsChildOf(const Node& ancestor) const {
    for (const Node* n = this; n; n = n->mParent) {
        if (n == &ancestor) return true;
    }
    return false;
}

int Node::SiblingIndex() const {
    const NodeList& list = SiblingList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

// `to` is the final position, counted after the node is taken out. Moving A to 2 in A B C D erases
// it, giving B C D, then inserts at 2, giving B C A D.
bool Node::SetSiblingIndex(int index) {
    NodeList& list = SiblingList();
    const int from = SiblingIndex();
    const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return true;
    if (IsDestroyed()) return false;
    if (!CheckListChange("reorder")) return false;
    std::unique_ptr<Node> self = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(self));
    if (mParent) Lifecycle::ChildrenChanged(*mParent);
    return true;
}

bool Node::SetAsLastSibling() {
    return SetSiblingIndex(static_cast<int>(SiblingList().size()) - 1);
}

Node* Node::FindChild(std::string_view name) const {
    for (const auto& child : mChildren) {
        if (child->mName == name) return child.get();
    }
    return nullptr;
}

// Walks one path part per round: "a/b" looks for child "a", then for "b" among its children. A
// missing part makes n null and ends the loop. Empty parts are looked up as empty names, so a
// result of Path(), which starts with a slash, does not fit here.
Node* Node::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Node* n = this;
    std::size_t start = 0;
    while (n && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        n = n->FindChild(part);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Node*>(n);
}

// A match deep inside the first child wins over a second child that itself has the name.
Node* Node::FindDescendant(std::string_view name) const {
    for (const auto& child : mChildren) {
        if (child->mName == name) return child.get();
        if (Node* found = child->FindDescendant(name)) return found;
    }
    return nullptr;
}

// The range counts as a walk until it is destroyed, which in a range-for is after the last round,
// also when the loop is left early.
Node::ChildRange Node::Children() {
    return ChildRange(*this);
}

// [SECTION] Components

Component* Node::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    if (component->mNode) {
        Log::Error(kLabel, "a component can be attached to one node only");
        return nullptr;
    }
    Component* raw = component.get();
    // The component is attached and owned before Lifecycle hears of it, so code run from there can
    // already reach its node and find it in the list.
    raw->mNode = this;
    mComponents.push_back(std::move(component));
    Lifecycle::ComponentAdded(*raw);
    return raw;
}

Component* Node::GetComponentAt(int index) const {
    if (index < 0 || index >= ComponentCount()) return nullptr;
    return mComponents[static_cast<std::size_t>(index)].get();
}

Node::ComponentRange Node::Components() {
    return ComponentRange(*this);
}

// [SECTION] Transform

void Node::MarkTransformChanged() {
    // Relies on the rule that a stale node has only stale descendants. UpdateWorld() keeps it by
    // refreshing the parent before the node, so a fresh node cannot sit below a stale one.
    if (mWorldDirty) return;  // its subtree is stale already
    mWorldDirty = true;
    mInverseDirty = true;
    for (auto& child : mChildren) child->MarkTransformChanged();
}

void Node::UpdateWorld() const {
    if (!mWorldDirty) return;
    const Matrix4x4 local = Matrix4x4::TRS(mLocalPosition, mLocalRotation, mLocalScale);
    if (mParent) {
        mParent->UpdateWorld();
        mLocalToWorld = mParent->mLocalToWorld * local;
        // Rotation is composed separately from the matrix, so scale does not get into it.
        mWorldRotation = mParent->mWorldRotation * mLocalRotation;
    } else {
        mLocalToWorld = local;
        mWorldRotation = mLocalRotation;
    }
    mWorldDirty = false;
}

void Node::SetLocalPosition(const Vector3& position) {
    mLocalPosition = position;
    MarkTransformChanged();
    if (mUiRect) mUiRect->OnLocalTransformChanged(*this);
}

void Node::SetLocalRotation(const Quaternion& rotation) {
    mLocalRotation = rotation;
    MarkTransformChanged();
    if (mUiRect) mUiRect->OnLocalTransformChanged(*this);
}

void Node::SetLocalScale(const Vector3& scale) {
    mLocalScale = scale;
    MarkTransformChanged();
    if (mUiRect) mUiRect->OnLocalTransformChanged(*this);
}

// Marks the subtree and notifies the rectangle once, where two separate setters would do so twice.
void Node::SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    mLocalPosition = position;
    mLocalRotation = rotation;
    MarkTransformChanged();
    if (mUiRect) mUiRect->OnLocalTransformChanged(*this);
}

const Matrix4x4& Node::LocalToWorldMatrix() const {
    UpdateWorld();
    return mLocalToWorld;
}

const Matrix4x4& Node::WorldToLocalMatrix() const {
    UpdateWorld();
    // The inverse has its own flag, so it is computed only when asked for, and at most once per
    // change.
    if (mInverseDirty) {
        mWorldToLocal = mLocalToWorld.Inverse();
        mInverseDirty = false;
    }
    return mWorldToLocal;
}

Vector3 Node::Position() const {
    return LocalToWorldMatrix().MultiplyPoint3x4(Vector3::Zero());
}

// Converts into the parent's space: under an unrotated, unscaled parent at (10, 0, 0), world (12,
// 0, 0) becomes local (2, 0, 0).
void Node::SetPosition(const Vector3& position) {
    SetLocalPosition(mParent ? mParent->WorldToLocalMatrix().MultiplyPoint3x4(position) : position);
}

Quaternion Node::Rotation() const {
    UpdateWorld();
    return mWorldRotation;
}

// World rotation is parent * local, so the local one is the parent's inverse * world.
void Node::SetRotation(const Quaternion& rotation) {
    SetLocalRotation(mParent ? Quaternion::Inverse(mParent->Rotation()) * rotation : rotation);
}

Vector3 Node::TransformPoint(const Vector3& point) const {
    return LocalToWorldMatrix().MultiplyPoint3x4(point);
}

Vector3 Node::InverseTransformPoint(const Vector3& point) const {
    return WorldToLocalMatrix().MultiplyPoint3x4(point);
}

Vector3 Node::TransformDirection(const Vector3& direction) const {
    return Rotation() * direction;
}

Vector3 Node::TransformVector(const Vector3& vector) const {
    return LocalToWorldMatrix().MultiplyVector(vector);
}

Vector3 Node::InverseTransformVector(const Vector3& vector) const {
    return WorldToLocalMatrix().MultiplyVector(vector);
}

// The offset is turned but not scaled: on a node with scale 2, (0, 0, 1) still moves it one world
// unit.
void Node::Translate(const Vector3& offset, Space relativeTo) {
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(offset) : offset));
}

void Node::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion turn = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the node's own axes, on the left about the world's.
    if (relativeTo == Space::Self) {
        SetLocalRotation(mLocalRotation * turn);
    } else {
        SetRotation(turn * Rotation());
    }
}

void Node::LookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 forward = target - Position();
    // With the target at the node's own position there is no direction to face, so the rotation
    // stays.
    if (forward.SqrMagnitude() == 0.0f) return;
    SetRotation(Quaternion::LookRotation(forward, worldUp));
}

Node::WorldPose Node::CaptureWorldPose() const {
    return {Position(), Rotation(), LossyScale()};
}

// Writes the locals directly; SetParent() marks the subtree stale afterwards.
void Node::RestoreWorldPose(const WorldPose& pose) {
    if (!mParent) {
        mLocalPosition = pose.position;
        mLocalRotation = pose.rotation;
        mLocalScale = pose.scale;
    } else {
        mLocalPosition = mParent->WorldToLocalMatrix().MultiplyPoint3x4(pose.position);
        mLocalRotation = Quaternion::Inverse(mParent->Rotation()) * pose.rotation;
        const Vector3 parentScale = mParent->LossyScale();
        // World scale 6 under parent scale 2 gives local 3. A parent scale of 0 cannot be divided
        // out, so that axis keeps its old local value.
        auto divide = [](float world, float parent, float keep) { return parent != 0.0f ? world / parent : keep; };
        mLocalScale = {divide(pose.scale.x, parentScale.x, mLocalScale.x),
                       divide(pose.scale.y, parentScale.y, mLocalScale.y),
                       divide(pose.scale.z, parentScale.z, mLocalScale.z)};
    }
}

// [SECTION] Messages

bool Node::SendMessage(std::string_view name, std::string_view text, SendMessageOptions options) {
    bool received = false;
    // By index: a handler may add components.
    for (std::size_t i = 0; i < mComponents.size(); ++i) {
        Component* c = mComponents[i].get();
        if (c->IsDestroyed()) continue;
        // Deliver() stands on the left of || so that it runs for later scripts too, even after one
        // has received the message.
        if (Script* s = c->AsScript()) received = Lifecycle::Deliver(*s, name, text) || received;
    }
    if (!received && options == SendMessageOptions::RequireReceiver) {
        Log::Warning(kLabel, "SendMessage " + std::string(name) + " has no receiver on '" + mName + "'");
    }
    return received;
}

}  // namespace kubrin

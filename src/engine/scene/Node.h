#pragma once
// Node: one object of the scene tree. It carries a name, tag and layer, an
// active flag, a parent and ordered children, a transform and components.
// Nodes are created by Scene::CreateNode or Node::CreateChild and owned by
// their parent (roots by the scene).
//
// [SECTION] Identity       Name Tag Layer Path
// [SECTION] Activation     ActiveSelf ActiveInHierarchy SetActive
// [SECTION] Hierarchy      Parent SetParent CreateChild Children SiblingIndex Find...
// [SECTION] Components     AddComponent GetComponent(s) GetComponentInChildren/InParent
// [SECTION] Messages       SendMessage
// [SECTION] Transform      local/world position, rotation, scale, matrices
// [SECTION] UI rectangle   an optional slot the UI toolkit fills
//
// Walk guard: while the engine (or a Children() loop) walks a child list,
// removing or reordering its entries is refused with an error; destroy at the
// end of the frame instead. Adding is allowed. DestroyImmediate is likewise
// refused for a node while its components are walked (Components() loops) or
// their code runs (hooks, routines, delayed calls, messages), and for its
// ancestors and components.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace kubrin {

class Scene;

// Optional data another part of the engine keeps on a node (the UI toolkit's
// rectangle). The node owns it and tells it about changes around it.
class NodeExtension {
public:
    virtual ~NodeExtension() = default;
    virtual void OnParentChanged(Node& node) {}
    virtual void OnChildrenChanged(Node& node) {}
    virtual void OnLocalTransformChanged(Node& node) {}
};

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };
enum class Space { Self, World };

class Node final : public Object {
public:
    ~Node() override;

    // [SECTION] Identity
    const std::string& Name() const override { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    const std::string& Tag() const { return mTag; }                 // "Untagged" by default
    void SetTag(std::string tag) { mTag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return mTag == tag; }
    int Layer() const { return mLayer; }                            // 0..31
    void SetLayer(int layer);
    Scene& GetScene() const { return *mScene; }
    std::string Path() const;                                       // "/Main/Canvas/Button"

    // [SECTION] Activation
    bool ActiveSelf() const { return mActiveSelf; }
    bool ActiveInHierarchy() const { return mActiveInHierarchy; }   // self and every ancestor active
    void SetActive(bool active);                                    // hooks of the affected subtree run at once

    // [SECTION] Hierarchy
    Node* Parent() const { return mParent; }
    Node& Root();                                                   // topmost ancestor (or this)
    // Moves the node under `parent` (null: a scene root), as the last child.
    // worldPositionStays keeps the world position, rotation and scale.
    // Refused (false, with an error) for a parent inside the node's own subtree.
    bool SetParent(Node* parent, bool worldPositionStays = true);
    Node* CreateChild(std::string name);
    int ChildCount() const { return static_cast<int>(mChildren.size()); }
    Node* GetChild(int index) const;                                // null when out of range
    bool IsChildOf(const Node& ancestor) const;                     // true for the node itself too
    int SiblingIndex() const;
    bool SetSiblingIndex(int index);                                // clamped into range
    bool SetAsFirstSibling() { return SetSiblingIndex(0); }
    bool SetAsLastSibling();
    Node* Find(std::string_view path) const;                        // relative path "a/b", inactive too
    Node* FindChild(std::string_view name) const;                   // direct child by name
    Node* FindDescendant(std::string_view name) const;              // depth-first, pre-order, self excluded

    class ChildRange;
    ChildRange Children();                                          // `for (Node* c : node.Children())`, guarded

    // [SECTION] Components
    template <class T, class... Args>
    T* AddComponent(Args&&... args);                                // Awake/OnEnable at once when active
    Component* AddComponent(std::unique_ptr<Component> component);  // for loaders that build by type name
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;  // self first
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;    // self first
    int ComponentCount() const { return static_cast<int>(mComponents.size()); }
    Component* GetComponentAt(int index) const;

    class ComponentRange;
    ComponentRange Components();                                    // guarded like Children()

    // [SECTION] Messages
    // Calls the handler registered under `name` on every script of this node
    // (Script::RegisterMessage), enabled or not, active or not, so a message
    // is never lost to a state change. Returns whether one received it;
    // without a receiver a warning is logged unless told otherwise.
    bool SendMessage(std::string_view name, std::string_view text = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);

    // [SECTION] Transform
    // Local values are relative to the parent; world values are derived and
    // cached, recomputed after any change above them.
    const Vector3& LocalPosition() const { return mLocalPosition; }
    void SetLocalPosition(const Vector3& position);
    const Quaternion& LocalRotation() const { return mLocalRotation; }
    void SetLocalRotation(const Quaternion& rotation);
    const Vector3& LocalScale() const { return mLocalScale; }
    void SetLocalScale(const Vector3& scale);
    Vector3 LocalEulerAngles() const { return mLocalRotation.EulerAngles(); }  // degrees, each in [0, 360)
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    void SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    Vector3 Position() const;                                       // world
    void SetPosition(const Vector3& position);
    Quaternion Rotation() const;                                    // world
    void SetRotation(const Quaternion& rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    Vector3 LossyScale() const { return LocalToWorldMatrix().LossyScale(); }  // world scale, exact without skew
    const Matrix4x4& LocalToWorldMatrix() const;
    const Matrix4x4& WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& point) const;             // local point -> world
    Vector3 InverseTransformPoint(const Vector3& point) const;      // world point -> local
    Vector3 TransformDirection(const Vector3& direction) const;     // rotation only
    Vector3 TransformVector(const Vector3& vector) const;           // rotation and scale
    Vector3 InverseTransformVector(const Vector3& vector) const;
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void Translate(const Vector3& offset, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::Up());

    // [SECTION] UI rectangle
    NodeExtension* UiRect() const { return mUiRect.get(); }
    void SetUiRect(std::unique_ptr<NodeExtension> rect) { mUiRect = std::move(rect); }

    class ChildRange {
    public:
        explicit ChildRange(Node& node) : mNode(node) { ++mNode.mChildWalks; }
        ~ChildRange() { --mNode.mChildWalks; }
        ChildRange(const ChildRange&) = delete;
        ChildRange& operator=(const ChildRange&) = delete;
        struct Iterator {
            const Node* node;
            std::size_t index;
            Node* operator*() const { return node->mChildren[index].get(); }
            Iterator& operator++() { ++index; return *this; }
            // Checked against the live size, so children added in the loop are visited too.
            bool operator!=(const Iterator&) const { return index < node->mChildren.size(); }
        };
        Iterator begin() const { return {&mNode, 0}; }
        Iterator end() const { return {&mNode, 0}; }

    private:
        Node& mNode;
    };

    class ComponentRange {
    public:
        explicit ComponentRange(Node& node) : mNode(node) { ++mNode.mBusy; }
        ~ComponentRange() { --mNode.mBusy; }
        ComponentRange(const ComponentRange&) = delete;
        ComponentRange& operator=(const ComponentRange&) = delete;
        struct Iterator {
            const Node* node;
            std::size_t index;
            Component* operator*() const { return node->mComponents[index].get(); }
            Iterator& operator++() { ++index; return *this; }
            bool operator!=(const Iterator&) const { return index < node->mComponents.size(); }
        };
        Iterator begin() const { return {&mNode, 0}; }
        Iterator end() const { return {&mNode, 0}; }

    private:
        Node& mNode;
    };

private:
    friend class Scene;
    friend class Lifecycle;

    Node(Scene& scene, std::string name);

    using NodeList = std::vector<std::unique_ptr<Node>>;
    NodeList& SiblingList() const;   // the parent's children or the scene's roots
    int& SiblingWalks() const;       // the walk guard of that list
    bool CheckListChange(const char* what) const;  // false (and an error) while the sibling list is walked
    void UpdateActiveInHierarchy();  // this subtree, from the parent's state; no hooks

    struct WorldPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    WorldPose CaptureWorldPose() const;
    void RestoreWorldPose(const WorldPose& pose);   // sets the locals for the current parent
    void MarkTransformChanged();                    // this subtree's world values are stale
    void UpdateWorld() const;

    template <class T>
    static void CollectInChildren(const Node& node, bool includeInactive, std::vector<T*>& out);

    // Identity
    std::string mName;
    std::string mTag = "Untagged";
    int mLayer = 0;
    Scene* mScene;
    // Activation
    bool mActiveSelf = true;
    bool mActiveInHierarchy = false;  // kept by UpdateActiveInHierarchy
    bool mDontDestroyOnLoad = false;
    // Hierarchy
    Node* mParent = nullptr;
    NodeList mChildren;
    int mChildWalks = 0;              // walk guard of mChildren: no removal or reordering
    // Components
    std::vector<std::unique_ptr<Component>> mComponents;
    int mBusy = 0;                    // components walked or their code running: no DestroyImmediate
    // Transform
    Vector3 mLocalPosition = Vector3::Zero();
    Quaternion mLocalRotation = Quaternion::Identity();
    Vector3 mLocalScale = Vector3::One();
    mutable Matrix4x4 mLocalToWorld = Matrix4x4::Identity();
    mutable Matrix4x4 mWorldToLocal = Matrix4x4::Identity();
    mutable Quaternion mWorldRotation = Quaternion::Identity();
    mutable bool mWorldDirty = true;    // when set, set on every descendant too
    mutable bool mInverseDirty = true;
    // UI rectangle
    std::unique_ptr<NodeExtension> mUiRect;
};

// [SECTION] Template definitions

template <class T, class... Args>
T* Node::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive from Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AddComponent(std::unique_ptr<Component>(std::move(component)));
    return raw;
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& c : mComponents) {
        if (c->IsDestroyed()) continue;
        if (T* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : mComponents) {
        if (c->IsDestroyed()) continue;
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !mActiveInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : mChildren) {
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
void Node::CollectInChildren(const Node& node, bool includeInactive, std::vector<T*>& out) {
    if (!includeInactive && !node.mActiveInHierarchy) return;
    for (T* t : node.GetComponents<T>()) out.push_back(t);
    for (const auto& child : node.mChildren) CollectInChildren(*child, includeInactive, out);
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(*this, includeInactive, out);
    return out;
}

template <class T>
T* Node::GetComponentInParent(bool includeInactive) const {
    for (const Node* n = this; n; n = n->mParent) {
        if (!includeInactive && !n->mActiveInHierarchy) continue;
        if (T* t = n->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return mNode->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return mNode->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return mNode->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return mNode->GetComponentInParent<T>(includeInactive);
}

}  // namespace kubrin

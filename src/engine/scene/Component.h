#pragma once
// Components: the parts attached to a node.
//
//   Component     attached to exactly one node; lifecycle hooks Awake / OnEnable / OnDisable / OnDestroy
//   Behaviour     a component that can be switched off (Enabled / SetEnabled)
//
// Scripts (per-frame hooks, routines, delayed calls, messages) are in Script.h.
// A component is created by Node::AddComponent<T>(args...) and owned by its
// node. Its constructor runs before it is attached: use Awake for anything
// that needs the node. The hooks are only ever called from Lifecycle.cpp,
// where their order is written down.
//
// Component's template helpers (GetComponent<T> ...) are defined in Node.h.
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Object.h"

namespace kubrin {

class Behaviour;
class Clock;
class Engine;
class Node;
class Scene;
class Script;

class Component : public Object {
public:
    ~Component() override;

    Node& GetNode() const { return *mNode; }                       // never null once attached
    const std::string& Name() const override;                      // the node's name
    const std::string& Tag() const;                                // the node's tag
    bool CompareTag(std::string_view tag) const;
    Scene& GetScene() const;
    Engine& GetEngine() const;
    const Clock& Time() const;                                     // the engine's frame clock

    template <class T> T* GetComponent() const;                    // on the same node
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    // True when the hooks see this component as live: awake, its node active
    // in the hierarchy and (for a behaviour) enabled.
    bool IsActiveAndEnabled() const { return mEnabledNotified; }
    bool IsAwake() const { return mAwoken; }

protected:
    Component();

    // [SECTION] Lifecycle hooks (called only by Lifecycle)
    virtual void Awake() {}                       // once, when the node is first active in the hierarchy
    virtual void OnEnable() {}                    // becomes active and enabled
    virtual void OnDisable() {}                   // stops being active and enabled (also before OnDestroy)
    virtual void OnDestroy() {}                   // once, before deletion; only after Awake ran
    virtual void OnTransformParentChanged() {}    // the node (or an ancestor) got a new parent
    virtual void OnTransformChildrenChanged() {}  // a child was added to, removed from or moved in the node

private:
    friend class Lifecycle;
    friend class Node;
    friend class Behaviour;

    virtual bool EnabledSelf() const { return true; }
    virtual Script* AsScript() { return nullptr; }

    // Attachment
    Node* mNode = nullptr;
    // Lifecycle state (see Lifecycle.cpp)
    bool mAwoken = false;           // Awake has run
    bool mEnabledNotified = false;  // OnEnable ran without a matching OnDisable yet
};

class Behaviour : public Component {
public:
    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);  // OnEnable / OnDisable follow at once when the node is active

private:
    bool EnabledSelf() const override { return mEnabled; }

    bool mEnabled = true;
};

}  // namespace kubrin

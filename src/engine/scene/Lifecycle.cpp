// The lifecycle of components and scripts, in one place. Nothing else calls
// their hooks.
//
// [SECTION] Hook calls      every hook goes through Call: errors are logged, the node is busy meanwhile
// [SECTION] Awake/enable    Refresh: a component's state follows its node (Awake once, OnEnable/OnDisable in pairs)
// [SECTION] Activation      parent first, components in order, children in order
// [SECTION] Hierarchy       parent and children change notifications
// [SECTION] Frame hooks     Start (queued, once), Update, LateUpdate in update order
// [SECTION] Destruction     OnDisable for the whole subtree first, then OnDestroy in reverse:
//                           children last first (each before its parent), components last first
//
// State, not events, drives the hooks: Refresh compares what a component has
// been told (mAwoken, mEnabledNotified) with what holds now, so a hook that
// changes the tree while a walk is under way cannot cause a hook to run twice
// or be skipped.
#include "engine/scene/Lifecycle.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Timers.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Script.h"

namespace kubrin {

namespace {

// Moves the owning pointer of `object` out of `list` (which must hold it).
template <class List, class T>
auto TakeOwned(List& list, T& object) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
    auto owned = std::move(*it);
    list.erase(it);
    return owned;
}

// [SECTION] Hook calls

template <class F>
void Call(Component& component, const char* hook, F&& body) {
    Lifecycle::Busy busy(&component);
    try {
        body();
    } catch (const std::exception& e) {
        Log::Error(component.Name(), std::string(e.what()) + " (in " + hook + ")");
    } catch (...) {
        Log::Error(component.Name(), std::string("unknown exception (in ") + hook + ")");
    }
}

}  // namespace

Lifecycle::Busy::Busy(Component* component) : mNode(component ? &component->GetNode() : nullptr) {
    if (mNode) ++mNode->mBusy;
}

Lifecycle::Busy::~Busy() {
    if (mNode) --mNode->mBusy;
}

// [SECTION] Awake/enable

void Lifecycle::ComponentAdded(Component& component) {
    Refresh(component);
}

void Lifecycle::EnabledChanged(Behaviour& behaviour) {
    Refresh(behaviour);
}

void Lifecycle::Refresh(Component& c) {
    Node& node = *c.mNode;
    if (!c.mAwoken && node.mActiveInHierarchy && !c.IsDestroyed()) {
        c.mAwoken = true;
        Call(c, "Awake", [&] { c.Awake(); });
    }
    // Awake may have changed anything: read the state again.
    const bool live = c.mAwoken && node.mActiveInHierarchy && c.EnabledSelf() && !c.IsDestroyed();
    if (live && !c.mEnabledNotified) {
        c.mEnabledNotified = true;
        if (Script* s = c.AsScript()) {
            Scene& scene = node.GetScene();
            if (!s->mStarted && !s->mStartQueued) {
                s->mStartQueued = true;
                scene.mStartQueue.emplace_back(s);
            } else if (s->mStarted && !s->mInUpdateList) {
                s->mInUpdateList = true;
                scene.mUpdateList.emplace_back(s);
            }
        }
        Call(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!live && c.mEnabledNotified) {
        c.mEnabledNotified = false;
        Call(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

// [SECTION] Activation

void Lifecycle::ActiveChanged(Node& node) {
    const bool before = node.mActiveInHierarchy;
    node.UpdateActiveInHierarchy();  // the whole subtree, before any hook runs
    if (node.mActiveInHierarchy == before) return;  // then nothing below changed either
    PropagateActive(node, !node.mActiveInHierarchy);
}

void Lifecycle::PropagateActive(Node& node, bool stopRoutines) {
    ++node.mBusy;
    for (std::size_t i = 0; i < node.mComponents.size(); ++i) {  // by index: hooks may add components
        Component& c = *node.mComponents[i];
        Refresh(c);
        // A node leaving the active hierarchy ends its scripts' routines,
        // enabled or not (as the engines do).
        if (stopRoutines && !node.mActiveInHierarchy) {
            if (Script* s = c.AsScript()) node.GetScene().GetEngine().GetRoutines().StopAll(s);
        }
    }
    --node.mBusy;
    ++node.mChildWalks;
    for (std::size_t i = 0; i < node.mChildren.size(); ++i) {
        Node& child = *node.mChildren[i];
        // An inactive child's subtree did not change.
        if (child.mActiveSelf) PropagateActive(child, stopRoutines);
    }
    --node.mChildWalks;
}

// [SECTION] Hierarchy

void Lifecycle::ParentChanged(Node& node, Node* oldParent) {
    const bool wasActive = node.mActiveInHierarchy;
    node.UpdateActiveInHierarchy();  // hooks below already see the new state
    Ref<Node> self(&node);
    if (oldParent && !oldParent->IsDestroyed()) ChildrenChanged(*oldParent);
    if (self && self->mParent) ChildrenChanged(*self->mParent);
    if (self) NotifyParentChanged(*self);
    // Activation hooks last, once the hierarchy is told.
    if (self && self->mActiveInHierarchy != wasActive) PropagateActive(*self, wasActive);
}

void Lifecycle::NotifyParentChanged(Node& node) {
    if (node.mUiRect) node.mUiRect->OnParentChanged(node);
    ++node.mBusy;
    for (std::size_t i = 0; i < node.mComponents.size(); ++i) {
        Component& c = *node.mComponents[i];
        if (c.mAwoken && !c.IsDestroyed()) {
            Call(c, "OnTransformParentChanged", [&] { c.OnTransformParentChanged(); });
        }
    }
    --node.mBusy;
    ++node.mChildWalks;
    for (std::size_t i = 0; i < node.mChildren.size(); ++i) NotifyParentChanged(*node.mChildren[i]);
    --node.mChildWalks;
}

void Lifecycle::ChildrenChanged(Node& node) {
    if (node.mUiRect) node.mUiRect->OnChildrenChanged(node);
    ++node.mBusy;
    for (std::size_t i = 0; i < node.mComponents.size(); ++i) {
        Component& c = *node.mComponents[i];
        if (c.mAwoken && !c.IsDestroyed()) Call(c, "OnTransformChildrenChanged", [&] { c.OnTransformChildrenChanged(); });
    }
    --node.mBusy;
}

// [SECTION] Frame hooks

void Lifecycle::RunStarts(Scene& scene) {
    // By index: a Start may enable others, whose Start then runs in this pass.
    for (std::size_t i = 0; i < scene.mStartQueue.size(); ++i) {
        Script* s = scene.mStartQueue[i].Get();
        if (!s) continue;
        s->mStartQueued = false;
        if (!s->mEnabledNotified || s->mStarted) continue;  // disabled meanwhile: queued again when enabled
        s->mStarted = true;
        if (!s->mInUpdateList) {
            s->mInUpdateList = true;
            scene.mUpdateList.emplace_back(s);
        }
        Call(*s, "Start", [&] { s->Start(); });
    }
    scene.mStartQueue.clear();
}

void Lifecycle::RunUpdates(Scene& scene) {
    ++scene.mUpdateWalks;
    const std::size_t count = scene.mUpdateList.size();  // scripts re-enabled meanwhile wait a frame
    for (std::size_t i = 0; i < count; ++i) {
        Script* s = scene.mUpdateList[i].Get();
        if (s && s->mEnabledNotified && s->mStarted) Call(*s, "Update", [&] { s->Update(); });
    }
    --scene.mUpdateWalks;
}

void Lifecycle::RunLateUpdates(Scene& scene) {
    ++scene.mUpdateWalks;
    const std::size_t count = scene.mUpdateList.size();
    for (std::size_t i = 0; i < count; ++i) {
        Script* s = scene.mUpdateList[i].Get();
        if (s && s->mEnabledNotified && s->mStarted) Call(*s, "LateUpdate", [&] { s->LateUpdate(); });
    }
    --scene.mUpdateWalks;
    // Drop the dead and the disabled; enabling puts a script back at the end.
    std::erase_if(scene.mUpdateList, [](const Ref<Script>& ref) {
        Script* s = ref.Get();
        if (s && s->mEnabledNotified) return false;
        if (s) s->mInUpdateList = false;
        return true;
    });
}

// [SECTION] Messages

bool Lifecycle::Deliver(Script& script, std::string_view name, std::string_view text) {
    if (!script.HasMessage(name)) return false;
    Call(script, "message handler", [&] { script.ReceiveMessage(name, text); });
    return true;
}

// [SECTION] Destruction

void Lifecycle::ScheduleDestroy(Object& object) {
    if (object.mDestroying || object.mDestroyScheduled) return;
    Scene* scene = nullptr;
    if (object.Kind() == ObjectKind::Node) {
        scene = &static_cast<Node&>(object).GetScene();
    } else {
        Component& c = static_cast<Component&>(object);
        if (!c.mNode) return;
        scene = &c.GetScene();
    }
    object.mDestroyScheduled = true;
    scene->mPendingDestroys.emplace_back(&object);
}

bool Lifecycle::DestroyNow(Object& object) {
    if (object.mDestroying) return true;  // already on its way
    if (object.Kind() == ObjectKind::Component) {
        Component& c = static_cast<Component&>(object);
        if (!c.mNode) return false;
        Node& node = *c.mNode;
        if (node.mBusy > 0) {
            Log::Error("Node", "cannot destroy a component of '" + node.Name() +
                                   "' now: that node's components are in use; destroy at the end of the frame "
                                   "instead (Destroy)");
            return false;
        }
        c.mDestroying = true;
        Teardown(c);
        std::unique_ptr<Component> owned = TakeOwned(node.mComponents, c);
        Release(c);
        return true;
    }

    Node& node = static_cast<Node&>(object);
    if (node.SiblingWalks() > 0 || SubtreeBusy(node)) {
        Log::Error("Node", "cannot destroy '" + node.Name() +
                               "' now: it or its parent's children are in use (a walk or its own scripts' code "
                               "is running); destroy at the end of the frame instead (Destroy)");
        return false;
    }
    // 1. The subtree leaves the active hierarchy: OnDisable, routines stopped.
    MarkDestroying(node);
    const bool wasActive = node.mActiveInHierarchy;
    node.UpdateActiveInHierarchy();
    if (wasActive) PropagateActive(node, true);
    // 2. OnDestroy in reverse, then deletion.
    Ref<Node> parent(node.mParent);
    Teardown(node);
    Node::NodeList& list = node.SiblingList();
    std::unique_ptr<Node> owned = TakeOwned(list, node);
    Release(node);
    owned.reset();
    if (parent && !parent->IsDestroyed()) ChildrenChanged(*parent);
    return true;
}

void Lifecycle::Teardown(Node& node) {
    // Children last first; each stays in the list while its own teardown runs.
    while (!node.mChildren.empty()) {
        Node& child = *node.mChildren.back();
        if (!child.mDestroying) MarkDestroying(child);  // added during the teardown
        Teardown(child);
        std::unique_ptr<Node> owned = TakeOwned(node.mChildren, child);
        Release(child);
    }
    while (!node.mComponents.empty()) {
        Component& c = *node.mComponents.back();
        c.mDestroying = true;
        Teardown(c);
        std::unique_ptr<Component> owned = TakeOwned(node.mComponents, c);
        Release(c);
    }
}

void Lifecycle::Teardown(Component& c) {
    Refresh(c);  // OnDisable, if it has not run yet (a component destroyed on its own)
    if (Script* s = c.AsScript()) Forget(*s);
    if (c.mAwoken) Call(c, "OnDestroy", [&] { c.OnDestroy(); });
    if (Script* s = c.AsScript()) Forget(*s);  // anything OnDestroy started
}

void Lifecycle::Forget(Script& script) {
    Engine& engine = script.GetEngine();
    engine.GetRoutines().StopAll(&script);
    engine.GetTimers().CancelOwned(script);
}

void Lifecycle::Release(Object& object) {
    object.Unlink();
}

void Lifecycle::FlushDestroys(Scene& scene) {
    // By index: OnDestroy may call Destroy again; those go in this pass too.
    for (std::size_t i = 0; i < scene.mPendingDestroys.size(); ++i) {
        Ref<Object> ref = scene.mPendingDestroys[i];
        if (Object* o = ref.Get()) {
            o->mDestroyScheduled = false;
            DestroyNow(*o);
        }
    }
    scene.mPendingDestroys.clear();
}

void Lifecycle::MarkDestroying(Node& node) {
    node.mDestroying = true;
    for (auto& c : node.mComponents) c->mDestroying = true;
    for (auto& child : node.mChildren) MarkDestroying(*child);
}

bool Lifecycle::SubtreeBusy(const Node& node) {
    if (node.mBusy > 0 || node.mChildWalks > 0) return true;
    for (const auto& child : node.mChildren) {
        if (SubtreeBusy(*child)) return true;
    }
    return false;
}

}  // namespace kubrin

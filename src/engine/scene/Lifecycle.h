#pragma once
// Internal to the engine: the only caller of the component and script hooks.
// Node, Scene, Script and Engine report what happened; Lifecycle decides which
// hooks run and in which order. The order is written out in Lifecycle.cpp.
#include <string_view>

namespace kubrin {

class Behaviour;
class Component;
class Node;
class Object;
class Scene;
class Script;

class Lifecycle {
public:
    // Events from nodes and components
    static void ComponentAdded(Component& component);
    static void EnabledChanged(Behaviour& behaviour);
    static void ActiveChanged(Node& node);           // after the node's active state may have changed
    static void ParentChanged(Node& node, Node* oldParent);
    static void ChildrenChanged(Node& node);

    // Destruction
    static void ScheduleDestroy(Object& object);
    static bool DestroyNow(Object& object);          // false when refused
    static void FlushDestroys(Scene& scene);         // the end of the frame

    // Frame hooks
    static void RunStarts(Scene& scene);
    static void RunUpdates(Scene& scene);
    static void RunLateUpdates(Scene& scene);

    // Messages
    static bool Deliver(Script& script, std::string_view name, std::string_view text);

    // Marks a component's node busy while its code runs (a hook, routine,
    // delayed call or message): the node, its ancestors and its components
    // then refuse DestroyImmediate.
    class Busy {
    public:
        explicit Busy(Component* component);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        Node* mNode;
    };

private:
    static void Refresh(Component& component);                 // awake / enabled state to match the node
    static void PropagateActive(Node& node, bool stopRoutines); // subtree, parent first
    static void Teardown(Node& node);                          // children last first, then components
    static void Teardown(Component& component);
    static void Forget(Script& script);                        // routines and delayed calls
    static void Release(Object& object);                       // handles read null; deletion follows
    static void NotifyParentChanged(Node& node);               // subtree, parent first
    static void MarkDestroying(Node& node);                    // subtree
    static bool SubtreeBusy(const Node& node);
};

}  // namespace kubrin

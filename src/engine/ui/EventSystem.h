#pragma once
// UI events: touches routed to the topmost UI element under them.
//
//   class Thing : public Behaviour, public IPointerClickHandler {
//       void OnPointerClick(PointerEventData& e) override { ... }
//   };
//
// Each frame EventSystem::Process (UiSystem calls it after input is sampled)
// turns this frame's touches into events:
//   touch began   raycast (topmost graphic by drawing order that is a raycast
//                 target and not under a canvas group that lets touches
//                 through), then pointer down to the first handler from the
//                 hit node up; the drag handler above the hit is remembered
//   touch moved   begin drag once it moved past the drag threshold, then drag
//                 (a press on another element than the dragged one is
//                 released without a click)
//   touch ended   pointer up to the pressed element; click when the touch is
//                 still over it and no drag began; end drag
//   cancelled     as ended, without the click
// The wheel's pinch fingers (Touch::wheelPinch) are skipped: they zoom the 3D
// view and never press or click, wherever they land.
// IsTouchOverUI answers for the 3D controls: whether the touch began over UI.
#include <map>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Object.h"

namespace kubrin {

class Graphic;
class Node;
struct Touch;

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;        // screen pixels
    Vector2 delta;           // since the previous frame
    Vector2 pressPosition;
    Ref<Node> pointerCurrentRaycast;   // the node of the topmost graphic under the pointer
    Ref<Node> pointerPressRaycast;     // the same, when the touch began
    Ref<Node> pointerPress;            // receives up and click
    Ref<Node> rawPointerPress;
    Ref<Node> pointerDrag;             // receives the drag events
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    float clickTime = 0;     // unscaled seconds of the last click
    int clickCount = 0;
    bool used = false;
    void Use() { used = true; }
};

class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class IInitializePotentialDragHandler { public: virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };

class EventSystem {
public:
    static EventSystem& Instance();   // reset with the other singletons

    // Handles this frame's touches (Input::Touches()).
    void Process();
    // The same for a given list (tests).
    void Process(const std::vector<Touch>& touches, float unscaledTime);

    // The topmost graphic under a screen point that takes touches; null when none.
    Graphic* RaycastTopmost(Vector2 screenPoint) const;
    std::vector<Graphic*> RaycastAll(Vector2 screenPoint) const;   // topmost first
    bool IsPointerOverUI(Vector2 screenPoint) const { return RaycastTopmost(screenPoint) != nullptr; }
    // For a tracked touch: whether it began over UI; otherwise a raycast now.
    bool IsTouchOverUI(int fingerId, Vector2 position) const;

    float pixelDragThreshold = 10.0f;

private:
    void Press(PointerEventData& e);
    void Move(PointerEventData& e);
    void Release(PointerEventData& e, bool cancelled);

    std::map<int, PointerEventData> mPointers;   // by finger id, while the touch lasts
};

// Delivery helpers: the handlers of type H on one node (active and enabled).
namespace ExecuteEvents {
template <class H, class F>
bool Execute(Node* node, F&& call);
// The first node from `start` up to the root that has an H; null when none.
template <class H>
Node* GetEventHandler(Node* start);
// Execute on the first node from `start` up that has an H; returns it.
template <class H, class F>
Node* ExecuteHierarchy(Node* start, F&& call);
}  // namespace ExecuteEvents

}  // namespace kubrin

#include "engine/scene/Node.h"

namespace kubrin::ExecuteEvents {

template <class H, class F>
bool Execute(Node* node, F&& call) {
    if (!node || node->IsDestroyed()) return false;
    bool any = false;
    // Collected first: a handler may add or remove components.
    std::vector<Ref<Component>> targets;
    for (int i = 0; i < node->ComponentCount(); ++i) {
        Component* c = node->GetComponentAt(i);
        if (c && !c->IsDestroyed() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c)) targets.emplace_back(c);
    }
    for (const Ref<Component>& t : targets) {
        if (!t) continue;
        call(*dynamic_cast<H*>(t.Get()));
        any = true;
    }
    return any;
}

template <class H>
Node* GetEventHandler(Node* start) {
    for (Node* n = start; n; n = n->Parent()) {
        for (int i = 0; i < n->ComponentCount(); ++i) {
            Component* c = n->GetComponentAt(i);
            if (c && !c->IsDestroyed() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c)) return n;
        }
    }
    return nullptr;
}

template <class H, class F>
Node* ExecuteHierarchy(Node* start, F&& call) {
    Node* target = GetEventHandler<H>(start);
    if (target) Execute<H>(target, call);
    return target;
}

}  // namespace kubrin::ExecuteEvents

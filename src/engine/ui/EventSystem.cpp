/*
 * Turns a frame's touches into pointer events on UI nodes. Process keeps one PointerEventData per
 * finger in mPointers, raycasts afresh under the touch, then hands the entry to Press, Move or
 * Release according to its phase. Press picks the nodes that receive the later events; Move and
 * Release only read or clear those picks, so a finger first seen in mid-touch has no targets and
 * triggers nothing.
 */
#include "engine/ui/EventSystem.h"

#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Singletons.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace kubrin {

EventSystem& EventSystem::Instance() {
    static std::unique_ptr<EventSystem> instance;
    return Singletons::GetOrCreate(instance);
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screenPoint) const {
    std::vector<Graphic*> hits;
    Engine* engine = Engine::Current();
    if (!engine) return hits;
    // The draw list runs from back to front, so walking it in reverse yields the topmost graphic
    // first, which RaycastTopmost relies on.
    const std::vector<UiSystem::DrawItem> items = UiSystem::Instance().CollectDrawList(engine->GetScene());
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->graphic->raycastTarget || !it->blocksRaycasts) continue;
        // A graphic cut away by a mask must not catch touches there. Points exactly on the clip
        // edge still count as inside.
        if (it->clipped && !(screenPoint.x >= it->clip.XMin() && screenPoint.x <= it->clip.XMax() &&
                             screenPoint.y >= it->clip.YMin() && screenPoint.y <= it->clip.YMax()))
            continue;
        if (it->graphic->Raycast(screenPoint)) hits.push_back(it->graphic);
    }
    return hits;
}

Graphic* EventSystem::RaycastTopmost(Vector2 screenPoint) const {
    const std::vector<Graphic*> hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsTouchOverUI(int fingerId, Vector2 position) const {
    // A tracked finger keeps the answer from its press: one that began on the 3D view stays off
    // the UI even while it slides across a button. Once Release has run and the entry is erased,
    // the current position decides.
    auto it = mPointers.find(fingerId);
    if (it != mPointers.end()) return static_cast<bool>(it->second.pointerPressRaycast);
    return IsPointerOverUI(position);
}

void EventSystem::Process() {
    const std::span<const Touch> touches = Input::Touches();
    Engine* engine = Engine::Current();
    Process(std::vector<Touch>(touches.begin(), touches.end()), engine ? engine->GetClock().UnscaledTime() : 0.0f);
}

void EventSystem::Process(const std::vector<Touch>& touches, float unscaledTime) {
    for (const Touch& t : touches) {
        if (t.wheelPinch) continue;   // the wheel zooms the 3D view; it presses nothing
        // Creates the entry on first sight. Press state persists between frames, while position,
        // delta, used and the current raycast are refreshed below before any handler sees them.
        PointerEventData& e = mPointers[t.fingerId];
        e.pointerId = t.fingerId;
        e.delta = t.phase == TouchPhase::Began ? Vector2{} : t.deltaPosition;
        e.position = t.position;
        e.used = false;
        Graphic* hit = RaycastTopmost(t.position);
        e.pointerCurrentRaycast = hit ? &hit->GetNode() : nullptr;
        switch (t.phase) {
        case TouchPhase::Began:
            Press(e);
            // Stamped at the press, after Press has chosen a target, and left alone when nothing
            // took the touch.
            if (e.pointerPress) e.clickTime = unscaledTime;
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            Move(e);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            Release(e, t.phase == TouchPhase::Canceled);
            // Must follow Release, since e refers into this map entry.
            mPointers.erase(t.fingerId);
            break;
        }
    }
    // Touches that vanished without an end (focus lost): release them.
    for (auto it = mPointers.begin(); it != mPointers.end();) {
        bool listed = false;
        // A finger now flagged as wheel pinch counts as missing, so a press it held earlier is
        // cancelled instead of lingering.
        for (const Touch& t : touches) listed = listed || (t.fingerId == it->first && !t.wheelPinch);
        if (listed) {
            ++it;
        } else {
            Release(it->second, true);
            it = mPointers.erase(it);
        }
    }
}

void EventSystem::Press(PointerEventData& e) {
    using namespace ExecuteEvents;
    e.eligibleForClick = true;
    e.dragging = false;
    e.useDragThreshold = true;
    e.pressPosition = e.position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    Node* over = e.pointerCurrentRaycast.Get();
    // The node that handles pointer down owns the press. If no node does, the nearest click
    // handler takes it, so an element that handles only clicks still works.
    Node* pressed = ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(over);
    e.pointerPress = pressed;
    e.rawPointerPress = over;
    // Looked up separately from the press, so a button inside a draggable parent can be pressed
    // while the parent waits for a drag.
    e.pointerDrag = GetEventHandler<IDragHandler>(over);
    // Sent before any movement, so the handler can clear useDragThreshold and have Move begin the
    // drag on the first motion.
    if (e.pointerDrag)
        Execute<IInitializePotentialDragHandler>(e.pointerDrag.Get(),
                                                [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::Move(PointerEventData& e) {
    using namespace ExecuteEvents;
    if (!e.pointerDrag) return;
    const bool moving = e.delta.SqrMagnitude() > 0;
    if (!moving) return;
    if (!e.dragging) {
        // Compares squared lengths to avoid a square root. With a threshold of 10, a move of (6,
        // 8) gives 36 + 64 = 100 and just starts the drag. Distance is measured from the press, so
        // slow movement adds up.
        const bool past = !e.useDragThreshold ||
                          (e.position - e.pressPosition).SqrMagnitude() >= pixelDragThreshold * pixelDragThreshold;
        if (!past) return;
        Execute<IBeginDragHandler>(e.pointerDrag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        e.dragging = true;
    }
    // The press belongs to something else than the drag: it ends without a click.
    if (e.pointerPress && e.pointerPress != e.pointerDrag) {
        Execute<IPointerUpHandler>(e.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        // Cleared so that Release does not send a second pointer up.
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
    }
    // Checked again because the handlers above receive e by reference and may have changed the
    // target. The frame that begins a drag also delivers its first OnDrag.
    if (e.pointerDrag) Execute<IDragHandler>(e.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::Release(PointerEventData& e, bool cancelled) {
    using namespace ExecuteEvents;
    if (Node* pressed = e.pointerPress.Get()) {
        Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        // Resolved from what lies under the finger now, so sliding between two children of one
        // button still clicks, while lifting over another element does not.
        Node* clickTarget = GetEventHandler<IPointerClickHandler>(e.pointerCurrentRaycast.Get());
        if (!cancelled && e.eligibleForClick && clickTarget == e.pointerPress.Get()) {
            ++e.clickCount;
            Execute<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
        }
    }
    // Runs after up and click, and before dragging is reset, so OnEndDrag still sees dragging as
    // true.
    if (e.pointerDrag && e.dragging)
        Execute<IEndDragHandler>(e.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    e.dragging = false;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
    e.pointerDrag = nullptr;
}

}  // namespace kubrin

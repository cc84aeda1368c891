/*
 * Moves a content node inside a viewport by its anchored position, driven by pointer drags, by
 * code and by leftover velocity. A drag records where the pointer and the content started and
 * derives each new position from that pair, so rounding does not add up. LateUpdate takes over
 * when no drag is running: it glides or springs the content, then reports changes through
 * onValueChanged. Everything is measured by Bounds in the viewport's space, and mDragging decides
 * whether the pointer or LateUpdate moves the content.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/runtime/Clock.h"
#include "engine/ui/LayoutRebuilder.h"

namespace kubrin {

// Also falls back when the viewport node has no RectTransform. Callers still check for null.
RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = RectTransform::Of(viewport.Get())) return v;
    return RectTransform::Of(GetNode());
}

ScrollSettings ScrollRect::Settings() const {
    ScrollSettings s;
    s.horizontal = horizontal;
    s.vertical = vertical;
    s.movementType = movementType;
    s.elasticity = elasticity;
    s.inertia = inertia;
    s.decelerationRate = decelerationRate;
    return s;
}

// On false both outputs are left untouched, so callers must not use them.
bool ScrollRect::Bounds(Rect& view, Rect& contentBounds) const {
    RectTransform* viewRect = ViewRect();
    RectTransform* contentRect = ContentRect();
    if (!viewRect || !contentRect) return false;
    view = viewRect->GetRect();
    Vector3 corners[4];
    contentRect->GetWorldCorners(corners);
    const Node& viewNode = viewRect->GetNode();
    // Inverted start values let the first corner replace both. Rotated content yields its
    // enclosing upright box.
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const Vector3& c : corners) {
        const Vector3 p = viewNode.InverseTransformPoint(c);
        lo = Vector2::Min(lo, {p.x, p.y});
        hi = Vector2::Max(hi, {p.x, p.y});
    }
    contentBounds = ScrollFitContent(view, Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y), contentRect->Pivot());
    return true;
}

void ScrollRect::SetContentPosition(Vector2 position) {
    RectTransform* c = ContentRect();
    if (!c) return;
    Vector2 now = c->AnchoredPosition();
    // A locked axis keeps its current value: with horizontal off, content at (0, 100) asked to go
    // to (30, 140) ends at (0, 140).
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (position.x != now.x || position.y != now.y) c->SetAnchoredPosition(position);
}

Vector2 ScrollRect::NormalizedPosition() {
    // Pending layout changes would otherwise be measured with the old content size.
    LayoutRebuilder::RebuildDirtyLayouts();
    Rect view, bounds;
    if (!Bounds(view, bounds)) return {};
    return {ScrollNormalizedPosition(view, bounds, 0), ScrollNormalizedPosition(view, bounds, 1)};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetNormalizedPosition(p.x, 0);
    SetNormalizedPosition(p.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    LayoutRebuilder::RebuildDirtyLayouts();
    Rect view, bounds;
    RectTransform* c = ContentRect();
    if (!c || !Bounds(view, bounds)) return;
    Vector2 position = c->AnchoredPosition();
    const float wanted = ScrollPositionForNormalized(view, bounds, position[axis], axis, value);
    // Tiny differences are dropped and leave the glide running: from 100, a wanted 100.005 does
    // nothing, while 101 moves the content and stops this axis only.
    if (std::fabs(wanted - position[axis]) > 0.01f) {
        position[axis] = wanted;
        c->SetAnchoredPosition(position);   // set even on a locked axis: code may scroll it
        mVelocity[axis] = 0;
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    mVelocity = {};   // a touch stops the glide
    (void)e;
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* view = ViewRect();
    RectTransform* c = ContentRect();
    if (!view || !c || !IsActiveAndEnabled()) return;
    // From where the finger went down, so the list does not lag by the drag threshold.
    if (!RectTransform::ScreenPointToLocalPoint(*view, e.pressPosition, mPointerStartLocal)) return;
    mContentStartPosition = c->AnchoredPosition();
    mDragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!mDragging || !IsActiveAndEnabled()) return;
    RectTransform* view = ViewRect();
    RectTransform* c = ContentRect();
    Vector2 local;
    if (!view || !c || !RectTransform::ScreenPointToLocalPoint(*view, e.position, local)) return;
    Rect viewBounds, contentBounds;
    if (!Bounds(viewBounds, contentBounds)) return;
    // Pointer start (10, 200), now (10, 260), content start (0, 40): wanted is (0, 100).
    const Vector2 wanted = mContentStartPosition + (local - mPointerStartLocal);
    SetContentPosition(ScrollDragPosition(Settings(), viewBounds, contentBounds, c->AnchoredPosition(), wanted));
}

// The velocity is kept, so LateUpdate can continue the motion.
void ScrollRect::OnEndDrag(PointerEventData&) { mDragging = false; }

void ScrollRect::OnDisable() {
    mDragging = false;
    mVelocity = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = ContentRect();
    if (!c) return;
    LayoutRebuilder::RebuildDirtyLayouts();
    const float dt = Time().UnscaledDeltaTime();
    Rect view, bounds;
    if (!Bounds(view, bounds)) return;
    const ScrollSettings s = Settings();
    const Vector2 offset = ScrollOffset(s, view, bounds, {});
    if (!mDragging && (offset.x != 0 || offset.y != 0 || mVelocity.x != 0 || mVelocity.y != 0)) {
        SetContentPosition(ScrollFreeStep(s, view, bounds, c->AnchoredPosition(), mVelocity, dt));
        // The step moved the content, so the comparison and the callback below need fresh bounds.
        Bounds(view, bounds);
    }
    // Must run before mPrevPosition is overwritten, as it needs last frame's position.
    if (mDragging && inertia) mVelocity = ScrollDragVelocity(mVelocity, mPrevPosition, c->AnchoredPosition(), dt);
    const Vector2 position = c->AnchoredPosition();
    // A resized viewport or content counts as a change too. The first pass only records, without a
    // callback.
    if (!mHasPrev || !(position == mPrevPosition) || !(view == mPrevView) || !(bounds == mPrevContent)) {
        if (mHasPrev) onValueChanged.Invoke({ScrollNormalizedPosition(view, bounds, 0), ScrollNormalizedPosition(view, bounds, 1)});
        mPrevPosition = position;
        mPrevView = view;
        mPrevContent = bounds;
        mHasPrev = true;
    }
}

}  // namespace kubrin

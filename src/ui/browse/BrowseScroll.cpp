/*
 * Adds three behaviours on top of ScrollRect. In RefreshScrollRect the drag handlers and the Slide
 * routine move the icon, and Update derives the loading state from the icon's height, so position
 * is the state the parts share. DragEventSyn picks a direction when a drag begins and forwards
 * events by it until the drag ends. ScrollPicker re-elects its focused item each frame from the
 * distances to the centre, and glides by stepping the normalised position towards targetPosition.
 */
#include "ui/browse/BrowseScroll.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "net/TimeUtil.h"

namespace kubrin {

// [SECTION] Pull to refresh

void RefreshScrollRect::Start() {
    // The rest height comes from the layout, so it has to be read before a drag or slide moves the
    // icon. Y grows upwards: the stop position lies below rest and is the smaller number.
    if (RectTransform* icon = RectTransform::Of(m_RefreshIcon.Get())) mBeginFreshY = icon->AnchoredPosition().y;
}

float RefreshScrollRect::IconY() const {
    RectTransform* icon = RectTransform::Of(m_RefreshIcon.Get());
    return icon ? icon->AnchoredPosition().y : mBeginFreshY;
}

void RefreshScrollRect::SetIconY(float y) {
    if (RectTransform* icon = RectTransform::Of(m_RefreshIcon.Get())) icon->SetAnchoredPosition({icon->AnchoredPosition().x, y});
}

float RefreshScrollRect::PointerY(const PointerEventData& e) {
    // In the list's own units (y up), so a pull is the same length at any density.
    Vector2 local;
    if (RectTransform* view = ViewRect(); view && RectTransform::ScreenPointToLocalPoint(*view, e.position, local))
        return local.y;
    return e.position.y;
}

void RefreshScrollRect::OnBeginDrag(PointerEventData& e) {
    ScrollRect::OnBeginDrag(e);
    // While the icon spins the list still scrolls, but no new pull begins, so the finger and the
    // loading state do not both drive the icon.
    if (isLoadShowing) return;
    mBeginDragY = PointerY(e);
    isNowDraging = true;
}

void RefreshScrollRect::OnDrag(PointerEventData& e) {
    ScrollRect::OnDrag(e);
    if (isLoadShowing || !isNowDraging || !m_RefreshIcon) return;
    // A normalised position of 1 is the top of the list; the tolerance absorbs float error.
    // Further down, a drag is plain scrolling.
    if (VerticalNormalizedPosition() < 1.0f - 1e-4f) return;
    // With rest 0, stop -210 and a drag begun at 300, a pointer at 200 puts the icon at -100; at
    // 50 it would be -250 and is held at -210.
    const float y = std::max(mBeginFreshY + (PointerY(e) - mBeginDragY), m_StopanchoredPositionY);
    if (y > mBeginFreshY) return;   // pushed up: the icon stays at rest
    SetIconY(y);
    Vector3 angles = m_RefreshIcon->LocalEulerAngles();
    // The turn per drag event grows with the pull: at -100 of -210 and a maximum of 30 it adds
    // about 14.3 degrees, at the stop the full 30.
    angles.z -= m_MaxRotationAngle * (y / std::fabs(m_StopanchoredPositionY));
    m_RefreshIcon->SetLocalEulerAngles(angles);
}

void RefreshScrollRect::OnEndDrag(PointerEventData& e) {
    ScrollRect::OnEndDrag(e);
    if (isLoadShowing) return;
    if (isNowDraging) {
        // OnDrag clamps to the stop value itself, so a full pull fails this test and refreshes,
        // while a shorter one slides back. With no callback set, the icon hides itself after two
        // seconds.
        if (IconY() > m_StopanchoredPositionY) {
            HideLoading();
        } else if (onDragRefresh) {
            Log::Info("RefreshScrollRect", "调用了下拉回调事件");
            onDragRefresh();
        } else if (GetNode().ActiveInHierarchy()) {
            StopRoutine(mDelayedHide);
            mDelayedHide = StartRoutine(HideAfter(2.0f));
        }
    }
    isNowDraging = false;
}

void RefreshScrollRect::Update() {
    if (!m_RefreshIcon) return;
    // Loading means the icon rests at the stop with no pull in progress. As soon as Slide lifts it
    // above the stop, the spin ends and pulls are accepted again.
    if (!isNowDraging && IconY() <= m_StopanchoredPositionY) {
        Vector3 angles = m_RefreshIcon->LocalEulerAngles();
        angles.z += m_MaxRotationAngle;
        m_RefreshIcon->SetLocalEulerAngles(angles);
        isLoadShowing = true;
    } else {
        isLoadShowing = false;
    }
    // Zero means that no time limit is running. ShowLoading without a delay starts it: begun at
    // 5000 ms, the icon is sent back at 15000 ms if it is still down.
    if (beginTime != 0 && TimeUtil::GetCurrentTimeStamp() - beginTime >= MAX_LOADING_SHOW_TIME) {
        HideLoading();
        beginTime = 0;
    }
}

void RefreshScrollRect::ShowLoading() {
    if (GetNode().ActiveInHierarchy()) {
        // The running slide is stopped first; otherwise one going down and one going up could move
        // the icon against each other.
        StopRoutine(mSlide);
        mSlide = StartRoutine(Slide(true));
    }
    beginTime = TimeUtil::GetCurrentTimeStamp();
}

void RefreshScrollRect::ShowLoading(float closeDelay) {
    if (!GetNode().ActiveInHierarchy()) return;
    StopRoutine(mSlide);
    mSlide = StartRoutine(Slide(true));
    // A newer call replaces the earlier timer, so the delay that counts is the latest one.
    StopRoutine(mDelayedHide);
    mDelayedHide = StartRoutine(HideAfter(closeDelay));
}

void RefreshScrollRect::HideLoading() {
    if (!GetNode().ActiveInHierarchy()) return;
    StopRoutine(mSlide);
    mSlide = StartRoutine(Slide(false));
}

// Puts the icon back at once instead of sliding, because HideLoading does nothing on an inactive
// node.
void RefreshScrollRect::OnHide() {
    StopRoutine(mSlide);
    StopRoutine(mDelayedHide);
    SetIconY(mBeginFreshY);
}

Routine RefreshScrollRect::Slide(bool down) {
    const float stop = m_StopanchoredPositionY, rest = mBeginFreshY;
    // The speed is a divisor, the number of steps for the whole way: -210 / 15.5 moves about -13.5
    // a step and arrives on the sixteenth. The lower bound of 1 prevents division by zero and
    // steps longer than the way.
    const float step = (down ? stop - rest : rest - stop) / std::max(1.0f, m_VoluntarilyMoveSpead);
    while (down ? IconY() > stop : IconY() < rest) {
        const float y = IconY() + step;
        // Clamping lands exactly on the end value, which both the loop condition and Update's test
        // against the stop depend on.
        SetIconY(down ? std::max(y, stop) : std::min(y, rest));
        co_await WaitForSeconds(0.001f);
    }
}

Routine RefreshScrollRect::HideAfter(float seconds) {
    co_await WaitForSeconds(seconds);
    // HideLoading stops mSlide but not mDelayedHide, so this routine does not cancel itself.
    HideLoading();
}

void RefreshScrollRect::Describe(ComponentType<RefreshScrollRect>& type) {
    DescribeScrollFields(type)
        .Field("m_RefreshIcon", &RefreshScrollRect::m_RefreshIcon)
        .Field("m_VoluntarilyMoveSpead", &RefreshScrollRect::m_VoluntarilyMoveSpead)
        .Field("m_MaxRotationAngle", &RefreshScrollRect::m_MaxRotationAngle)
        .Field("m_StopanchoredPositionY", &RefreshScrollRect::m_StopanchoredPositionY);
}

// [SECTION] Drag router

void DragEventSyn::Awake() {
    if (!m_HorizontalScrollRect) m_HorizontalScrollRect = GetNode().GetComponent<ScrollRect>();
}

ScrollRect* DragEventSyn::Chosen() const {
    ScrollRect* list = draggingDirection == ORIENTION::HORIZONTION ? m_HorizontalScrollRect.Get()
                       : draggingDirection == ORIENTION::VERTICAL  ? m_VerticalScrollRect.Get()
                                                                   : nullptr;
    // A list on this very node hears the pointer itself; passing it on would move it twice.
    if (list && &list->GetNode() == &GetNode()) return nullptr;
    return list;
}

void DragEventSyn::OnInitializePotentialDrag(PointerEventData& e) {
    // No direction is chosen yet at this point, so Chosen() would give null; the vertical list is
    // told directly.
    if (m_VerticalScrollRect) m_VerticalScrollRect->OnInitializePotentialDrag(e);
}

void DragEventSyn::OnBeginDrag(PointerEventData& e) {
    const Vector2 d = e.position - e.pressPosition;
    // A move of (12, -5) counts as horizontal; a tie goes to vertical. The direction must be set
    // before Chosen() is asked, and switching off the horizontal flag keeps that list still during
    // a vertical drag.
    draggingDirection = std::fabs(d.x) > std::fabs(d.y) ? ORIENTION::HORIZONTION : ORIENTION::VERTICAL;
    if (m_HorizontalScrollRect) m_HorizontalScrollRect->horizontal = draggingDirection == ORIENTION::HORIZONTION;
    startingValue = e.position;
    if (ScrollRect* list = Chosen()) list->OnBeginDrag(e);
}

void DragEventSyn::OnDrag(PointerEventData& e) {
    ScrollRect* list = Chosen();
    if (!list) return;
    // Works on a copy, so other handlers of the event see the real pointer. A horizontal drag from
    // (100, 300) to (160, 320) is passed on as (160, 300).
    PointerEventData pinned = e;
    if (draggingDirection == ORIENTION::HORIZONTION) {
        pinned.delta.y = 0;
        pinned.position.y = startingValue.y;
    } else {
        pinned.delta.x = 0;
        pinned.position.x = startingValue.x;
    }
    list->OnDrag(pinned);
}

void DragEventSyn::OnEndDrag(PointerEventData& e) {
    if (ScrollRect* list = Chosen()) list->OnEndDrag(e);
    // Reset after forwarding, since Chosen() needs the direction to find the list that must hear
    // the end.
    draggingDirection = ORIENTION::NULL_;
}

void DragEventSyn::Describe(ComponentType<DragEventSyn>& type) {
    type.Field("m_HorizontalScrollRect", &DragEventSyn::m_HorizontalScrollRect)
        .Field("m_VerticalScrollRect", &DragEventSyn::m_VerticalScrollRect);
}

// [SECTION] ScrollPicker

void ScrollPicker::Start() { CollectChildren(); }

void ScrollPicker::CollectChildren() {
    childrenContainers.clear();
    if (Node* c = content.Get())
        for (int i = 0; i < c->ChildCount(); ++i) childrenContainers.emplace_back(c->GetChild(i));
}

Node* ScrollPicker::GetItem(int32_t i) const {
    return i >= 0 && size_t(i) < childrenContainers.size() ? childrenContainers[size_t(i)].Get() : nullptr;
}

void ScrollPicker::UpdateFocus(bool notify) {
    RectTransform* view = ViewRect();
    if (!view) return;
    const float centre = view->GetRect().Center().x;
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (size_t i = 0; i < childrenContainers.size(); ++i) {
        Node* item = childrenContainers[i].Get();
        if (!item) continue;
        // Measured in the viewport's space, because the items move with the content while the
        // centre stays put. With the centre at 0 and items at -60 and 40, the second wins; on a
        // tie the lower index stays.
        const float x = view->GetNode().InverseTransformPoint(item->Position()).x;
        const float d = std::fabs(x - centre);
        if (best < 0 || d < bestDistance) best = int32_t(i), bestDistance = d;
    }
    if (best >= 0 && best != mFocusedIndex) {
        mFocusedIndex = best;
        if (notify && onItemFocused) onItemFocused(best);
    }
}

void ScrollPicker::Update() {
    UpdateFocus(true);
    if (!scrollingToItem) return;
    RectTransform* c = ContentRect();
    const float width = c ? c->Size().x : 0.0f;
    if (width <= 0.0f) {
        scrollingToItem = false;
        return;
    }
    const float now = HorizontalNormalizedPosition();
    // A content width of 2000 gives a step of 80 / 2000 = 0.04. From 0.5 to a target of 0.61 the
    // frames give 0.54, 0.58 and 0.61, clamped so the glide cannot overshoot.
    const float step = scrollingToItemSpeed / width;
    const float next = now < targetPosition ? std::min(now + step, targetPosition) : std::max(now - step, targetPosition);
    SetHorizontalNormalizedPosition(next);
    if (std::fabs(next - targetPosition) < 1e-4f) scrollingToItem = false;
}

float ScrollPicker::PositionOf(int32_t i) const {
    Node* item = GetItem(i);
    RectTransform* c = ContentRect();
    RectTransform* view = ViewRect();
    if (!item || !c || !view) return 0.0f;
    const float contentWidth = c->Size().x, viewWidth = view->Size().x;
    if (contentWidth <= viewWidth) return 0.0f;
    const float left = c->GetRect().Center().x - contentWidth / 2;
    // With content 1000 wide, a view of 400 and an item centred 350 from the left edge, this is
    // (350 - 200) / 600 = 0.25. The result is not clamped: an item centred at 100 gives a negative
    // value.
    return (item->LocalPosition().x - left - viewWidth / 2) / (contentWidth - viewWidth);
}

void ScrollPicker::ScrollToItem(int32_t i) {
    targetPosition = PositionOf(i);
    StopMovement();
    scrollingToItem = std::fabs(HorizontalNormalizedPosition() - targetPosition) > 1e-4f;
}

void ScrollPicker::FocusIndex(int32_t i) {
    scrollingToItem = false;
    StopMovement();
    SetHorizontalNormalizedPosition(PositionOf(i));
    // Set directly, so the next Update does not report a focus change if this item is indeed the
    // nearest.
    if (GetItem(i)) mFocusedIndex = i;
}

int32_t ScrollPicker::GetNextIndex() const {
    const float vx = Velocity().x;
    if (std::fabs(vx) <= 1.0f) return mFocusedIndex;
    // Content moving right brings in the previous item: from index 3, a velocity of 250 leads to 2
    // and -250 to 4. At either end the focus stays.
    const int32_t next = vx > 0 ? mFocusedIndex - 1 : mFocusedIndex + 1;
    return next < 0 || size_t(next) >= childrenContainers.size() ? mFocusedIndex : next;
}

void ScrollPicker::OnBeginDrag(PointerEventData& e) {
    scrollingToItem = false;
    dragging = true;
    ScrollRect::OnBeginDrag(e);
}

void ScrollPicker::OnEndDrag(PointerEventData& e) {
    ScrollRect::OnEndDrag(e);
    dragging = false;
    // The next index is worked out from the velocity before ScrollToItem stops the movement;
    // stopping first would lose the fling.
    ScrollToItem(GetNextIndex());
}

void ScrollPicker::AddAllChildren(const std::vector<Node*>& nodes) {
    for (Node* n : nodes) childrenContainers.emplace_back(n);
    if (nodes.empty() || !nodes.front()) return;
    RectTransform* c = ContentRect();
    RectTransform* view = ViewRect();
    RectTransform* first = RectTransform::Of(nodes.front());
    if (!c || !view || !first) return;
    const float w = first->Size().x;
    // Half a view minus half an item on each side lets the end items reach the centre. A view of
    // 600 and five items of 200 give paddings of 200 and a right offset of 1400.
    paddingLeft = paddingRight = view->Size().x / 2 - w / 2;
    c->SetOffsetMax({paddingLeft + w * float(nodes.size()) + paddingRight, c->OffsetMax().y});
    const float contentWidth = c->Size().x;
    float left = paddingLeft;
    for (const Ref<Node>& ref : childrenContainers) {
        Node* n = ref.Get();
        RectTransform* r = n ? RectTransform::Of(n) : nullptr;
        if (!r) continue;
        const Vector2 size = r->Size();
        // Anchors are fractions of the content width: for a width of 1400 the first item sits at
        // (200 + 100) / 1400, about 0.214. The nodes are not parented here.
        const float anchor = contentWidth > 0 ? (left + size.x / 2) / contentWidth : 0.5f;
        r->SetAnchorMin({anchor, 0.5f});
        r->SetAnchorMax({anchor, 0.5f});
        r->SetOffsetMin({-size.x / 2, -size.y / 2});
        r->SetOffsetMax({size.x / 2, size.y / 2});
        left += size.x;
    }
}

void ScrollPicker::RemoveAllChildren() {
    childrenContainers.clear();
    if (Node* c = content.Get())
        while (c->ChildCount() > 0) c->GetChild(c->ChildCount() - 1)->SetParent(nullptr);
}

void ScrollPicker::OnContentChange() {
    CollectChildren();
    if (childrenContainers.empty()) return;
    // Focus is settled on the new items first, because the glide below aims at the focused index.
    UpdateFocus(true);
    ScrollToItem(mFocusedIndex);
}

void ScrollPicker::Describe(ComponentType<ScrollPicker>& type) {
    DescribeScrollFields(type)
        .Field("paddingLeft", &ScrollPicker::paddingLeft)
        .Field("paddingRight", &ScrollPicker::paddingRight);
}

}  // namespace kubrin

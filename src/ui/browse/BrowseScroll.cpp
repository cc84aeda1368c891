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
    if (isLoadShowing) return;
    mBeginDragY = PointerY(e);
    isNowDraging = true;
}

void RefreshScrollRect::OnDrag(PointerEventData& e) {
    ScrollRect::OnDrag(e);
    if (isLoadShowing || !isNowDraging || !m_RefreshIcon) return;
    if (VerticalNormalizedPosition() < 1.0f - 1e-4f) return;
    const float y = std::max(mBeginFreshY + (PointerY(e) - mBeginDragY), m_StopanchoredPositionY);
    if (y > mBeginFreshY) return;   // pushed up: the icon stays at rest
    SetIconY(y);
    Vector3 angles = m_RefreshIcon->LocalEulerAngles();
    angles.z -= m_MaxRotationAngle * (y / std::fabs(m_StopanchoredPositionY));
    m_RefreshIcon->SetLocalEulerAngles(angles);
}

void RefreshScrollRect::OnEndDrag(PointerEventData& e) {
    ScrollRect::OnEndDrag(e);
    if (isLoadShowing) return;
    if (isNowDraging) {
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
    if (!isNowDraging && IconY() <= m_StopanchoredPositionY) {
        Vector3 angles = m_RefreshIcon->LocalEulerAngles();
        angles.z += m_MaxRotationAngle;
        m_RefreshIcon->SetLocalEulerAngles(angles);
        isLoadShowing = true;
    } else {
        isLoadShowing = false;
    }
    if (beginTime != 0 && TimeUtil::GetCurrentTimeStamp() - beginTime >= MAX_LOADING_SHOW_TIME) {
        HideLoading();
        beginTime = 0;
    }
}

void RefreshScrollRect::ShowLoading() {
    if (GetNode().ActiveInHierarchy()) {
        StopRoutine(mSlide);
        mSlide = StartRoutine(Slide(true));
    }
    beginTime = TimeUtil::GetCurrentTimeStamp();
}

void RefreshScrollRect::ShowLoading(float closeDelay) {
    if (!GetNode().ActiveInHierarchy()) return;
    StopRoutine(mSlide);
    mSlide = StartRoutine(Slide(true));
    StopRoutine(mDelayedHide);
    mDelayedHide = StartRoutine(HideAfter(closeDelay));
}

void RefreshScrollRect::HideLoading() {
    if (!GetNode().ActiveInHierarchy()) return;
    StopRoutine(mSlide);
    mSlide = StartRoutine(Slide(false));
}

void RefreshScrollRect::OnHide() {
    StopRoutine(mSlide);
    StopRoutine(mDelayedHide);
    SetIconY(mBeginFreshY);
}

Routine RefreshScrollRect::Slide(bool down) {
    const float stop = m_StopanchoredPositionY, rest = mBeginFreshY;
    const float step = (down ? stop - rest : rest - stop) / std::max(1.0f, m_VoluntarilyMoveSpead);
    while (down ? IconY() > stop : IconY() < rest) {
        const float y = IconY() + step;
        SetIconY(down ? std::max(y, stop) : std::min(y, rest));
        co_await WaitForSeconds(0.001f);
    }
}

Routine RefreshScrollRect::HideAfter(float seconds) {
    co_await WaitForSeconds(seconds);
    HideLoading();
}

void RefreshScrollRect::Describe(ComponentType<RefreshScrollRect>& type) {
    type.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("inertia", &ScrollRect::inertia)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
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
    if (m_VerticalScrollRect) m_VerticalScrollRect->OnInitializePotentialDrag(e);
}

void DragEventSyn::OnBeginDrag(PointerEventData& e) {
    const Vector2 d = e.position - e.pressPosition;
    draggingDirection = std::fabs(d.x) > std::fabs(d.y) ? ORIENTION::HORIZONTION : ORIENTION::VERTICAL;
    if (m_HorizontalScrollRect) m_HorizontalScrollRect->horizontal = draggingDirection == ORIENTION::HORIZONTION;
    startingValue = e.position;
    if (ScrollRect* list = Chosen()) list->OnBeginDrag(e);
}

void DragEventSyn::OnDrag(PointerEventData& e) {
    ScrollRect* list = Chosen();
    if (!list) return;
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
    draggingDirection = ORIENTION::NULL_;
}

void DragEventSyn::Describe(ComponentType<DragEventSyn>& type) {
    type.Field("m_HorizontalScrollRect", &DragEventSyn::m_HorizontalScrollRect)
        .Field("m_VerticalScrollRect", &DragEventSyn::m_VerticalScrollRect);
}

}  // namespace kubrin

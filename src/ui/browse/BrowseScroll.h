#pragma once
// Scroll helpers of the browse screens.
//
// RefreshScrollRect: a vertical list whose refresh icon follows a pull at
// the top down to a stop position, spins there while loading and slides
// back when hidden (by itself after MAX_LOADING_SHOW_TIME ms at the latest).
//
//   list->ShowLoading();       // the icon slides down and spins
//   list->HideLoading();       // and back up
//
// DragEventSyn: on a horizontal list inside a vertical one; each drag goes
// to the list of its main direction, the other axis pinned.
#include <cstdint>
#include <functional>

#include "engine/ui/ScrollRect.h"

namespace kubrin {

template <class T>
class ComponentType;

class RefreshScrollRect : public ScrollRect {
public:
    Ref<Node> m_RefreshIcon;
    float m_VoluntarilyMoveSpead = 15.5f;
    float m_MaxRotationAngle = 30.0f;
    float m_StopanchoredPositionY = -210.0f;
    static constexpr int64_t MAX_LOADING_SHOW_TIME = 10000;   // ms
    std::function<void()> onDragRefresh;

    float mBeginDragY = 0.0f;
    float mBeginFreshY = 0.0f;
    bool isNowDraging = false;
    bool isLoadShowing = false;
    int64_t beginTime = 0;

    void ShowLoading();
    void ShowLoading(float closeDelay);
    void HideLoading();
    void OnHide();

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    float IconY() const;
    static void Describe(ComponentType<RefreshScrollRect>& type);

protected:
    void Start() override;
    void Update() override;

private:
    float PointerY(const PointerEventData& e);
    void SetIconY(float y);
    Routine Slide(bool down);
    Routine HideAfter(float seconds);
    RoutineHandle mSlide, mDelayedHide;
};

class DragEventSyn : public Script,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    enum class ORIENTION : int32_t { HORIZONTION = 0, VERTICAL = 1, NULL_ = 2 };

    Ref<ScrollRect> m_HorizontalScrollRect;   // null: this node's own
    Ref<ScrollRect> m_VerticalScrollRect;
    ORIENTION draggingDirection = ORIENTION::NULL_;
    Vector2 startingValue;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    static void Describe(ComponentType<DragEventSyn>& type);

protected:
    void Awake() override;

private:
    ScrollRect* Chosen() const;
};

}  // namespace kubrin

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
//
// ScrollPicker: a horizontal list that settles on the item nearest the centre.
//
//   picker->AddAllChildren(items);            // laid out side by side, the first centred
//   picker->onItemFocused = [](int32_t i) {}; // the centred item changed
//   picker->ScrollToItem(2);                  // glide there (80 units a frame)
#include <cstdint>
#include <functional>
#include <vector>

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

class ScrollPicker : public ScrollRect {
public:
    static constexpr float scrollingToItemSpeed = 80.0f;   // UI units per frame
    float paddingLeft = 0.0f, paddingRight = 0.0f;
    std::function<void(int32_t)> onItemFocused;
    std::vector<Ref<Node>> childrenContainers;
    int32_t mFocusedIndex = 0;
    bool scrollingToItem = false;
    bool dragging = false;
    float targetPosition = 0.0f;   // normalised, 0..1

    int32_t focusedIndex() const { return mFocusedIndex; }
    void ScrollToItem(int32_t i);
    void FocusIndex(int32_t i);
    Node* GetItem(int32_t i) const;
    void AddAllChildren(const std::vector<Node*>& nodes);
    void RemoveAllChildren();
    void OnContentChange();
    int32_t GetNextIndex() const;
    // The normalised horizontal position that centres item i.
    float PositionOf(int32_t i) const;

    void OnBeginDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    static void Describe(ComponentType<ScrollPicker>& type);

protected:
    void Start() override;
    void Update() override;

private:
    void CollectChildren();
    void UpdateFocus(bool notify);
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

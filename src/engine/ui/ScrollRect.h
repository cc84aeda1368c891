#pragma once
// ScrollRect: drags a content rectangle inside a viewport, with inertia and
// an elastic (or clamped) edge.
//
//   scroll->content = contentNode; scroll->viewport = viewportNode;
//   scroll->horizontal = false;                     // a vertical list
//   scroll->SetVerticalNormalizedPosition(1);       // 1 = top, 0 = bottom
//   scroll->onValueChanged.Add([](Vector2 p) { ... });
//
// Drag handlers are virtual so a scroll view can extend them (pull to
// refresh, direction routing). Motion after release runs in LateUpdate with
// the unscaled frame time; the arithmetic is in ScrollMath.h.
#include "engine/runtime/Multicast.h"
#include "engine/scene/Script.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollMath.h"

namespace kubrin {

template <class T>
class ComponentType;

class ScrollRect : public Script,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    Ref<Node> content;
    Ref<Node> viewport;              // null: this node's own rectangle
    bool horizontal = true;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Multicast<Vector2> onValueChanged;

    Vector2 Velocity() const { return mVelocity; }
    void SetVelocity(Vector2 v) { mVelocity = v; }
    bool IsDragging() const { return mDragging; }
    void StopMovement() { mVelocity = {}; }

    Vector2 NormalizedPosition();
    void SetNormalizedPosition(Vector2 p);
    float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    float VerticalNormalizedPosition() { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    RectTransform* ContentRect() const { return RectTransform::Of(content.Get()); }
    RectTransform* ViewRect() const;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    static void Describe(ComponentType<ScrollRect>& type);
    // The scroll fields, for lists built on this one to describe theirs after.
    template <class T>
    static ComponentType<T>& DescribeScrollFields(ComponentType<T>& type) {
        return type.Field("content", &ScrollRect::content)
            .Field("viewport", &ScrollRect::viewport)
            .Field("horizontal", &ScrollRect::horizontal)
            .Field("vertical", &ScrollRect::vertical)
            .Enum("movementType", &ScrollRect::movementType, {"Unrestricted", "Elastic", "Clamped"})
            .Field("elasticity", &ScrollRect::elasticity)
            .Field("inertia", &ScrollRect::inertia)
            .Field("decelerationRate", &ScrollRect::decelerationRate);
    }

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    ScrollSettings Settings() const;
    // The viewport's own rectangle and the content's bounds in the viewport's space.
    bool Bounds(Rect& view, Rect& contentBounds) const;
    void SetContentPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);

    Vector2 mVelocity;
    bool mDragging = false;
    Vector2 mPointerStartLocal;
    Vector2 mContentStartPosition;
    Vector2 mPrevPosition;
    Rect mPrevView, mPrevContent;
    bool mHasPrev = false;
};

}  // namespace kubrin

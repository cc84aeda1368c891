#pragma once
// RectTransform: the UI rectangle of a node (kept in the node's UI slot).
//
//   RectTransform& rt = RectTransform::Add(node);     // or Of(node) / Of(node) == nullptr
//   rt.SetAnchorMin({0, 1}); rt.SetAnchorMax({1, 1}); rt.SetPivot({0.5f, 1});
//   rt.SetAnchoredPosition({0, -156}); rt.SetSizeDelta({0, 200});
//   rt.SetOffsetMin(v) / SetOffsetMax(v)              lower-left / upper-right offsets
//   rt.GetRect()                                      own rectangle, relative to the pivot
//   rt.GetLocalCorners(c) / GetWorldCorners(c)        bottom-left, top-left, top-right, bottom-right
//   rt.OnSizeChanged()                                raised when the rectangle's size changes
//   RectTransform::ScreenPointToLocalPoint(rt, screen, out [, camera])
//
// Every change goes through Apply(), the one place that turns anchors and
// offsets into the rectangle and the node's local position (UiRect::Place),
// raises "size changed", asks layouts to rebuild and re-places the children
// whose rectangles depend on this one. Moving the node (SetLocalPosition)
// updates the anchored position to match. A new parent keeps the anchored
// position and size offset, so the node is placed afresh in the new parent.
#include "engine/runtime/Multicast.h"
#include "engine/scene/Node.h"
#include "engine/ui/UiRect.h"

namespace kubrin {

class Camera;

class RectTransform final : public NodeExtension {
public:
    // The node's UI rectangle, created (centred, 100 x 100) when it has none.
    static RectTransform& Add(Node& node);
    static RectTransform* Of(const Node& node);
    static RectTransform* Of(const Node* node) { return node ? Of(*node) : nullptr; }

    Node& GetNode() const { return *mNode; }

    // [SECTION] Anchors, pivot and offsets
    Vector2 AnchorMin() const { return mValues.anchorMin; }
    void SetAnchorMin(Vector2 v);
    Vector2 AnchorMax() const { return mValues.anchorMax; }
    void SetAnchorMax(Vector2 v);
    Vector2 Pivot() const { return mValues.pivot; }
    void SetPivot(Vector2 v);
    Vector2 AnchoredPosition() const { return mValues.anchoredPosition; }
    void SetAnchoredPosition(Vector2 v);
    Vector2 SizeDelta() const { return mValues.sizeDelta; }
    void SetSizeDelta(Vector2 v);
    Vector2 OffsetMin() const { return mValues.OffsetMin(); }
    void SetOffsetMin(Vector2 v);
    Vector2 OffsetMax() const { return mValues.OffsetMax(); }
    void SetOffsetMax(Vector2 v);
    const UiRect& Values() const { return mValues; }
    void SetValues(const UiRect& values);     // all at once (templates)
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

    // [SECTION] Derived
    const Rect& GetRect() const { return mRect; }
    Vector2 Size() const { return mRect.Size(); }
    void GetLocalCorners(Vector3 corners[4]) const;
    void GetWorldCorners(Vector3 corners[4]) const;
    // The rectangle in screen pixels (the bounding box of the world corners),
    // for screen-space canvases whose world units are pixels.
    Rect ScreenRect() const;
    RectTransform* ParentRect() const;

    // [SECTION] Screen conversions
    // Screen pixels -> the rectangle's plane. Without a camera the canvas is a
    // screen-space overlay (world units are pixels); with one, the camera's
    // ray through the pixel meets the plane. False when it misses the plane.
    static bool ScreenPointToLocalPoint(const RectTransform& rect, Vector2 screenPoint, Vector2& localPoint,
                                        const Camera* camera = nullptr);
    static bool ScreenPointToWorldPoint(const RectTransform& rect, Vector2 screenPoint, Vector3& worldPoint,
                                        const Camera* camera = nullptr);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                             const Camera* camera = nullptr);

    // [SECTION] Change notification
    Multicast<>& OnSizeChanged() { return mOnSizeChanged; }
    // Places this rectangle from its values and its parent (see the map above).
    void Apply();
    // Counts changes of the rectangle (size or pivot); graphics compare it.
    uint64_t Version() const { return mVersion; }

    // NodeExtension
    void OnParentChanged(Node& node) override;
    void OnChildrenChanged(Node& node) override;
    void OnLocalTransformChanged(Node& node) override;

    explicit RectTransform(Node& node) : mNode(&node) {}

private:
    Node* mNode;              // the owner (the extension lives inside it)
    UiRect mValues;
    Rect mRect{-50, -50, 100, 100};
    uint64_t mVersion = 0;
    bool mApplying = false;   // our own SetLocalPosition: not a move by someone else
    Multicast<> mOnSizeChanged;
};

}  // namespace kubrin

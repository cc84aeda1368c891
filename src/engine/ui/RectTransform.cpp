/*
 * Keeps three things in step: the stored anchors and offsets, the rectangle derived from them, and
 * the node's local position. Setters write the values and call Apply, which derives the other two
 * from the parent's rectangle and descends into children when the rectangle changed. A move made
 * from outside travels the other way, through OnLocalTransformChanged, and mApplying tells the two
 * directions apart. The corner and screen conversions read the rectangle as the last Apply left
 * it.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/math/Geometry.h"
#include "engine/render/Camera.h"
#include "engine/ui/LayoutRebuilder.h"

namespace kubrin {

// Calling this twice is harmless: an existing rectangle is returned with its values untouched.
RectTransform& RectTransform::Add(Node& node) {
    if (RectTransform* existing = Of(node)) return *existing;
    auto rect = std::make_unique<RectTransform>(node);
    RectTransform& out = *rect;
    // The node stays where it is: its position becomes the anchored position.
    const RectTransform* parent = Of(node.Parent());
    const Vector3& local = node.LocalPosition();
    // Must happen before Apply, which would otherwise move the node to the default anchored
    // position. Without a parent rectangle, an empty one takes its place.
    out.mValues.anchoredPosition = out.mValues.AnchoredPositionFor({local.x, local.y}, parent ? parent->GetRect() : Rect{});
    // Ownership moves to the node, but the object itself stays put, so the reference taken above
    // remains valid.
    node.SetUiRect(std::move(rect));
    out.Apply();
    return out;
}

// The cast gives null both for an empty slot and for an extension of another type.
RectTransform* RectTransform::Of(const Node& node) { return dynamic_cast<RectTransform*>(node.UiRect()); }

// Looks one level up only: a plain node in between cuts the link to a rectangle further up.
RectTransform* RectTransform::ParentRect() const { return Of(mNode->Parent()); }

// [SECTION] Setters: change the values, then Apply.

void RectTransform::SetAnchorMin(Vector2 v) { mValues.anchorMin = v; Apply(); }
void RectTransform::SetAnchorMax(Vector2 v) { mValues.anchorMax = v; Apply(); }
void RectTransform::SetPivot(Vector2 v) { mValues.pivot = v; Apply(); }
void RectTransform::SetAnchoredPosition(Vector2 v) { mValues.anchoredPosition = v; Apply(); }
void RectTransform::SetSizeDelta(Vector2 v) { mValues.sizeDelta = v; Apply(); }
void RectTransform::SetOffsetMin(Vector2 v) { mValues.SetOffsetMin(v); Apply(); }
void RectTransform::SetOffsetMax(Vector2 v) { mValues.SetOffsetMax(v); Apply(); }
void RectTransform::SetValues(const UiRect& values) { mValues = values; Apply(); }

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    const RectTransform* parent = ParentRect();
    mValues.SetSizeWithCurrentAnchors(axis, size, parent ? parent->GetRect() : Rect{});
    Apply();
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    mValues.SetInsetAndSizeFromParentEdge(edge, inset, size);
    Apply();
}

// [SECTION] The one place

void RectTransform::Apply() {
    // Compares before storing, because the old rectangle is needed to decide who must be told. Any
    // difference counts, as the floats are compared exactly.
    const RectTransform* parent = ParentRect();
    const UiRect::Placement placed = mValues.Place(parent ? parent->GetRect() : Rect{});
    const bool sizeChanged = placed.rect.width != mRect.width || placed.rect.height != mRect.height;
    const bool rectChanged = sizeChanged || placed.rect.x != mRect.x || placed.rect.y != mRect.y;
    mRect = placed.rect;

    const Vector3& local = mNode->LocalPosition();
    if (local.x != placed.localPosition.x || local.y != placed.localPosition.y) {
        // Setting the position can call back into OnLocalTransformChanged. The flag makes that
        // call return early, so it does not rewrite the anchored position that is just being
        // applied.
        mApplying = true;
        mNode->SetLocalPosition({placed.localPosition.x, placed.localPosition.y, local.z});
        mApplying = false;
    }
    // The rectangle is relative to the pivot, so a pure move ends here and the children simply
    // travel with the node. This also stops the recursion at a child whose rectangle came out the
    // same.
    if (!rectChanged) return;
    ++mVersion;
    // A pivot change alone raises the version and re-places the children, but triggers no layout
    // or size event. Listeners already see the new rectangle, position and version, while the
    // children below have not yet been re-placed by this call.
    if (sizeChanged) {
        LayoutRebuilder::MarkLayoutForRebuild(*this);
        mOnSizeChanged.Invoke();
    }
    // Children are placed from this rectangle's min corner and size.
    for (int i = 0; i < mNode->ChildCount(); ++i) {
        if (RectTransform* child = Of(mNode->GetChild(i))) child->Apply();
    }
}

void RectTransform::OnParentChanged(Node&) { Apply(); }

void RectTransform::OnChildrenChanged(Node&) { LayoutRebuilder::MarkLayoutForRebuild(*this); }

// The inverse of Apply for the position. Anchors and size are left alone, and the rectangle needs
// no update because it does not depend on where the node stands.
void RectTransform::OnLocalTransformChanged(Node& node) {
    if (mApplying) return;
    // Someone moved the node: the anchored position follows the pivot.
    const RectTransform* parent = ParentRect();
    const Vector3& local = node.LocalPosition();
    mValues.anchoredPosition = mValues.AnchoredPositionFor({local.x, local.y}, parent ? parent->GetRect() : Rect{});
}

// [SECTION] Corners and conversions

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
    corners[0] = {mRect.XMin(), mRect.YMin(), 0};
    corners[1] = {mRect.XMin(), mRect.YMax(), 0};
    corners[2] = {mRect.XMax(), mRect.YMax(), 0};
    corners[3] = {mRect.XMax(), mRect.YMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    GetLocalCorners(corners);
    const Matrix4x4& m = mNode->LocalToWorldMatrix();
    for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint3x4(corners[i]);
}

Rect RectTransform::ScreenRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    // Under rotation any corner may be the outermost one, so all four are compared.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::fmin(x0, c[i].x);
        x1 = std::fmax(x1, c[i].x);
        y0 = std::fmin(y0, c[i].y);
        y1 = std::fmax(y1, c[i].y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

// Intersects a ray with the rectangle's unbounded plane, so a hit may lie outside the rectangle.
// For an unrotated overlay node at z = 5, facing is 1 and t is 5, which gives (x, y, 5). On
// failure worldPoint is left unwritten.
bool RectTransform::ScreenPointToWorldPoint(const RectTransform& rect, Vector2 screenPoint, Vector3& worldPoint,
                                            const Camera* camera) {
    const Node& node = rect.GetNode();
    const Vector3 normal = node.Rotation() * Vector3::Forward();
    // Overlay canvases: the screen pixel looks straight along +z onto the rectangle's plane.
    Ray ray(Vector3{screenPoint.x, screenPoint.y, 0.0f}, Vector3::Forward());
    if (camera) ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0.0f});
    const float facing = Vector3::Dot(normal, ray.direction);
    // A ray almost parallel to the plane would divide by nearly zero.
    if (std::fabs(facing) < 1e-6f) return false;
    const float t = Vector3::Dot(normal, node.Position() - ray.origin) / facing;
    // Without a camera a negative t is accepted, since the ray starts at z = 0 and the canvas may
    // lie at a lower z.
    if (camera && t < 0) return false;   // behind the camera
    worldPoint = ray.GetPoint(t);
    return true;
}

bool RectTransform::ScreenPointToLocalPoint(const RectTransform& rect, Vector2 screenPoint, Vector2& localPoint,
                                            const Camera* camera) {
    Vector3 world;
    if (!ScreenPointToWorldPoint(rect, screenPoint, world, camera)) return false;
    // Node space has its origin at the pivot, like GetRect, so the result can be compared with the
    // rectangle directly. The local z is dropped because the point lies on the plane.
    const Vector3 local = rect.GetNode().InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

// Tests in local space, so a rotated rectangle is matched exactly and not by its bounding box.
bool RectTransform::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                 const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPoint(rect, screenPoint, local, camera)) return false;
    const Rect& r = rect.GetRect();
    // Closed on every edge, so a point on the border counts as inside.
    return local.x >= r.XMin() && local.x <= r.XMax() && local.y >= r.YMin() && local.y <= r.YMax();
}

}  // namespace kubrin

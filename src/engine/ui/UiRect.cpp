/*
 * Turns stored anchors, pivot, position and size into a placement inside a parent, and back again.
 * The setters solve the same edge equations in reverse, so a later Place yields the requested
 * edge, size or inset. No derived value is kept.
 */
#include "engine/ui/UiRect.h"

namespace kubrin {

UiRect::Placement UiRect::Place(const Rect& parentRect) const {
    const Vector2 parentSize = parentRect.Size();
    // Edges from the parent's min corner: offset + anchor x parent size.
    const Vector2 minEdge = OffsetMin() + anchorMin * parentSize;
    const Vector2 maxEdge = OffsetMax() + anchorMax * parentSize;
    const Vector2 size = maxEdge - minEdge;
    Placement out;
    out.rect = Rect(-pivot * size, size);
    out.localPosition = parentRect.Min() + minEdge + pivot * size;
    return out;
}

Vector2 UiRect::AnchoredPositionFor(Vector2 localPosition, const Rect& parentRect) const {
    // The pivot's reference point: where it would sit with a zero anchored position.
    const Vector2 reference =
        parentRect.Min() + parentRect.Size() * (anchorMin + (anchorMax - anchorMin) * pivot);
    return localPosition - reference;
}

void UiRect::SetOffsetMin(Vector2 value) {
    const Vector2 shift = value - OffsetMin();
    // With pivot 0.25 and a shift of 8, the size drops by 8 and the position gains 6, so OffsetMax
    // changes by 6 - 8 x 0.75 = 0.
    sizeDelta -= shift;
    anchoredPosition += shift * (Vector2::One() - pivot);
}

void UiRect::SetOffsetMax(Vector2 value) {
    const Vector2 shift = value - OffsetMax();
    sizeDelta += shift;
    anchoredPosition += shift * pivot;
}

void UiRect::SetSizeWithCurrentAnchors(RectAxis axis, float size, const Rect& parentRect) {
    const int a = static_cast<int>(axis);
    // Anchors 0 and 1 in a parent 200 wide already span 200, so a size of 50 is stored as -150.
    sizeDelta[a] = size - parentRect.Size()[a] * (anchorMax[a] - anchorMin[a]);
}

void UiRect::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    const int a = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == RectEdge::Top || edge == RectEdge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    anchorMin[a] = anchor;
    anchorMax[a] = anchor;
    sizeDelta[a] = size;
    // Right edge, inset 10, size 30, pivot 0.5: -10 - 15 = -25.
    anchoredPosition[a] = fromEnd ? -inset - size * (1.0f - pivot[a]) : inset + size * pivot[a];
}

}  // namespace kubrin

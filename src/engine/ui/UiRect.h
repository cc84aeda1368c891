#pragma once
// The UI rectangle formula, in one place.
//
// A UI rectangle sits inside its parent's rectangle. Each edge is
//     edge = offset + anchor x parent size
// measured from the parent rectangle's min corner, with anchorMin / offsetMin
// giving the left and bottom edges and anchorMax / offsetMax the right and top
// ones. The anchored position and the size offset are the same two offsets
// seen from the pivot (a fraction of the rectangle's own size):
//     offsetMin = anchoredPosition - sizeDelta * pivot
//     offsetMax = anchoredPosition + sizeDelta * (1 - pivot)
// The stored values are the anchors, the pivot, the anchored position and the
// size offset; everything else is derived from them.
//
//   Place(parentRect)                      the formula: own rect + local position of the pivot
//   OffsetMin/Max, SetOffsetMin/Max        lower-left / upper-right offsets
//   AnchoredPositionFor(localPos, parent)  inverse of Place (someone moved the node)
//   SetSizeWithCurrentAnchors              size along one axis, anchors kept
//   SetInsetAndSizeFromParentEdge          pin to one parent edge (what layout groups do)
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace kubrin {

enum class RectAxis { Horizontal = 0, Vertical = 1 };
enum class RectEdge { Left, Right, Top, Bottom };

struct UiRect {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};

    struct Placement {
        Rect rect;              // own rectangle, relative to the own pivot
        Vector2 localPosition;  // the pivot in the parent's space (relative to the parent's pivot)
    };

    // The one formula. parentRect is the parent's own rectangle (relative to its pivot).
    Placement Place(const Rect& parentRect) const;

    // The anchored position that puts the pivot at `localPosition`.
    Vector2 AnchoredPositionFor(Vector2 localPosition, const Rect& parentRect) const;

    Vector2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vector2 OffsetMax() const { return anchoredPosition + sizeDelta * (Vector2::One() - pivot); }
    // Move one corner and keep the other where it is.
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);

    void SetSizeWithCurrentAnchors(RectAxis axis, float size, const Rect& parentRect);
    // Anchors both ends of the axis to the edge, `inset` away from it, with the given size.
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

    friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace kubrin

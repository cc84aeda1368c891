#pragma once
// Layout arithmetic of the layout groups, as plain functions on sizes.
//
// Positions are measured from the group's start edge inwards: from the left
// edge horizontally and from the top edge vertically (lists grow downwards).
//
//   LayoutSize                       min / preferred / flexible size on one axis
//   AlignmentOnAxis                  where TextAnchor's nine alignments put spare space
//   StackTotals, StackAlong/Across   horizontal and vertical layout groups
//   GridShape, GridPlace, GridTotals grid layout group
#include <vector>

#include "engine/math/Vector.h"
#include "engine/text/TextGenerator.h"   // TextAnchor, shared with text alignment

namespace kubrin {

// One layout element's sizes on one axis. flexible is a share of any space
// left over; 0 takes none.
struct LayoutSize {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
};

// 0, 0.5 or 1: where surplus space goes on that axis (0 = at the far end,
// i.e. children hug the start edge: left horizontally, top vertically).
float AlignmentOnAxis(TextAnchor anchor, int axis);

struct Padding {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
    float Start(int axis) const { return axis == 0 ? left : top; }
    float Sum(int axis) const { return axis == 0 ? Horizontal() : Vertical(); }
};

// A child as a stacking group sees it on one axis.
struct StackChild {
    LayoutSize size;      // used when the group controls the child's size
    float currentSize;    // the child's own size when it does not
};

struct StackSettings {
    Padding padding;
    float spacing = 0.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool controlSize = false;   // the group sets the children's sizes
    bool forceExpand = false;   // children take a flexible share of at least 1
};

// Where one child goes on one axis: position from the start edge, and size.
struct LayoutSlot {
    float position = 0.0f;
    float size = 0.0f;
};

// The group's own min / preferred / flexible size on `axis`. `along` is true
// on the axis the children are stacked on.
LayoutSize StackTotals(const std::vector<StackChild>& children, const StackSettings& s, int axis, bool along);

// Children one after another along the axis, inside a group of `groupSize`.
std::vector<LayoutSlot> StackAlong(const std::vector<StackChild>& children, const StackSettings& s, int axis,
                                   float groupSize);
// Each child on its own across the stacking axis.
std::vector<LayoutSlot> StackAcross(const std::vector<StackChild>& children, const StackSettings& s, int axis,
                                    float groupSize);

enum class GridCorner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
enum class GridAxis { Horizontal = 0, Vertical = 1 };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

struct GridSettings {
    Padding padding;
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;
};

// The cell of each of `count` children inside a group of `groupSize`:
// x from the left edge, y from the top edge, to the cell's corner nearest them.
std::vector<Vector2> GridPlace(int count, const GridSettings& s, Vector2 groupSize);
// The grid's own sizes: horizontal (axis 0) does not depend on the group's
// size; vertical (axis 1) uses the group's width for a flexible grid.
LayoutSize GridTotals(int count, const GridSettings& s, int axis, float groupWidth);

}  // namespace kubrin

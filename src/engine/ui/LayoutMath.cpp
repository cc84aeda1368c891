/*
 * Works out sizes and positions for stacked and gridded children from plain values, keeping no
 * state between calls. A stack is measured by StackTotals, which StackAlong calls again to learn
 * how much room is left to share out or how far to shrink; StackAcross needs no totals, since it
 * fits each child on its own. ChildSizes feeds all three, so measuring and placing see the same
 * numbers. The grid pair shares FlexibleCount in the same way: GridTotals predicts the rows for a
 * width, and GridPlace later fills the real size.
 */
#include "engine/ui/LayoutMath.h"

#include <climits>
#include <cmath>

#include "engine/math/Mathf.h"

namespace kubrin {

// Reads the anchor's number as row * 3 + column, so it depends on the enum's order. Value 5 gives
// 5 % 3 = 2, hence 1.0 horizontally, and 5 / 3 = 1, hence 0.5 vertically.
float AlignmentOnAxis(TextAnchor anchor, int axis) {
    const int a = static_cast<int>(anchor);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

namespace {

LayoutSize ChildSizes(const StackChild& c, const StackSettings& s) {
    LayoutSize out;
    if (s.controlSize) {
        out = c.size;
    } else {
        // With min equal to preferred, the interpolation in StackAlong cannot change the size of a
        // child the group does not control.
        out.min = c.currentSize;
        out.preferred = c.currentSize;
        out.flexible = 0.0f;
    }
    // Applied after both branches, so an uncontrolled child also gets a larger cell, although its
    // own size stays as it is. A share already above 1 is kept.
    if (s.forceExpand) out.flexible = Mathf::Max(out.flexible, 1.0f);
    return out;
}

// Offset from the start edge of a block of `required` units (padding excluded).
float StartOffset(const StackSettings& s, int axis, float groupSize, float required) {
    // The surplus may be negative. Centred content that is 20 units too large starts 10 units
    // before the padding edge and overflows equally on both sides.
    const float surplus = groupSize - (required + s.padding.Sum(axis));
    return s.padding.Start(axis) + surplus * AlignmentOnAxis(s.alignment, axis);
}

}  // namespace

// Along the axis, sizes add up; across it, the largest child decides. Three children of min 10
// with spacing 5 and padding 4 in sum give 4 + 3 * 15 - 5 = 44 along, but 10 + 4 = 14 across.
LayoutSize StackTotals(const std::vector<StackChild>& children, const StackSettings& s, int axis, bool along) {
    const float padding = s.padding.Sum(axis);
    LayoutSize total{padding, padding, 0.0f};
    for (const StackChild& c : children) {
        const LayoutSize sz = ChildSizes(c, s);
        if (along) {
            total.min += sz.min + s.spacing;
            total.preferred += sz.preferred + s.spacing;
            total.flexible += sz.flexible;
        } else {
            total.min = Mathf::Max(sz.min + padding, total.min);
            total.preferred = Mathf::Max(sz.preferred + padding, total.preferred);
            total.flexible = Mathf::Max(sz.flexible, total.flexible);
        }
    }
    // The loop added one gap per child, and n children have n - 1 gaps. An empty group added none,
    // so it must keep its bare padding.
    if (along && !children.empty()) {
        total.min -= s.spacing;
        total.preferred -= s.spacing;
    }
    // A child may prefer less than its min. Raising the total keeps the shrink range in StackAlong
    // from turning negative.
    total.preferred = Mathf::Max(total.min, total.preferred);
    return total;
}

// Takes one of three courses. Two children of min 20 and preferred 30, with flexible shares 1 and
// 3 and no padding or spacing, total 60. In a group of 100 the surplus of 40 gives a multiplier of
// 10 and cells of 40 and 60. In a group of 50 the factor is (50 - 40) / 20 = 0.5 and both cells
// are 25. Without flexible shares, the surplus moves the whole block instead.
std::vector<LayoutSlot> StackAlong(const std::vector<StackChild>& children, const StackSettings& s, int axis,
                                   float groupSize) {
    const LayoutSize total = StackTotals(children, s, axis, true);
    const float alignment = AlignmentOnAxis(s.alignment, axis);
    float pos = s.padding.Start(axis);
    float flexibleMultiplier = 0.0f;
    const float surplus = groupSize - total.preferred;
    if (surplus > 0.0f) {
        // This test also guards the division below. The preferred total already contains the
        // padding and StartOffset adds it again, so it is taken off for that call.
        if (total.flexible == 0.0f)
            pos = StartOffset(s, axis, groupSize, total.preferred - s.padding.Sum(axis));
        else
            flexibleMultiplier = surplus / total.flexible;
    }
    // Short of the preferred size, children shrink from preferred towards min together.
    float minToPreferred = 0.0f;
    // Equal totals would divide by zero. The clamp holds children at min in a group that is too
    // small, so they run past its end, and at preferred in a large one.
    if (total.min != total.preferred)
        minToPreferred = Mathf::Clamp01((groupSize - total.min) / (total.preferred - total.min));

    std::vector<LayoutSlot> out;
    out.reserve(children.size());
    for (const StackChild& c : children) {
        const LayoutSize sz = ChildSizes(c, s);
        float cell = Mathf::Lerp(sz.min, sz.preferred, minToPreferred) + sz.flexible * flexibleMultiplier;
        // An uncontrolled child keeps its size and is aligned inside its cell: size 50 in a cell
        // of 80, centred, is shifted by 15.
        if (s.controlSize)
            out.push_back({pos, cell});
        else
            out.push_back({pos + (cell - c.currentSize) * alignment, c.currentSize});
        // Advances by the cell and not by the child's size, so space given to a child is not
        // reused by the next.
        pos += cell + s.spacing;
    }
    return out;
}

std::vector<LayoutSlot> StackAcross(const std::vector<StackChild>& children, const StackSettings& s, int axis,
                                    float groupSize) {
    const float inner = groupSize - s.padding.Sum(axis);
    const float alignment = AlignmentOnAxis(s.alignment, axis);
    std::vector<LayoutSlot> out;
    out.reserve(children.size());
    for (const StackChild& c : children) {
        const LayoutSize sz = ChildSizes(c, s);
        // With an inner size of 80, a child of min 20 and preferred 50 gets 50, or 80 if it is
        // flexible. A min of 90 in a flexible child wins over the inner size and overflows the
        // padding.
        const float required = Mathf::Clamp(inner, sz.min, sz.flexible > 0.0f ? groupSize : sz.preferred);
        const float start = StartOffset(s, axis, groupSize, required);
        if (s.controlSize)
            out.push_back({start, required});
        else
            out.push_back({start + (required - c.currentSize) * alignment, c.currentSize});
    }
    return out;
}

namespace {

// Adding the remainder test, rather than b - 1 before dividing, avoids overflow when b is INT_MAX.
// Callers pass b of at least 1.
int CeilDiv(int a, int b) { return a / b + (a % b > 0 ? 1 : 0); }

// n cells need n - 1 gaps, so one spacing is added to the space first: 320 units with cells of 100
// and spacing 10 give 330 / 110 = 3. The small constant keeps rounding from losing a cell that
// fits exactly. A pitch of zero or less has no limit, and GridPlace clamps the result to the child
// count.
int FlexibleCount(float space, float padding, float cell, float spacing) {
    if (cell + spacing <= 0.0f) return INT_MAX;
    return Mathf::Max(1, Mathf::FloorToInt((space - padding + spacing + 0.001f) / (cell + spacing)));
}

float GridStartOffset(const GridSettings& s, int axis, float groupSize, float required) {
    const float surplus = groupSize - (required + s.padding.Sum(axis));
    return s.padding.Start(axis) + surplus * AlignmentOnAxis(s.alignment, axis);
}

}  // namespace

std::vector<Vector2> GridPlace(int count, const GridSettings& s, Vector2 groupSize) {
    std::vector<Vector2> out;
    if (count <= 0) return out;
    const int constraintCount = Mathf::Max(1, s.constraintCount);
    int cellsX = 1, cellsY = 1;
    switch (s.constraint) {
    case GridConstraint::FixedColumnCount:
        cellsX = constraintCount;
        if (count > cellsX) cellsY = CeilDiv(count, cellsX);
        break;
    case GridConstraint::FixedRowCount:
        cellsY = constraintCount;
        if (count > cellsY) cellsX = CeilDiv(count, cellsY);
        break;
    case GridConstraint::Flexible:
        cellsX = FlexibleCount(groupSize.x, s.padding.Horizontal(), s.cellSize.x, s.spacing.x);
        cellsY = FlexibleCount(groupSize.y, s.padding.Vertical(), s.cellSize.y, s.spacing.y);
        break;
    }
    // Splits the corner's number into bits: odd values start at the right, values from 2 up start
    // at the bottom.
    const int cornerX = static_cast<int>(s.startCorner) % 2;
    const int cornerY = static_cast<int>(s.startCorner) / 2;
    int perMainAxis, usedX, usedY;
    // The used counts describe the block that gets aligned, not the cells that could fit. Five
    // children in three columns use 3 by CeilDiv(5, 3) = 2, while two children use only 2 of the 3
    // columns.
    if (s.startAxis == GridAxis::Horizontal) {
        perMainAxis = cellsX;
        usedX = Mathf::Clamp(cellsX, 1, count);
        usedY = Mathf::Clamp(cellsY, 1, CeilDiv(count, perMainAxis));
    } else {
        perMainAxis = cellsY;
        usedY = Mathf::Clamp(cellsY, 1, count);
        usedX = Mathf::Clamp(cellsX, 1, CeilDiv(count, perMainAxis));
    }
    const Vector2 required{usedX * s.cellSize.x + (usedX - 1) * s.spacing.x,
                           usedY * s.cellSize.y + (usedY - 1) * s.spacing.y};
    const Vector2 start{GridStartOffset(s, 0, groupSize.x, required.x), GridStartOffset(s, 1, groupSize.y, required.y)};
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int x, y;
        if (s.startAxis == GridAxis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors the index inside the used block, so the aligned start stays valid: with 3
        // columns used, column 0 becomes 2.
        if (cornerX == 1) x = usedX - 1 - x;
        if (cornerY == 1) y = usedY - 1 - y;
        out.push_back({start.x + (s.cellSize.x + s.spacing.x) * static_cast<float>(x),
                       start.y + (s.cellSize.y + s.spacing.y) * static_cast<float>(y)});
    }
    return out;
}

LayoutSize GridTotals(int count, const GridSettings& s, int axis, float groupWidth) {
    const int constraintCount = Mathf::Max(1, s.constraintCount);
    const float n = static_cast<float>(Mathf::Max(0, count));
    if (axis == 0) {
        int minColumns, preferredColumns;
        if (s.constraint == GridConstraint::FixedColumnCount) {
            minColumns = preferredColumns = constraintCount;
        } else if (s.constraint == GridConstraint::FixedRowCount) {
            // The subtraction keeps a quotient just above a whole number from being rounded up to
            // an extra column.
            minColumns = preferredColumns = Mathf::CeilToInt(n / static_cast<float>(constraintCount) - 0.001f);
        } else {
            // A flexible grid can shrink to one column and prefers a roughly square shape: 10
            // children give a root of about 3.16, so 4 columns.
            minColumns = 1;
            preferredColumns = Mathf::CeilToInt(std::sqrt(n));
        }
        const float step = s.cellSize.x + s.spacing.x;
        return {s.padding.Horizontal() + step * static_cast<float>(minColumns) - s.spacing.x,
                s.padding.Horizontal() + step * static_cast<float>(preferredColumns) - s.spacing.x, -1.0f};
    }
    int rows;
    if (s.constraint == GridConstraint::FixedColumnCount) {
        rows = Mathf::CeilToInt(n / static_cast<float>(constraintCount) - 0.001f);
    } else if (s.constraint == GridConstraint::FixedRowCount) {
        rows = constraintCount;
    } else {
        // Uses the same column count as GridPlace, so the width passed in must be the one the grid
        // will really have. Seven children in three columns need 3 rows.
        const int columns = FlexibleCount(groupWidth, s.padding.Horizontal(), s.cellSize.x, s.spacing.x);
        rows = Mathf::CeilToInt(n / static_cast<float>(columns));
    }
    const float space = s.padding.Vertical() + (s.cellSize.y + s.spacing.y) * static_cast<float>(rows) - s.spacing.y;
    return {space, space, -1.0f};
}

}  // namespace kubrin

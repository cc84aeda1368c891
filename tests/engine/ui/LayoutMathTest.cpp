// Layout group arithmetic: stacking with padding, spacing, alignment and
// flexible sizes; grids with constraints and start corners.
#include <gtest/gtest.h>

#include "engine/ui/LayoutMath.h"

namespace kubrin {
namespace {

// A child whose minimum and preferred sizes both equal its current size and which takes no share
// of spare room. The braces hold minimum, preferred and flexible, followed by the current size.
StackChild Fixed(float size) { return {{size, size, 0}, size}; }

TEST(LayoutMathTest, StacksFixedChildrenWithPaddingSpacingAndAlignment) {
    StackSettings s;
    s.padding = {10, 20, 30, 40};
    s.spacing = 5;
    const std::vector<StackChild> children = {Fixed(100), Fixed(50), Fixed(80)};

    // Axis 1 is vertical, so it picks the top and bottom padding, 30 and 40. Three children have
    // two gaps between them, which makes 310 in all.
    const LayoutSize total = StackTotals(children, s, 1, true);
    EXPECT_FLOAT_EQ(total.preferred, 30 + 40 + 100 + 50 + 80 + 2 * 5);
    EXPECT_FLOAT_EQ(total.min, total.preferred);

    struct Case {
        TextAnchor alignment;
        float first;  // top of the first child
    };
    // 500 high, 310 used: 190 spare goes below, around or above the block.
    const Case cases[] = {{TextAnchor::UpperLeft, 30}, {TextAnchor::MiddleCenter, 30 + 95}, {TextAnchor::LowerRight, 30 + 190}};
    for (const Case& c : cases) {
        s.alignment = c.alignment;
        const std::vector<LayoutSlot> slots = StackAlong(children, s, 1, 500);
        ASSERT_EQ(slots.size(), 3u);
        EXPECT_FLOAT_EQ(slots[0].position, c.first);
        // The offsets within the block do not depend on the alignment: 100 + 5 = 105, then 105 +
        // 50 + 5 = 160.
        EXPECT_FLOAT_EQ(slots[1].position, c.first + 105);
        EXPECT_FLOAT_EQ(slots[2].position, c.first + 160);
        EXPECT_FLOAT_EQ(slots[2].size, 80);
    }
}

TEST(LayoutMathTest, PlacesChildrenAcrossTheStackingAxis) {
    StackSettings s;
    s.padding = {10, 20, 0, 0};
    const std::vector<StackChild> children = {{{40, 100, 0}, 100}};
    struct Case {
        TextAnchor alignment;
        bool control, expand;
        LayoutSlot slot;
    };
    // The inner width is 300 - 10 - 20 = 270. A child of 100 leaves 170 spare, of which the centre
    // takes 85 and the right side all. Control alone gives the preferred 100; only with expansion
    // does the child fill 270, and then alignment has nothing left to shift.
    const Case cases[] = {
        {TextAnchor::UpperLeft, false, false, {10, 100}},
        {TextAnchor::UpperCenter, false, false, {10 + 85, 100}},
        {TextAnchor::UpperRight, false, false, {10 + 170, 100}},
        {TextAnchor::UpperLeft, true, false, {10, 100}},
        {TextAnchor::UpperCenter, true, true, {10, 270}},  // expands to the inner width
    };
    for (const Case& c : cases) {
        s.alignment = c.alignment;
        s.controlSize = c.control;
        s.forceExpand = c.expand;
        const LayoutSlot slot = StackAcross(children, s, 0, 300)[0];
        EXPECT_FLOAT_EQ(slot.position, c.slot.position);
        EXPECT_FLOAT_EQ(slot.size, c.slot.size);
    }
}

TEST(LayoutMathTest, ControlledSizesShareSurplusAndShrinkTowardsMin) {
    StackSettings s;
    s.spacing = 10;
    s.controlSize = true;
    // Both current sizes are 0 to show that they are ignored once the group controls sizes; only
    // the flexible share, 1 against 0, tells the children apart.
    const std::vector<StackChild> children = {{{50, 100, 1}, 0}, {{50, 100, 0}, 0}};
    struct Case {
        float width;
        LayoutSlot a, b;
    };
    // The spacing of 10 comes off first. At 400 that leaves 390, which is 190 over the preferred
    // 200. At 160 it leaves 150, halfway between the minimum total of 100 and 200, so each child
    // gets 75. At 50 the children overflow to 110 instead of going below their minimum.
    const Case cases[] = {
        {400, {0, 290}, {300, 100}},  // 190 spare all to the flexible child
        {210, {0, 100}, {110, 100}},  // exactly preferred
        {160, {0, 75}, {85, 75}},     // halfway between min and preferred
        {50, {0, 50}, {60, 50}},      // below min: children keep their min
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<LayoutSlot> slots = StackAlong(children, s, 0, c.width);
        EXPECT_FLOAT_EQ(slots[0].position, c.a.position);
        EXPECT_FLOAT_EQ(slots[0].size, c.a.size);
        EXPECT_FLOAT_EQ(slots[1].position, c.b.position);
        EXPECT_FLOAT_EQ(slots[1].size, c.b.size);
    }
    // No children means no gaps either; counting one gap fewer than children would give -10 here.
    EXPECT_TRUE(StackAlong({}, s, 0, 100).empty());
    EXPECT_FLOAT_EQ(StackTotals({}, s, 0, true).preferred, 0);
}

TEST(LayoutMathTest, GridFillsRowsColumnsAndCorners) {
    GridSettings s;
    // Left and top padding of 5. The flexible case has 325 to fill: three cells need 320, a fourth
    // would need 430.
    s.padding = {5, 0, 5, 0};
    s.cellSize = {100, 100};
    s.spacing = {10, 10};
    struct Case {
        const char* name;
        GridConstraint constraint;
        int constraintCount;
        GridCorner corner;
        GridAxis axis;
        std::vector<Vector2> cells;
    };
    // Positions are upper left cell corners with y growing downwards. The start corner only
    // changes the filling order inside the block: from the upper right, the first cell is at 115,
    // the second of two columns, not at the right edge of the 330. From the lower left, the first
    // row is at 115 and the second above it at 5.
    const Case cases[] = {
        {"flexible: three fit across 330", GridConstraint::Flexible, 0, GridCorner::UpperLeft, GridAxis::Horizontal,
         {{5, 5}, {115, 5}, {225, 5}, {5, 115}, {115, 115}}},
        {"two columns from the upper right", GridConstraint::FixedColumnCount, 2, GridCorner::UpperRight,
         GridAxis::Horizontal, {{115, 5}, {5, 5}, {115, 115}, {5, 115}, {115, 225}}},
        {"two rows, filled down first", GridConstraint::FixedRowCount, 2, GridCorner::UpperLeft, GridAxis::Vertical,
         {{5, 5}, {5, 115}, {115, 5}, {115, 115}, {225, 5}}},
        {"from the lower left", GridConstraint::FixedColumnCount, 3, GridCorner::LowerLeft, GridAxis::Horizontal,
         {{5, 115}, {115, 115}, {225, 115}, {5, 5}, {115, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.constraint = c.constraint;
        s.constraintCount = c.constraintCount;
        s.startCorner = c.corner;
        s.startAxis = c.axis;
        const std::vector<Vector2> cells = GridPlace(5, s, {330, 400});
        ASSERT_EQ(cells.size(), c.cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_FLOAT_EQ(cells[i].x, c.cells[i].x) << i;
            EXPECT_FLOAT_EQ(cells[i].y, c.cells[i].y) << i;
        }
    }
}

TEST(LayoutMathTest, GridSizesFollowTheConstraint) {
    // The cell size stays at its default of 100, which is where the steps of 110 below come from.
    GridSettings s;
    s.padding = {5, 0, 5, 0};
    s.spacing = {10, 10};
    s.constraint = GridConstraint::FixedColumnCount;
    s.constraintCount = 2;
    EXPECT_FLOAT_EQ(GridTotals(5, s, 0, 0).preferred, 5 + 2 * 110 - 10);
    // Five cells in two columns need three rows, the last one half empty.
    EXPECT_FLOAT_EQ(GridTotals(5, s, 1, 0).preferred, 5 + 3 * 110 - 10);
    s.constraint = GridConstraint::Flexible;
    // A flexible grid must know the width before it can tell its height: 330 holds three per row,
    // so five cells take two rows.
    EXPECT_FLOAT_EQ(GridTotals(5, s, 1, 330).preferred, 5 + 2 * 110 - 10);  // three per row
    // Centred grid: the block of two cells sits in the middle of 400.
    s.alignment = TextAnchor::MiddleCenter;
    s.padding = {};
    const std::vector<Vector2> cells = GridPlace(2, s, {400, 100});
    // Centring counts the columns in use, not those that would fit. The 400 could hold three
    // cells, but two are placed, so the block is 210 wide and starts at 95.
    EXPECT_FLOAT_EQ(cells[0].x, (400 - 210) / 2.0f);
    EXPECT_FLOAT_EQ(cells[1].x, (400 - 210) / 2.0f + 110);
}

}  // namespace
}  // namespace kubrin

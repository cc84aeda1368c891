// UI rectangle placement, offsets and canvas scaling.
#include <gtest/gtest.h>

#include "engine/ui/CanvasScaling.h"
#include "engine/ui/UiRect.h"

namespace kubrin {
namespace {

::testing::AssertionResult NearRect(const Rect& a, const Rect& b, float tol = 1e-3f) {
    // Absolute tolerance, because a placement multiplies fractions by sizes in float. A NaN in a
    // field fails the comparison, since `<=` is false for it.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.width - b.width) <= tol &&
        std::fabs(a.height - b.height) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.width << ", " << a.height
                                         << ") vs (" << b.x << ", " << b.y << ", " << b.width << ", " << b.height
                                         << ")";
}

::testing::AssertionResult NearV(Vector2 a, Vector2 b, float tol = 1e-3f) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

// A full 1080 x 1920 canvas with its pivot in the middle.
const Rect kCanvas(-540.0f, -960.0f, 1080.0f, 1920.0f);

// One row of the placement grid. The rows below fill it by position, so reordering these fields
// silently changes the meaning of each row.
struct PlaceCase {
    const char* name;
    Rect parent;
    // Anchors and pivot are fractions, of the parent and of the own rectangle. The other two are
    // in units. The size is the anchor span times the parent size, plus sizeDelta, so with equal
    // anchors sizeDelta is the size itself.
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    // Relative to the own pivot, so its min corner is -pivot x size: 200 x 100 with pivot (0, 1)
    // gives (0, -100, 200, 100).
    Rect rect;              // expected own rect
    // The parent's min corner, plus the point at the pivot's fraction between the anchors, plus
    // anchoredPosition.
    Vector2 localPosition;  // expected pivot position in the parent
};

// Worked row, the top bar: the width is 1080 + 0 and the height 0 + 200. Its pivot sits at the top
// anchor moved down by 156, so y = -960 + 1920 - 156 = 804, and its own rectangle hangs from y =
// -200 to 0.
const PlaceCase kPlaceCases[] = {
    {"centred", kCanvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50},
     {-50, -25, 100, 50}, {0, 0}},
    {"centred, moved", kCanvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -40}, {100, 50},
     {-50, -25, 100, 50}, {30, -40}},
    {"top-left corner, pivot top-left", kCanvas, {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100},
     {0, -100, 200, 100}, {-520, 930}},
    {"bottom-right corner, pivot bottom-right", kCanvas, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {50, 60},
     {-50, 0, 50, 60}, {530, -950}},
    {"stretched both ways", kCanvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0},
     {-540, -960, 1080, 1920}, {0, 0}},
    {"stretched, shrunk by 40 x 60 and moved", kCanvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60},
     {-520, -930, 1040, 1860}, {-10, -10}},
    {"top bar stretched across, pivot at its top", kCanvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, -156}, {0, 200},
     {-540, -200, 1080, 200}, {0, 804}},
    {"left column stretched down", kCanvas, {0, 0}, {0, 1}, {0, 0.5f}, {40, 0}, {300, -100},
     {0, -910, 300, 1820}, {-500, 0}},
    {"parent pivot at its min corner", {0, 0, 400, 300}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
     {100, 100}, {-50, -50, 100, 100}, {200, 150}},
    {"anchors apart, pivot off centre", {0, 0, 400, 300}, {0.25f, 0.5f}, {0.75f, 1}, {0, 1}, {5, 0}, {10, 0},
     {0, -150, 210, 150}, {105, 300}},
};

// Each row is checked three ways: the placement itself, the same edges computed from the offsets,
// and the way back from a node position to anchoredPosition. An error in one formula then shows as
// a disagreement with the others.
TEST(UiRectTest, PlacesRectanglesForAnchorPivotAndOffsetGrid) {
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        UiRect r;
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.anchoredPosition;
        r.sizeDelta = c.sizeDelta;
        const UiRect::Placement p = r.Place(c.parent);
        EXPECT_TRUE(NearRect(p.rect, c.rect));
        EXPECT_TRUE(NearV(p.localPosition, c.localPosition));
        // Edges agree with offset + anchor x parent size from the parent's min corner.
        const Vector2 minEdge = c.parent.Min() + r.OffsetMin() + r.anchorMin * c.parent.Size();
        // The upper offset counts from the upper anchor. In the last row it is 5 + 10 = 15 in x,
        // so the right edge is 0.75 x 400 + 15 = 315, which is the pivot at 105 plus the width of
        // 210.
        const Vector2 maxEdge = c.parent.Min() + r.OffsetMax() + r.anchorMax * c.parent.Size();
        // The own rectangle is relative to the pivot, so adding the pivot's position brings its
        // corners into the parent's space.
        EXPECT_TRUE(NearV(p.localPosition + p.rect.Min(), minEdge));
        EXPECT_TRUE(NearV(p.localPosition + p.rect.Max(), maxEdge));
        // Moving the node back gives the same anchored position.
        EXPECT_TRUE(NearV(r.AnchoredPositionFor(p.localPosition, c.parent), c.anchoredPosition));
    }
}

// Moving one corner has to change both sizeDelta and anchoredPosition. In the first case the
// offsets start at (13, 19) and (-7, -11). Setting the lower one to (12, 34) makes sizeDelta (-19,
// -45) and anchoredPosition (2.5, 11.5).
TEST(UiRectTest, OffsetSettersMoveOneCornerAndKeepTheOther) {
    struct Case {
        Vector2 pivot;
        bool setMin;
        Vector2 value;
    };
    // Off-centre pivots matter here: the pivot decides how a size change is split between the two
    // corners.
    const Case cases[] = {
        {{0.5f, 0.5f}, true, {12, 34}}, {{0.5f, 0.5f}, false, {-12, -34}}, {{0, 1}, true, {-5, 7}},
        {{1, 0}, false, {9, -3}},       {{0.2f, 0.8f}, true, {0, 156}},
    };
    for (const Case& c : cases) {
        UiRect r;
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.pivot = c.pivot;
        r.anchoredPosition = {3, 4};
        r.sizeDelta = {-20, -30};
        // Taken before the setter runs, because both offsets are derived from the fields it
        // changes.
        const Vector2 otherBefore = c.setMin ? r.OffsetMax() : r.OffsetMin();
        if (c.setMin)
            r.SetOffsetMin(c.value);
        else
            r.SetOffsetMax(c.value);
        EXPECT_TRUE(NearV(c.setMin ? r.OffsetMin() : r.OffsetMax(), c.value));
        EXPECT_TRUE(NearV(c.setMin ? r.OffsetMax() : r.OffsetMin(), otherBefore));
    }
}

// A full-screen layer making room for a 156-unit banner: first the bottom
// edge rises (lower-left offset), then the top edge drops (upper-right offset).
TEST(UiRectTest, BannerOffsetsShrinkAFullScreenLayerFromOneEdge) {
    // The pivot stays at its default. The checks below add the pivot position to the rectangle, so
    // they compare edges and do not depend on where the pivot is.
    UiRect layer;
    layer.anchorMin = {0, 0};
    layer.anchorMax = {1, 1};
    layer.sizeDelta = {0, 0};
    const UiRect::Placement before = layer.Place(kCanvas);

    layer.SetOffsetMin({0, 156});
    UiRect::Placement p = layer.Place(kCanvas);
    EXPECT_NEAR(p.rect.height, 1920 - 156, 1e-3f);
    EXPECT_NEAR(p.localPosition.y + p.rect.YMin(), -960 + 156, 1e-3f);
    // The top edge must not move while the bottom one rises.
    EXPECT_NEAR(p.localPosition.y + p.rect.YMax(), before.localPosition.y + before.rect.YMax(), 1e-3f);
    EXPECT_NEAR(p.rect.width, 1080, 1e-3f);

    // Puts the bottom edge back first, so that the second half measures the top edge alone.
    layer.SetOffsetMin({0, 0});
    layer.SetOffsetMax({0, -156});
    p = layer.Place(kCanvas);
    EXPECT_NEAR(p.localPosition.y + p.rect.YMax(), 960 - 156, 1e-3f);
    EXPECT_NEAR(p.localPosition.y + p.rect.YMin(), -960, 1e-3f);
    EXPECT_TRUE(NearV(layer.OffsetMin(), {0, 0}));
}

TEST(UiRectTest, InsetFromEdgeAndSizeWithAnchors) {
    // The min corner is not the origin, so an inset wrongly counted from zero would show.
    const Rect parent(-150, -100, 300, 200);
    struct Case {
        RectEdge edge;
        float inset, size;
    };
    // A positive inset points into the parent. Right with 10 and 50 spans x from 90 to 140, and
    // Top with 20 and 40 spans y from 40 to 80.
    const Case cases[] = {
        {RectEdge::Left, 10, 50}, {RectEdge::Right, 10, 50}, {RectEdge::Top, 20, 40}, {RectEdge::Bottom, 0, 70}};
    for (const Case& c : cases) {
        UiRect r;
        r.pivot = {0.3f, 0.7f};
        r.SetInsetAndSizeFromParentEdge(c.edge, c.inset, c.size);
        const UiRect::Placement p = r.Place(parent);
        const Vector2 lo = p.localPosition + p.rect.Min(), hi = p.localPosition + p.rect.Max();
        // Checks only the axis that the edge belongs to.
        switch (c.edge) {
        case RectEdge::Left: EXPECT_NEAR(lo.x, parent.XMin() + c.inset, 1e-3f); EXPECT_NEAR(p.rect.width, c.size, 1e-3f); break;
        case RectEdge::Right: EXPECT_NEAR(hi.x, parent.XMax() - c.inset, 1e-3f); EXPECT_NEAR(p.rect.width, c.size, 1e-3f); break;
        case RectEdge::Top: EXPECT_NEAR(hi.y, parent.YMax() - c.inset, 1e-3f); EXPECT_NEAR(p.rect.height, c.size, 1e-3f); break;
        case RectEdge::Bottom: EXPECT_NEAR(lo.y, parent.YMin() + c.inset, 1e-3f); EXPECT_NEAR(p.rect.height, c.size, 1e-3f); break;
        }
    }
    UiRect stretched;
    stretched.anchorMin = {0.25f, 0};
    stretched.anchorMax = {0.75f, 1};
    // The anchors stay apart, so sizeDelta has to make up the difference: 100 - 0.5 x 300 = -50
    // across, and 50 - 200 = -150 down.
    stretched.SetSizeWithCurrentAnchors(RectAxis::Horizontal, 100, parent);
    stretched.SetSizeWithCurrentAnchors(RectAxis::Vertical, 50, parent);
    EXPECT_TRUE(NearV(stretched.Place(parent).rect.Size(), {100, 50}));
    EXPECT_TRUE(NearV(stretched.sizeDelta, {-50, -150}));
}

TEST(CanvasScalingTest, BlendsWidthAndHeightRatiosInLogSpace) {
    struct Case {
        Vector2 screen;
        float match;
        float expected;
    };
    // At 2160 x 1920 the ratios are 2 and 1, and an even blend of their logarithms gives sqrt(2),
    // where a plain average would give 1.5. Match 0 takes the width ratio alone and match 1 the
    // height ratio. A zero width has no usable logarithm and yields 1.
    const Case cases[] = {
        {{540, 960}, 0.5f, 0.5f},        {{1080, 1920}, 0.5f, 1.0f},      {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
        {{1080, 2400}, 0.5f, std::sqrt(1.25f)}, {{2160, 1920}, 0.0f, 2.0f}, {{2160, 1920}, 1.0f, 1.0f},
        {{720, 1280}, 0.5f, 2.0f / 3.0f}, {{0, 960}, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        EXPECT_NEAR(CanvasScaling::ScaleFactor(c.screen, CanvasScaling::kReferenceResolution, c.match), c.expected,
                    1e-5f);
    }
}

}  // namespace
}  // namespace kubrin

/*
 * Pins down the arithmetic of colours, rectangles, rays, planes and boxes with small values worked
 * out by hand. Several tests change one Rect or Bounds step by step, so each expected number
 * depends on the calls before it and the order matters. Edge rules differ between the types: a
 * Rect excludes its maximum edges, while a Bounds counts its faces as inside.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/MathExpect.h"
#include "engine/math/Math.h"

using namespace kubrin;
using kubrin::testing::Near;

TEST(Color, Color32ConversionsRoundAndClamp) {
    struct Case { float f; std::uint8_t byte; };
    // A channel is clamped to 0..1, scaled by 255 and rounded. 0.0019 gives 0.48 and becomes 0,
    // 0.0021 gives 0.54 and becomes 1, and 0.5 gives 127.5 and becomes 128. NaN must come out as
    // 0.
    const Case cases[] = {
        {0.0f, 0}, {1.0f, 255}, {0.5f, 128}, {-1.0f, 0}, {2.0f, 255}, {NAN, 0},
        {100.0f / 255.0f, 100}, {0.2f, 51}, {0.0019f, 0}, {0.0021f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "f=" << c.f);
        const Color32 c32 = Color{c.f, c.f, c.f, c.f};
        EXPECT_EQ(c32.r, c.byte);
        EXPECT_EQ(c32.a, c.byte);
    }
    // Every byte survives a trip through Color.
    for (int i = 0; i < 256; ++i) {
        // The loop counts in int because a uint8_t would wrap from 255 to 0 and never end the
        // loop.
        const auto b = static_cast<std::uint8_t>(i);
        const Color32 back = Color(Color32{b, b, b, b});
        ASSERT_EQ(back.g, b);
    }
    const Color fromBytes = Color32{255, 0, 51, 255};
    EXPECT_TRUE((fromBytes == Color{1, 0, 0.2f, 1}));
}

TEST(Color, ArithmeticLerpAndGrayscale) {
    // Alpha is added like the other channels and nothing is clamped, so two opaque colours give an
    // alpha of 2.
    EXPECT_TRUE((Color::Red() + Color::Green() == Color{1, 1, 0, 2}));
    EXPECT_TRUE((Color::White() * 0.5f == Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE((Color::White() * Color{0.2f, 0.4f, 0.6f, 0.8f} == Color{0.2f, 0.4f, 0.6f, 0.8f}));
    // Black and white are both opaque, so alpha stays 1 while the other channels move. In the next
    // line the factor 3 is clamped to 1.
    EXPECT_TRUE((Color::Lerp(Color::Black(), Color::White(), 0.25f) == Color{0.25f, 0.25f, 0.25f, 1}));
    EXPECT_TRUE((Color::Lerp(Color::Black(), Color::White(), 3.0f) == Color::White()));
    EXPECT_TRUE((Color::Clear() == Color{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(Color::White().Grayscale(), 1.0f);
    EXPECT_FLOAT_EQ(Color::Red().Grayscale(), 0.299f);
    EXPECT_FLOAT_EQ(Color(0.1f, 0.7f, 0.3f).MaxColorComponent(), 0.7f);
}

TEST(Color, HsvConversionsRoundTrip) {
    struct Case { Color rgb; float h, s, v; };
    const Case cases[] = {
        {Color::Red(), 0, 1, 1},
        {Color::Green(), 1.0f / 3.0f, 1, 1},
        {Color::Blue(), 2.0f / 3.0f, 1, 1},
        {Color::Magenta(), 5.0f / 6.0f, 1, 1},
        {{0.5f, 0.5f, 0.5f}, 0, 0, 0.5f},
        {Color::Black(), 0, 0, 0},
        {{0.5f, 0.25f, 0.25f}, 0, 0.5f, 0.5f},
        {{0.2f, 0.4f, 0.8f}, (4.0f + (0.2f - 0.4f) / 0.6f) / 6.0f, 0.75f, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "h=" << c.h << " s=" << c.s << " v=" << c.v);
        // Values outside the valid range, so an output that RGBToHSV failed to write would not
        // pass for the 0 expected of greys.
        float h = -1, s = -1, v = -1;
        // In the last case blue is the largest channel, so hue is (4 + (r - g) / (max - min)) / 6
        // = (4 - 1/3) / 6, about 0.611, and saturation is 0.6 / 0.8 = 0.75. Greys have no hue and
        // report 0.
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        EXPECT_TRUE((Color::HSVToRGB(c.h, c.s, c.v) == Color{c.rgb.r, c.rgb.g, c.rgb.b, 1}));
    }
    EXPECT_TRUE((Color::HSVToRGB(1.0f, 1, 1) == Color::Red()));  // hue wraps
    // The last argument decides whether results above 1 are cut to 1 or kept.
    EXPECT_TRUE((Color::HSVToRGB(0, 0, 2.0f, false) == Color::White()));
    EXPECT_TRUE((Color::HSVToRGB(0, 0, 2.0f, true) == Color{2, 2, 2, 1}));
}

TEST(Rect, EdgesContainsAndOverlaps) {
    Rect r{10, 20, 30, 40};
    EXPECT_EQ(r.XMax(), 40.0f);
    EXPECT_EQ(r.YMax(), 60.0f);
    EXPECT_TRUE((r.Center() == Vector2{25, 40}));
    EXPECT_TRUE((r.Size() == Vector2{30, 40}));
    EXPECT_EQ(Rect::MinMaxRect(10, 20, 40, 60), r);

    // Half-open: min edges inside, max edges outside.
    EXPECT_TRUE(r.Contains(Vector2{10, 20}));
    EXPECT_TRUE(r.Contains(Vector2{39.9f, 59.9f}));
    EXPECT_FALSE(r.Contains(Vector2{40, 30}));
    EXPECT_FALSE(r.Contains(Vector2{20, 60}));
    EXPECT_FALSE(r.Contains(Vector2{9.9f, 30}));
    EXPECT_TRUE(r.Contains(Vector3{15, 25, 99}));

    EXPECT_TRUE(r.Overlaps({39, 59, 5, 5}));
    EXPECT_FALSE(r.Overlaps({40, 20, 5, 5}));  // touching only
    EXPECT_FALSE(r.Overlaps({0, 0, 5, 5}));

    // The right edge stays at 40, so the width grows from 30 to 40.
    r.SetXMin(0);  // moves the left edge, keeps the right one
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.width, 40.0f);
    // With y still 20, a top edge at 100 makes the height 80.
    r.SetYMax(100);
    EXPECT_EQ(r.height, 80.0f);
    // Keeps the size of 40 x 80, so the minimum corner lands at (-20, -40).
    r.SetCenter({0, 0});
    EXPECT_TRUE((r.Min() == Vector2{-20, -40}));
    EXPECT_TRUE((r.NormalizedToPoint({0.5f, 1}) == Vector2{0, 40}));
    // (10 + 20) / 40 = 0.75 and (0 + 40) / 80 = 0.5, measured from the minimum corner.
    EXPECT_TRUE((r.PointToNormalized({10, 0}) == Vector2{0.75f, 0.5f}));
}

TEST(Geometry, RayAndPlaneRaycast) {
    // The direction is given with length 10 but stored with length 1, so distances along the ray
    // are in world units: GetPoint(2) goes from y = 5 to y = 3.
    const Ray ray{{0, 5, 0}, {0, -10, 0}};
    EXPECT_TRUE(Near(ray.direction, Vector3::Down()));
    EXPECT_TRUE(Near(ray.GetPoint(2), {0, 3, 0}));

    const Plane ground{Vector3::Up(), Vector3{0, 1, 0}};
    // The stored distance is minus the dot product of normal and point, so a plane one unit up
    // along its normal has -1.
    EXPECT_FLOAT_EQ(ground.distance, -1.0f);
    float enter = 0;
    EXPECT_TRUE(ground.Raycast(ray, enter));
    EXPECT_FLOAT_EQ(enter, 4.0f);
    // A plane behind the origin returns false yet still writes the negative distance, and a
    // parallel ray writes 0. The return value, not the distance, tells a hit.
    EXPECT_FALSE(ground.Raycast(Ray{{0, 5, 0}, Vector3::Up()}, enter));  // plane behind
    EXPECT_FLOAT_EQ(enter, -4.0f);
    EXPECT_FALSE(ground.Raycast(Ray{{0, 5, 0}, Vector3::Right()}, enter));  // parallel
    EXPECT_EQ(enter, 0.0f);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({3, -2, 1}), -3.0f);
    EXPECT_FALSE(ground.GetSide({3, -2, 1}));
    EXPECT_TRUE(Near(ground.ClosestPointOnPlane({3, -2, 1}), {3, 1, 1}));

    // The plane of triangle (a, b, c) faces along Cross(b - a, c - a).
    const Plane tri{Vector3{0, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 0, 0}};
    // Here the product is Cross((0, 1, 0), (1, 0, 0)) = (0, 0, -1). Swapping two corners would
    // turn the plane round.
    EXPECT_TRUE(Near(tri.normal, Vector3::Back()));
}

TEST(Geometry, BoundsEncapsulateContainsAndIntersectRay) {
    // The second argument is the full size, so the box reaches one unit to each side of its
    // centre.
    Bounds b{{0, 0, 0}, {2, 2, 2}};
    EXPECT_TRUE(Near(b.Min(), {-1, -1, -1}));
    EXPECT_TRUE(Near(b.Max(), {1, 1, 1}));
    EXPECT_TRUE(b.Contains({1, 1, 1}));  // faces count as inside
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    b.Encapsulate(Vector3{3, 0, 0});
    EXPECT_TRUE(Near(b.Min(), {-1, -1, -1}));
    EXPECT_TRUE(Near(b.Max(), {3, 1, 1}));
    EXPECT_TRUE(Near(b.center, {1, 0, 0}));
    b.Encapsulate(Bounds{{0, -5, 0}, {1, 1, 1}});
    EXPECT_TRUE(Near(b.Min(), {-1, -5.5f, -1}));
    // The amount is added to the whole size, so each face moves out by half of it: the largest x
    // goes from 3 to 4.
    b.Expand(2);
    EXPECT_TRUE(Near(b.Max(), {4, 2, 2}));
    // The other box spans x from 4 to 5 and only touches the face at 4, which counts as
    // intersecting here.
    EXPECT_TRUE(b.Intersects(Bounds{{4.5f, 0, 0}, {1, 1, 1}}));
    EXPECT_FALSE(b.Intersects(Bounds{{6, 0, 0}, {1, 1, 1}}));

    const Bounds box{{0, 0, 0}, {2, 2, 2}};
    struct Case { Ray ray; bool hit; float distance; };
    const Case cases[] = {
        {Ray{{0, 0, -5}, Vector3::Forward()}, true, 4.0f},
        {Ray{{0, 0, 5}, Vector3::Back()}, true, 4.0f},
        {Ray{{0, 0, 5}, Vector3::Forward()}, false, 0.0f},  // box behind
        {Ray{{0, 3, -5}, Vector3::Forward()}, false, 0.0f},  // passes above
        {Ray{{0, 0, 0}, Vector3::Up()}, true, 0.0f},        // starts inside
        {Ray{{-3, -3, -3}, Vector3::One()}, true, std::sqrt(12.0f)},
    };
    for (const Case& c : cases) {
        // In the diagonal case the ray goes from (-3, -3, -3) to the corner (-1, -1, -1), two
        // units on each axis, so the distance is sqrt(12).
        SCOPED_TRACE(kubrin::testing::Str(c.ray.origin) + " along " + kubrin::testing::Str(c.ray.direction));
        // Starts at -1 to show that a miss writes 0 and does not leave the variable alone.
        float distance = -1;
        EXPECT_EQ(box.IntersectRay(c.ray, distance), c.hit);
        EXPECT_NEAR(distance, c.distance, 1e-5f);
        EXPECT_EQ(box.IntersectRay(c.ray), c.hit);
    }
}

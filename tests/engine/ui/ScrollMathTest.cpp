// Scroll rectangle motion: clamping, elastic pull and return, inertia, and
// the normalized position.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/ScrollMath.h"

namespace kubrin {
namespace {

// A 100 x 100 viewport over a 100 x 300 list whose content position is the
// shift of the list from "top edges aligned".
const Rect kView(0, 0, 100, 100);
Rect ListAt(Vector2 position) { return Rect(0 + position.x, -200 + position.y, 100, 300); }

ScrollSettings Vertical(ScrollMovement movement) {
    ScrollSettings s;
    s.horizontal = false;
    s.movementType = movement;
    return s;
}

TEST(ScrollMathTest, OffsetBringsContentBackInsideTheView) {
    const ScrollSettings s = Vertical(ScrollMovement::Clamped);
    struct Case {
        float delta, offset;
    };
    const Case cases[] = {{0, 0}, {-50, 50}, {100, 0}, {200, 0}, {250, -50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        EXPECT_FLOAT_EQ(ScrollOffset(s, kView, ListAt({}), {0, c.delta}).y, c.offset);
    }
    EXPECT_FLOAT_EQ(ScrollOffset(Vertical(ScrollMovement::Unrestricted), kView, ListAt({}), {0, -50}).y, 0);
    // A short list is widened to the viewport around its pivot and then sticks to the top.
    const Rect shortList = ScrollFitContent(kView, Rect(0, 60, 100, 40), {0.5f, 1.0f});
    EXPECT_FLOAT_EQ(shortList.height, 100);
    EXPECT_FLOAT_EQ(shortList.YMax(), 100);
    EXPECT_FLOAT_EQ(ScrollOffset(s, kView, shortList, {0, 30}).y, -30);
}

TEST(ScrollMathTest, DragsClampOrPullElasticallyPastTheEnds) {
    struct Case {
        ScrollMovement movement;
        float wanted, expected;
    };
    const float rubber = ScrollRubberDelta(60, 100);  // pulling 60 past the top
    const Case cases[] = {
        {ScrollMovement::Clamped, 120, 120},
        {ScrollMovement::Clamped, -60, 0},
        {ScrollMovement::Clamped, 260, 200},
        {ScrollMovement::Elastic, -60, -rubber},
        {ScrollMovement::Unrestricted, -60, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        const Vector2 p = ScrollDragPosition(Vertical(c.movement), kView, ListAt({}), {}, {30, c.wanted});
        EXPECT_NEAR(p.y, c.expected, 1e-3f);
        EXPECT_FLOAT_EQ(p.x, 0);  // horizontal scrolling is off
    }
    // The pull gives way less and less, never reaching the finger.
    EXPECT_GT(-rubber, -60);
    EXPECT_LT(-rubber, 0);
    EXPECT_LT(std::fabs(ScrollRubberDelta(-600, 100)), 100);
}

TEST(ScrollMathTest, InertiaGlidesAndDecaysToRest) {
    const ScrollSettings s = Vertical(ScrollMovement::Elastic);
    Vector2 velocity{0, 600};
    Vector2 position{0, 20};
    const float dt = 1.0f / 60.0f;
    position = ScrollFreeStep(s, kView, ListAt(position), position, velocity, dt);
    EXPECT_NEAR(velocity.y, 600 * std::pow(0.135f, dt), 1e-3f);
    EXPECT_NEAR(position.y, 20 + velocity.y * dt, 1e-4f);
    // Over one second the velocity falls to the deceleration rate's share.
    velocity = {0, 200};
    position = {0, 20};
    float travelled = 0;
    for (int i = 0; i < 60; ++i) {
        const Vector2 next = ScrollFreeStep(s, kView, ListAt(position), position, velocity, dt);
        travelled += next.y - position.y;
        position = next;
    }
    EXPECT_NEAR(velocity.y, 200 * 0.135f, 1.0f);
    EXPECT_NEAR(travelled, 200 * (1 - 0.135f) / std::log(1 / 0.135f), 2.0f);
    // Slow motion stops outright.
    velocity = {0, 0.5f};
    ScrollFreeStep(s, kView, ListAt({0, 20}), {0, 20}, velocity, dt);
    EXPECT_EQ(velocity.y, 0);
}

TEST(ScrollMathTest, ElasticContentSpringsBackAndClampedContentStops) {
    const float dt = 1.0f / 60.0f;
    Vector2 velocity{};
    Vector2 position{0, -40};  // pulled 40 past the top
    for (int i = 0; i < 60; ++i)
        position = ScrollFreeStep(Vertical(ScrollMovement::Elastic), kView, ListAt(position), position, velocity, dt);
    EXPECT_NEAR(position.y, 0, 0.5f);

    velocity = {0, 30000};  // flung hard towards the end
    position = ScrollFreeStep(Vertical(ScrollMovement::Clamped), kView, ListAt({0, 190}), {0, 190}, velocity, dt);
    EXPECT_FLOAT_EQ(position.y, 200);
}

TEST(ScrollMathTest, NormalizedPositionRunsFromBottomToTop) {
    struct Case {
        float position, normalized;
    };
    // Position 0 shows the top (1), 200 the bottom (0).
    const Case cases[] = {{0, 1}, {100, 0.5f}, {200, 0}, {50, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_NEAR(ScrollNormalizedPosition(kView, ListAt({0, c.position}), 1), c.normalized, 1e-5f);
        EXPECT_NEAR(ScrollPositionForNormalized(kView, ListAt({0, 30}), 30, 1, c.normalized), c.position, 1e-3f);
    }
    // Content no bigger than the view: 0 unless it has moved below the view's start.
    EXPECT_FLOAT_EQ(ScrollNormalizedPosition(kView, Rect(0, 0, 100, 100), 1), 0);
    EXPECT_FLOAT_EQ(ScrollNormalizedPosition(kView, Rect(-5, 0, 100, 100), 0), 1);
}

}  // namespace
}  // namespace kubrin

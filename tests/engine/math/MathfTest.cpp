/*
 * Checks the scalar math helpers of Mathf, mostly as tables of inputs with results worked out by
 * hand. Each test stands alone and keeps no state between calls, apart from the damping test,
 * which feeds its value and velocity back in step after step. Inexact results are compared with a
 * tolerance, while integer results and signs must match exactly. The tables lean on negative
 * input, ties and degenerate ranges, where a plain fmod, cast or division would give another
 * answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "engine/math/Mathf.h"

using namespace kubrin;

TEST(Mathf, RepeatPingPongAndDeltaAngleWrapNegativeValues) {
    struct Case { float t, length, repeat, pingPong; };
    // Repeat wraps into 0..length even below zero: -1 over 3 gives 2, where fmod would give -1.
    // PingPong has twice that period: 4 over 3 is already on the way back, so 6 - 4 = 2.
    const Case cases[] = {
        {0.0f, 3.0f, 0.0f, 0.0f},    {1.0f, 3.0f, 1.0f, 1.0f},     {4.0f, 3.0f, 1.0f, 2.0f},
        {7.5f, 3.0f, 1.5f, 1.5f},    {-1.0f, 3.0f, 2.0f, 1.0f},    {-3.0f, 3.0f, 0.0f, 3.0f},
        {-4.5f, 3.0f, 1.5f, 1.5f},   {6.0f, 3.0f, 0.0f, 0.0f},     {-0.25f, 1.0f, 0.75f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "t=" << c.t << " length=" << c.length);
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat);
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong);
    }

    struct Angle { float current, target, delta; };
    // The result is the shortest signed turn, with half a turn always reported as +180: both 0 ->
    // 180 and 0 -> -180 expect it. Whole turns drop out, so 1080 -> 90 is -990, which wraps to 90.
    const Angle angles[] = {
        {0, 90, 90},   {-170, 170, -20}, {170, -170, 20}, {10, -10, -20}, {0, 180, 180},
        {0, -180, 180}, {-350, 10, 0},   {1080, 90, 90},  {-45, -405, 0}, {359, 1, 2},
    };
    for (const Angle& a : angles) {
        SCOPED_TRACE(::testing::Message() << a.current << " -> " << a.target);
        EXPECT_NEAR(Mathf::DeltaAngle(a.current, a.target), a.delta, 1e-4f);
    }
    // The blend goes 20 degrees up through the wrap, 350 + 20 * 0.5, and the result is not brought
    // back into 0..360.
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
}

TEST(Mathf, RoundToIntTiesToEvenAndFloorCeilGoTowardsInfinity) {
    struct Case { float f; int round, floor, ceil; };
    // Ties go to the even neighbour, so 0.5 and 2.5 round down but 1.5 rounds up. Negative rows
    // tell floor from a cast: -7.7 floors to -8, while truncation gives -7.
    const Case cases[] = {
        {0.5f, 0, 0, 1},     {1.5f, 2, 1, 2},     {2.5f, 2, 2, 3},    {-0.5f, 0, -1, 0},
        {-1.5f, -2, -2, -1}, {-2.5f, -2, -3, -2}, {0.49f, 0, 0, 1},   {-0.51f, -1, -1, 0},
        {3.0f, 3, 3, 3},     {-7.7f, -8, -8, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "f=" << c.f);
        EXPECT_EQ(Mathf::RoundToInt(c.f), c.round);
        EXPECT_EQ(Mathf::FloorToInt(c.f), c.floor);
        EXPECT_EQ(Mathf::CeilToInt(c.f), c.ceil);
        // Exact comparison holds even if -0.5 rounds to negative zero, because -0.0f == 0.0f.
        EXPECT_EQ(Mathf::Round(c.f), static_cast<float>(c.round));
    }
}

TEST(Mathf, ClampLerpAndInverseLerp) {
    // Checked at compile time: a float value with int bounds must stay float, or 0.5 would be cut
    // to 0.
    static_assert(std::is_same_v<decltype(Mathf::Clamp(0.5f, 0, 1)), float>);
    static_assert(std::is_same_v<decltype(Mathf::Clamp(5, 0, 3)), int>);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-2, 0, 3), 0);
    EXPECT_FLOAT_EQ(Mathf::Clamp(1.5f, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(-0.1f), 0.0f);

    EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(10.0f, 20.0f, -1.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 12.5f), 0.25f);
    // A reversed range works too: (12.5 - 20) / (10 - 20) = 0.75.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);  // no division by zero

    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625, times 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 3.0f), 10.0f);
}

TEST(Mathf, MoveTowardsSignAndApproximately) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // The step size is passed as positive; the target decides the direction.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);  // no overshoot
    // Zero counts as positive, so Sign has no zero result.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.001f), -1.0f);
    // The sum rounds to the next float after 1, so this pair differs by a single step.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-3f));
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
    float velocity = 0.0f;
    float value = 0.0f;
    float previous = value;
    // 120 frames of 1/60 s make two seconds, well over six times the 0.3 s smoothing time.
    // SmoothDamp updates velocity through the reference, so the same variable must be passed on
    // every frame.
    for (int i = 0; i < 120; ++i) {
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        // ASSERT ends the test at the first bad frame instead of repeating the failure for those
        // that follow.
        ASSERT_LE(value, 10.0f);
        ASSERT_GE(value, previous);
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 0.05f);
    // A speed limit caps the distance covered per step.
    velocity = 0.0f;
    // Speed 1 for 0.1 s allows 0.1 units, however far away the target is.
    EXPECT_LE(Mathf::SmoothDamp(0.0f, 100.0f, velocity, 0.1f, 1.0f, 0.1f), 0.1f + 1e-6f);
    // A zero frame changes nothing.
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 10.0f, velocity, 0.3f, 10.0f, 0.0f), 3.0f);
}

TEST(Mathf, PowersOfTwo) {
    EXPECT_EQ(Mathf::NextPowerOfTwo(0), 1);
    EXPECT_EQ(Mathf::NextPowerOfTwo(1), 1);
    EXPECT_EQ(Mathf::NextPowerOfTwo(3), 4);
    EXPECT_EQ(Mathf::NextPowerOfTwo(1024), 1024);
    EXPECT_EQ(Mathf::NextPowerOfTwo(1025), 2048);
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    // Zero needs its own check, since the usual bit test n & (n - 1) is 0 for it as well.
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(96));
}

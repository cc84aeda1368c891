/*
 * Pins down the rotation conventions of Quaternion: the direction of a positive turn, the order in
 * which Euler angles apply and the order of products. Expected values come from axes turned by
 * hand and from plain rotation matrices built here, so an error in the quaternion code can't hide
 * in its own results. Later tests build on those conventions, using Euler to state what Slerp,
 * LookRotation and the other operations should give. Where several angle triples or axes describe
 * one rotation, the checks compare what the rotation does to vectors.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/MathExpect.h"
#include "engine/math/Math.h"

using namespace kubrin;
using kubrin::testing::Near;
using kubrin::testing::SameRotation;

namespace {

// Elementary rotations written out by hand (column vectors), independent of
// the quaternion code.
Matrix4x4 Rx(float degrees) {
    // Column 1 is where Up lands: (0, c, s), which at 90 degrees is (0, 0, 1), Forward. The
    // library's trigonometry takes radians, hence the factor.
    const float c = std::cos(degrees * Mathf::Deg2Rad), s = std::sin(degrees * Mathf::Deg2Rad);
    Matrix4x4 m = Matrix4x4::Identity();
    m(1, 1) = c; m(1, 2) = -s;
    m(2, 1) = s; m(2, 2) = c;
    return m;
}
Matrix4x4 Ry(float degrees) {
    const float c = std::cos(degrees * Mathf::Deg2Rad), s = std::sin(degrees * Mathf::Deg2Rad);
    Matrix4x4 m = Matrix4x4::Identity();
    // The minus sign sits below the diagonal here, unlike in Rx and Rz. At 90 degrees column 2
    // becomes (1, 0, 0), so Forward goes to Right, and column 0 becomes (0, 0, -1), so Right goes
    // to Back.
    m(0, 0) = c; m(0, 2) = s;
    m(2, 0) = -s; m(2, 2) = c;
    return m;
}
Matrix4x4 Rz(float degrees) {
    const float c = std::cos(degrees * Mathf::Deg2Rad), s = std::sin(degrees * Mathf::Deg2Rad);
    Matrix4x4 m = Matrix4x4::Identity();
    // Column 0 is (c, s, 0), which takes Right to Up at 90 degrees.
    m(0, 0) = c; m(0, 1) = -s;
    m(1, 0) = s; m(1, 1) = c;
    return m;
}

}  // namespace

// Hand-worked with the left-hand rule: a positive turn is clockwise seen from
// the tip of the axis. About y, Forward goes to Right; about x, Up goes to
// Forward; about z, Right goes to Up. Composites apply z, then x, then y.
TEST(Quaternion, EulerTurnsAxesAsWorkedByHand) {
    struct Case { Vector3 euler, in, out; };
    const Case cases[] = {
        {{0, 90, 0}, Vector3::Forward(), Vector3::Right()},
        {{0, 90, 0}, Vector3::Right(), Vector3::Back()},
        {{0, -90, 0}, Vector3::Forward(), Vector3::Left()},
        {{90, 0, 0}, Vector3::Up(), Vector3::Forward()},
        {{90, 0, 0}, Vector3::Forward(), Vector3::Down()},
        {{0, 0, 90}, Vector3::Right(), Vector3::Up()},
        {{0, 0, 90}, Vector3::Up(), Vector3::Left()},
        {{180, 0, 0}, Vector3::Up(), Vector3::Down()},
        // z first, then x: Right -> Up -> Forward (x first would give Up).
        {{90, 0, 90}, Vector3::Right(), Vector3::Forward()},
        // x first, then y: Up -> Forward -> Right.
        {{90, 90, 0}, Vector3::Up(), Vector3::Right()},
        {{90, 90, 0}, Vector3::Forward(), Vector3::Down()},
        // z first, then y: Right -> Up, which y leaves alone.
        {{0, 90, 90}, Vector3::Right(), Vector3::Up()},
        {{0, 90, 90}, Vector3::Forward(), Vector3::Right()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Euler" << kubrin::testing::Str(c.euler) << " * "
                                          << kubrin::testing::Str(c.in));
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.out));
        // The same turn through the matrix path, so that the quaternion product and the conversion
        // to a matrix can't disagree on handedness.
        EXPECT_TRUE(Near(Matrix4x4::Rotate(Quaternion::Euler(c.euler)).MultiplyVector(c.in), c.out));
    }
}

TEST(Quaternion, EulerEqualsRyTimesRxTimesRz) {
    // Mixed signs and an x of 135, beyond a quarter turn, make a swapped factor or a flipped sign
    // show up in the product.
    const Vector3 angles[] = {{30, 40, 50}, {-20, 170, 5}, {80, -60, 120}, {135, 10, -45}, {0, 0, 0}};
    for (const Vector3& e : angles) {
        SCOPED_TRACE(kubrin::testing::Str(e));
        const Quaternion q = Quaternion::Euler(e.x, e.y, e.z);
        // With column vectors the rightmost factor acts first, so this product reads z, then x,
        // then y.
        EXPECT_TRUE(Near(Matrix4x4::Rotate(q), Ry(e.y) * Rx(e.x) * Rz(e.z), 1e-5f));
        EXPECT_TRUE(SameRotation(q, Quaternion::AngleAxis(e.y, Vector3::Up()) *
                                        Quaternion::AngleAxis(e.x, Vector3::Right()) *
                                        Quaternion::AngleAxis(e.z, Vector3::Forward())));
    }
}

TEST(Quaternion, EulerAnglesRoundTripInZeroTo360) {
    struct Case { Vector3 in, expected; };
    // Negative angles come back with 360 added, -30 as 330, and whole turns are dropped: 400
    // returns as 40 and 720 as 0. The x values stay strictly within -90..90, where the original
    // triple can be recovered.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},           {{10, 20, 30}, {10, 20, 30}},
        {{-30, 45, -60}, {330, 45, 300}}, {{89, 0, 0}, {89, 0, 0}},
        {{45, 180, 270}, {45, 180, 270}}, {{0, -90, 0}, {0, 270, 0}},
        {{-80, 400, 720}, {280, 40, 0}},  {{5, 359, 1}, {5, 359, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kubrin::testing::Str(c.in));
        const Vector3 e = Quaternion::Euler(c.in).EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // The upper bound is exclusive: a full turn must be reported as 0, not 360.
            EXPECT_LT(e[i], 360.0f);
            // Compared as angles, because rounding may turn an expected 0 into 359.999. A plain
            // difference would then be almost 360, while DeltaAngle sees about 0.001.
            EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.expected[i]), 0.0f, 2e-3f) << "component " << i;
        }
    }
    // Outside -90..90 in x, or looking straight up or down, the triple differs
    // but names the same rotation.
    const Vector3 other[] = {{120, 30, 40}, {90, 30, 0}, {-90, 30, 20}, {270, 0, 10}, {180, 180, 180}};
    for (const Vector3& in : other) {
        SCOPED_TRACE(kubrin::testing::Str(in));
        const Quaternion q = Quaternion::Euler(in);
        const Vector3 e = q.EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        const Quaternion back = Quaternion::Euler(e);
        // Two perpendicular axes fix a rotation, so if Forward and Up both agree, Right must agree
        // too.
        EXPECT_TRUE(Near(back * Vector3::Forward(), q * Vector3::Forward(), 1e-3f));
        EXPECT_TRUE(Near(back * Vector3::Up(), q * Vector3::Up(), 1e-3f));
    }
}

TEST(Quaternion, MultiplicationAppliesTheRightOperandFirst) {
    const Quaternion yaw = Quaternion::Euler(0, 90, 0);
    const Quaternion pitch = Quaternion::Euler(90, 0, 0);
    const Vector3 v{0.3f, -0.5f, 0.8f};
    // No component of v is zero and all differ, so a swapped or dropped axis changes the result.
    EXPECT_TRUE(Near((yaw * pitch) * v, yaw * (pitch * v)));
    // Up: pitch first gives Forward, then yaw gives Right.
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::Up(), Vector3::Right()));
    // In the other order yaw leaves Up where it is and pitch then takes it to Forward, so the
    // product does not commute.
    EXPECT_TRUE(Near((pitch * yaw) * Vector3::Up(), Vector3::Forward()));

    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::Identity()));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    EXPECT_TRUE(Near(Quaternion::Identity() * v, v));

    // Negating all four components gives the same rotation, and operator== must treat the two as
    // equal.
    EXPECT_TRUE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));
    // The tolerance must still tell one degree apart, although the dot product of the two is
    // cos(0.5 degrees), about 0.99996.
    EXPECT_FALSE(q == Quaternion::Euler(10, 20, 31));
}

TEST(Quaternion, AngleAxisAndToAngleAxis) {
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right()));
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, {0, 5, 0}) * Vector3::Forward(), Vector3::Right()));  // axis normalised
    // A zero axis has no direction to turn about, so the result is no rotation instead of NaN.
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(30, Vector3::Zero()), Quaternion::Identity()));

    // Normalised first so that it can be compared directly with the axis handed back, which has
    // unit length.
    const Vector3 axis = Vector3{1, 2, 3}.Normalized();
    float angle = 0.0f;
    Vector3 outAxis;
    Quaternion::AngleAxis(70, axis).ToAngleAxis(angle, outAxis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(Near(outAxis, axis, 1e-5f));
    Quaternion::Identity().ToAngleAxis(angle, outAxis);
    // Only the angle is checked, since a turn of zero fits every axis.
    EXPECT_EQ(angle, 0.0f);
}

TEST(Quaternion, LookRotationTurnsForwardOntoTheDirection) {
    // None of these is normalised beforehand, and they include straight up, straight down and a
    // direction just off vertical, where the default up gives little or no hint for the roll.
    const Vector3 directions[] = {{1, 0, 0},   {0, 0, -1}, {1, 1, 1},  {-2, 0.5f, 3},
                                  {0, 1, 0},   {0, -1, 0}, {0.001f, 1, 0}, {0, 0, 1}};
    for (const Vector3& d : directions) {
        SCOPED_TRACE(kubrin::testing::Str(d));
        const Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(Near(q * Vector3::Forward(), d.Normalized(), 1e-5f));
        const Vector3 right = q * Vector3::Right();
        // Near the vertical, up and the view direction are almost parallel, so no level right is
        // defined and only the forward axis is checked.
        if (std::fabs(d.Normalized().y) < 0.99f) {
            EXPECT_NEAR(right.y, 0.0f, 1e-5f) << "right stays level";
            EXPECT_GT((q * Vector3::Up()).y, 0.0f) << "up stays up";
        }
    }
    // With a custom up the local up lies on that side.
    const Quaternion rolled = Quaternion::LookRotation(Vector3::Forward(), Vector3::Right());
    // Right is already perpendicular to Forward, so the requested up is met exactly; otherwise
    // only its perpendicular part could be.
    EXPECT_TRUE(Near(rolled * Vector3::Up(), Vector3::Right()));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity()));
}

TEST(Quaternion, FromToRotationIncludingOpposites) {
    // Opposite vectors have a zero cross product and so no unique axis: any perpendicular one will
    // do. Only the place where from lands is checked, not the path. The last pair is parallel with
    // different lengths, where nothing should turn.
    const std::pair<Vector3, Vector3> cases[] = {
        {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}},
        {{1, 2, 3}, {-3, 1, 0}}, {{0, 2, 0}, {0, 5, 0}},
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(kubrin::testing::Str(from) + " -> " + kubrin::testing::Str(to));
        EXPECT_TRUE(Near(Quaternion::FromToRotation(from, to) * from.Normalized(), to.Normalized(), 1e-5f));
    }
}

TEST(Quaternion, SlerpLerpAngleAndRotateTowards) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.0f), a));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));  // clamped
    // Without the clamp the blend runs on past b: twice 90 degrees is 180.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
    // -b is the same rotation: the blend still takes the short way.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    // Taken literally, the blend towards negB would turn 270 degrees the other way and be at -135
    // halfway. One sign has to be flipped when the dot product is negative.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Nearly equal rotations do not blow up.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Quaternion::Euler(0, 0.01f, 0), 0.5f), Quaternion::Euler(0, 0.005f, 0)));
    // A straight blend runs at uneven speed, but by symmetry it meets Slerp at the middle as well
    // as at the ends, so only such points are compared.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 1.0f), b));

    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    // A yaw of 270 is 90 the other way, and Angle reports the smaller of the two.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0, 270, 0)), 90.0f, 1e-3f);
    // Exactly zero, even if rounding leaves the dot product of b with itself a hair off 1.
    EXPECT_EQ(Quaternion::Angle(b, b), 0.0f);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 30.0f), Quaternion::Euler(0, 30, 0)));
    // The step is larger than the 90 degrees left, so it stops at b.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 200.0f), b));
}

/*
 * Checks the vector types against small results worked by hand. The float vectors compare with a
 * tolerance, both in Near and in their own operator==, while the integer vectors compare exactly
 * and serve as keys in hashed containers. The cases also fix the left-handed axis frame, the sign
 * of angles, the results for zero-length input and what is lost or filled in when converting
 * between dimensions.
 */
#include <gtest/gtest.h>

#include <unordered_map>
#include <unordered_set>

#include "engine/MathExpect.h"
#include "engine/math/Vector.h"

using namespace kubrin;
using kubrin::testing::Near;

TEST(Vector3, AxesAndCrossFollowTheLeftHandedFrame) {
    // Going round in the order Right, Up, Forward gives a positive axis each time; swapping two
    // operands would negate it.
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward()));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right()));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up()));
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    EXPECT_TRUE(Near(Vector3::Cross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}));
    EXPECT_TRUE(Near(-Vector3::Forward(), Vector3::Back()));
    EXPECT_TRUE(Near(-Vector3::Right(), Vector3::Left()));
    EXPECT_TRUE(Near(-Vector3::Up(), Vector3::Down()));
    EXPECT_FLOAT_EQ(Vector3::Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
}

TEST(Vector3, OperatorsIndexingAndApproximateEquality) {
    Vector3 v{1, 2, 3};
    EXPECT_TRUE(Near(v + Vector3{1, 1, 1}, {2, 3, 4}));
    EXPECT_TRUE(Near(v - Vector3{1, 1, 1}, {0, 1, 2}));
    EXPECT_TRUE(Near(v * 2.0f, {2, 4, 6}));
    EXPECT_TRUE(Near(2.0f * v, {2, 4, 6}));
    EXPECT_TRUE(Near(v / 2.0f, {0.5f, 1, 1.5f}));
    EXPECT_TRUE(Near(v * Vector3{2, 3, 4}, {2, 6, 12}));
    EXPECT_TRUE(Near(v / Vector3{2, 4, 6}, {0.5f, 0.5f, 0.5f}));
    // Index 2 and z must be the same storage, so a write through one is read back through the
    // other.
    v[2] = 9.0f;
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v.z, 9.0f);
    v += Vector3{1, 1, 1};
    v *= 2.0f;
    // From (1, 2, 9): adding 1 gives (2, 3, 10), doubling gives (4, 6, 20).
    EXPECT_TRUE(Near(v, {4, 6, 20}));
    // operator== accepts a gap of about 1e-6 but not one of 1e-4, so it is no test for identical
    // bits.
    EXPECT_TRUE((Vector3{1, 2, 3} == Vector3{1, 2, 3.000001f}));
    EXPECT_FALSE((Vector3{1, 2, 3} == Vector3{1, 2, 3.0001f}));
}

TEST(Vector3, MagnitudeNormalizeAndAngle) {
    const Vector3 v{3, 0, 4};
    EXPECT_FLOAT_EQ(v.Magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(v.SqrMagnitude(), 25.0f);
    EXPECT_TRUE(Near(v.Normalized(), {0.6f, 0, 0.8f}));
    // Dividing by so small a length would blow up noise, so below a threshold Normalize gives zero
    // instead of a unit vector.
    Vector3 tiny{1e-6f, 0, 0};
    tiny.Normalize();
    EXPECT_TRUE(Near(tiny, Vector3::Zero()));  // too short to have a direction
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {4, 5, 1}), 5.0f);

    EXPECT_NEAR(Vector3::Angle(Vector3::Right(), Vector3::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::Right(), {-1, 0, 0}), 180.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle({1, 1, 0}, {1, 0, 0}), 45.0f, 1e-4f);
    // A zero vector has no angle; the result is 0 instead of NaN from a division by its length.
    EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0.0f);
    // Turning Forward onto Right is positive about Up (left-hand rule).
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Right(), Vector3::Forward(), Vector3::Up()), -90.0f, 1e-4f);
}

TEST(Vector3, ProjectReflectClampAndMoveTowards) {
    // The target need not have unit length: dot 15 over squared length 25 is 0.6, times 5 gives 3.
    EXPECT_TRUE(Near(Vector3::Project({2, 3, 4}, {0, 5, 0}), {0, 3, 0}));
    EXPECT_TRUE(Near(Vector3::Project({2, 3, 4}, Vector3::Zero()), Vector3::Zero()));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({2, 3, 4}, {0, 2, 0}), {2, 0, 4}));
    // v - 2 * Dot(v, n) * n with a dot product of -1 adds 2 to y, turning -1 into 1.
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::Up()), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0, 10}, 2), {0, 0, 2}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 0, 1}, 2), {0, 0, 1}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}));
    // The step of 3 is longer than the distance of 1, so it lands on the target.
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0}));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 0.5f), {5, 10, 15}));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 1.5f), {10, 20, 30}));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {10, 20, 30}, 1.5f), {15, 30, 45}));
    EXPECT_TRUE(Near(Vector3::Scale({1, 2, 3}, {2, 2, -1}), {2, 4, -3}));
    EXPECT_TRUE(Near(Vector3::Min({1, 5, 3}, {2, 2, -1}), {1, 2, -1}));
    EXPECT_TRUE(Near(Vector3::Max({1, 5, 3}, {2, 2, -1}), {2, 5, 3}));
}

TEST(Vector2, OperationsAndConversionsToVector3) {
    const Vector2 a{3, 4};
    EXPECT_FLOAT_EQ(a.Magnitude(), 5.0f);
    EXPECT_TRUE((a.Normalized() == Vector2{0.6f, 0.8f}));
    EXPECT_TRUE((a * Vector2{2, 0.5f} == Vector2{6, 2}));
    // In the plane, counter-clockwise is positive, and Perpendicular turns the same way.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Up(), Vector2::Right()), -90.0f, 1e-4f);
    EXPECT_TRUE((Vector2::Perpendicular(Vector2::Right()) == Vector2::Up()));

    const Vector3 lifted = a;  // z = 0
    EXPECT_TRUE(Near(lifted, {3, 4, 0}));
    const Vector2 dropped = Vector3{7, 8, 9};  // z dropped
    EXPECT_TRUE((dropped == Vector2{7, 8}));
    const Vector4 four = Vector3{1, 2, 3};
    // A converted Vector3 gets w = 0, so a matrix product would ignore translation. A point needs
    // its w of 1 given explicitly.
    EXPECT_EQ(four.w, 0.0f);
    EXPECT_TRUE(Near(Vector3(four), {1, 2, 3}));
}

TEST(VectorInt, ExactArithmeticAndHashing) {
    const Vector3Int a{1, -2, 3};
    EXPECT_EQ(a + Vector3Int(1, 1, 1), Vector3Int(2, -1, 4));
    EXPECT_EQ(a * 2, Vector3Int(2, -4, 6));
    EXPECT_EQ(-a, Vector3Int(-1, 2, -3));
    EXPECT_EQ(a.SqrMagnitude(), 14);
    // Ties go to even, as in Mathf: 0.5 to 0, 1.5 to 2, -2.5 to -2.
    EXPECT_EQ(Vector3Int::RoundToInt({0.5f, 1.5f, -2.5f}), Vector3Int(0, 2, -2));
    EXPECT_EQ(Vector3Int::FloorToInt({0.5f, -0.5f, 2.0f}), Vector3Int(0, -1, 2));
    EXPECT_TRUE(Near(Vector3(a), {1, -2, 3}));

    // Every cell of a small grid is a distinct key.
    std::unordered_set<Vector3Int> cells;
    // Each axis runs over -4..3, so 8 * 8 * 8 = 512 cells. Colliding hashes would only slow the
    // set down; the count drops only if two different cells compare equal.
    for (int x = -4; x < 4; ++x)
        for (int y = -4; y < 4; ++y)
            for (int z = -4; z < 4; ++z) cells.insert({x, y, z});
    EXPECT_EQ(cells.size(), 512u);
    EXPECT_EQ(cells.count({-4, 3, 0}), 1u);
    EXPECT_EQ(cells.count({4, 0, 0}), 0u);

    std::unordered_map<Vector2Int, int> grid;
    // The same two numbers swapped must stay separate entries, so order matters in equality.
    grid[{1, 2}] = 7;
    grid[{2, 1}] = 8;
    EXPECT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid.at(Vector2Int(1, 2)), 7);
    EXPECT_EQ(Vector2Int(3, 4) - Vector2Int(1, 1), Vector2Int(2, 3));
}

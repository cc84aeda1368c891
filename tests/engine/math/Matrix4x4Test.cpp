#include <gtest/gtest.h>

#include "engine/MathExpect.h"
#include "engine/math/Math.h"

using namespace kubrin;
using kubrin::testing::Near;

TEST(Matrix4x4, StorageIsColumnMajorWithRowColumnAccess) {
    Matrix4x4 m = Matrix4x4::Translate({7, 8, 9});
    EXPECT_EQ(m.m[12], 7.0f);  // GL layout: translation in the last column
    EXPECT_EQ(m.m[13], 8.0f);
    EXPECT_EQ(m.m[14], 9.0f);
    EXPECT_EQ(m(0, 3), 7.0f);
    EXPECT_EQ(m(2, 3), 9.0f);
    EXPECT_EQ(m(3, 0), 0.0f);
    EXPECT_TRUE(Near(m.GetPosition(), {7, 8, 9}));

    m.SetColumn(1, {1, 2, 3, 4});
    EXPECT_EQ(m(0, 1), 1.0f);
    EXPECT_EQ(m(3, 1), 4.0f);
    const Vector4 column = m.GetColumn(1);
    EXPECT_EQ(column.z, 3.0f);
    m.SetRow(2, {5, 6, 7, 8});
    EXPECT_EQ(m(2, 0), 5.0f);
    EXPECT_EQ(m.GetRow(2).w, 8.0f);
    EXPECT_EQ(m.Transpose()(0, 2), 5.0f);
    EXPECT_TRUE(m.Transpose().Transpose() == m);
}

TEST(Matrix4x4, TrsScalesThenRotatesThenTranslates) {
    const Vector3 t{1, 2, 3};
    const Quaternion r = Quaternion::Euler(0, 90, 0);
    const Matrix4x4 m = Matrix4x4::TRS(t, r, {2, 1, 1});
    // Right -> scaled to (2,0,0) -> turned to (0,0,-2) -> moved.
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3::Right()), {1, 2, 1}));
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3::Right()), {1, 2, 1}));
    // A direction ignores the translation.
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::Right()), {0, 0, -2}));
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::Forward()), {1, 0, 0}));
    EXPECT_TRUE(Near(m, Matrix4x4::Translate(t) * Matrix4x4::Rotate(r) * Matrix4x4::Scale({2, 1, 1}), 1e-6f));

    EXPECT_TRUE(Near(m.LossyScale(), {2, 1, 1}));
    EXPECT_TRUE(kubrin::testing::SameRotation(m.Rotation(), r));
}

TEST(Matrix4x4, ProductAppliesTheRightOperandFirst) {
    const Matrix4x4 a = Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 90, 0), Vector3::One());
    const Matrix4x4 b = Matrix4x4::TRS({0, 2, 0}, Quaternion::Euler(90, 0, 0), {1, 2, 3});
    const Vector3 p{0.5f, -1, 2};
    EXPECT_TRUE(Near((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-5f));
    const Vector4 v4 = (a * b) * Vector4{p, 1.0f};
    EXPECT_TRUE(Near(Vector3(v4), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-5f));
    EXPECT_TRUE(Near(Matrix4x4::Rotate(Quaternion::Euler(10, 20, 30)).MultiplyVector(p),
                     Quaternion::Euler(10, 20, 30) * p, 1e-5f));
}

TEST(Matrix4x4, TrsThenInverseGivesIdentity) {
    struct Case { Vector3 t; Vector3 euler; Vector3 s; };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, 2, 3}, {10, 20, 30}, {2, 0.5f, 1.5f}},
        {{-5, 0.25f, 8}, {-80, 170, 45}, {0.1f, 3, 1}},
        {{0, -3, 0}, {90, 0, 90}, {1, 1, -1}},  // mirrored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kubrin::testing::Str(c.t) + kubrin::testing::Str(c.euler) + kubrin::testing::Str(c.s));
        const Matrix4x4 m = Matrix4x4::TRS(c.t, Quaternion::Euler(c.euler), c.s);
        EXPECT_TRUE(Near(m * m.Inverse(), Matrix4x4::Identity(), 1e-6f));
        EXPECT_TRUE(Near(m.Inverse() * m, Matrix4x4::Identity(), 1e-6f));
        const Vector3 p{0.3f, 0.7f, -0.2f};
        EXPECT_TRUE(Near(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p, 1e-5f));
    }
    // Non-affine matrices invert too; singular ones give zero.
    const Matrix4x4 proj = Matrix4x4::Perspective(60, 1.5f, 0.3f, 100);
    EXPECT_TRUE(Near(proj * proj.Inverse(), Matrix4x4::Identity(), 1e-5f));
    EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).Inverse() == Matrix4x4::Zero());
    EXPECT_FLOAT_EQ(Matrix4x4::Scale({2, 3, 4}).Determinant(), 24.0f);
}

// View space looks along +z (left-handed); clip space is GL's, depth -1..1.
TEST(Matrix4x4, PerspectiveMapsViewSpaceToGlNdc) {
    // 90 degrees vertical, twice as wide as high: at depth z the view spans
    // x in -2z..2z and y in -z..z.
    const Matrix4x4 p = Matrix4x4::Perspective(90, 2, 1, 11);
    struct Case { Vector3 view, ndc; };
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, -1}},     {{0, 0, 11}, {0, 0, 1}},     {{2, 1, 1}, {1, 1, -1}},
        {{-22, -11, 11}, {-1, -1, 1}}, {{6, 0, 6}, {0.5f, 0, 5.0f / 6.0f}}, {{0, 3, 6}, {0, 0.5f, 5.0f / 6.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kubrin::testing::Str(c.view));
        EXPECT_TRUE(Near(p.MultiplyPoint(c.view), c.ndc, 1e-5f));
        EXPECT_FLOAT_EQ((p * Vector4{c.view, 1.0f}).w, c.view.z);  // clip w is the view depth
    }
    // Behind the camera w is negative, so clipping removes it.
    EXPECT_LT((p * Vector4{{0, 0, -5}, 1.0f}).w, 0.0f);
    // MultiplyPoint3x4 skips the divide and gives raw clip coordinates.
    EXPECT_TRUE(Near(p.MultiplyPoint3x4({2, 1, 1}), {1, 1, -1}));
    EXPECT_TRUE(Near(p.MultiplyPoint3x4({4, 2, 2}), {2, 2, 0.2f}, 1e-5f));
}

TEST(Matrix4x4, OrthoMapsTheBoxToTheNdcCube) {
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 0.5f, 10.5f);
    struct Case { Vector3 view, ndc; };
    const Case cases[] = {
        {{4, 2, 10.5f}, {1, 1, 1}}, {{-4, -2, 0.5f}, {-1, -1, -1}}, {{0, 0, 5.5f}, {0, 0, 0}}, {{2, -1, 3}, {0.5f, -0.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kubrin::testing::Str(c.view));
        EXPECT_TRUE(Near(o.MultiplyPoint(c.view), c.ndc, 1e-6f));
    }
    // Off-centre boxes too (a pixel canvas with the origin bottom-left).
    const Matrix4x4 canvas = Matrix4x4::Ortho(0, 800, 0, 600, -1, 1);
    EXPECT_TRUE(Near(canvas.MultiplyPoint({0, 0, 0}), {-1, -1, 0}));
    EXPECT_TRUE(Near(canvas.MultiplyPoint({800, 600, 0}), {1, 1, 0}));
    EXPECT_TRUE(Near(canvas.MultiplyPoint({400, 150, 0}), {0, -0.5f, 0}));
}

TEST(Matrix4x4, CameraLookAtAndViewMatrix) {
    // A camera at (0,0,-10) looking at the origin: the origin is straight ahead
    // at depth 10 in view space, +x stays to the right.
    const Matrix4x4 cameraToWorld = Matrix4x4::LookAt({0, 0, -10}, Vector3::Zero());
    const Matrix4x4 view = cameraToWorld.Inverse();
    EXPECT_TRUE(Near(view.MultiplyPoint(Vector3::Zero()), {0, 0, 10}, 1e-5f));
    EXPECT_TRUE(Near(view.MultiplyPoint({1, 0, 0}), {1, 0, 10}, 1e-5f));
    // From +x looking back along -x with y up, the camera's right is
    // Cross(Up, -x) = +z.
    const Matrix4x4 side = Matrix4x4::LookAt({10, 0, 0}, Vector3::Zero()).Inverse();
    EXPECT_TRUE(Near(side.MultiplyPoint({0, 0, 1}), {1, 0, 10}, 1e-5f));
    EXPECT_TRUE(Near(side.MultiplyPoint({0, 1, 0}), {0, 1, 10}, 1e-5f));
}

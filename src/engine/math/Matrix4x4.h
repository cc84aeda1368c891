#pragma once
// 4x4 float matrix acting on column vectors (M * v), stored column-major
// (m[col * 4 + row]) so it uploads to GL as is.
//
//   Identity() Zero() TRS(t, r, s) = Translate(t) * Rotate(r) * Scale(s)
//   Perspective(fovY, aspect, near, far)  Ortho(l, r, b, t, near, far)
//   LookAt(from, to, up)   object-to-world placing an object at `from` facing `to`
//   a * b applies b first; Inverse() Transpose() Determinant()
//   MultiplyPoint (with the divide by w), MultiplyPoint3x4 (affine),
//   MultiplyVector (no translation); (row, col) element access; Get/SetColumn, Get/SetRow
//
// Projection convention: view space is the camera's local space, left-handed
// with the camera at the origin looking along +z, x right, y up. Perspective
// and Ortho map it to GL clip space: NDC x and y in -1..1 with the same
// directions, and depth z = near -> -1, z = far -> +1 (so clip w = +z for
// Perspective). There is no z flip anywhere, so the world-to-camera matrix is
// just the inverse of the camera's local-to-world matrix. Since NDC keeps the
// handedness, a front face (clockwise seen from the front) stays clockwise in
// window coordinates: renderers set glFrontFace(GL_CW).
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace kubrin {

struct Matrix4x4 {
    float m[16] = {};

    constexpr Matrix4x4() = default;
    // Four columns.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    // Flat column-major index, as GL sees it.
    constexpr float& operator[](int index) { return m[index]; }
    constexpr float operator[](int index) const { return m[index]; }
    constexpr const float* Data() const { return m; }

    static constexpr Matrix4x4 Zero() { return {}; }
    static constexpr Matrix4x4 Identity() {
        Matrix4x4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }

    constexpr Vector4 GetColumn(int col) const {
        return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]};
    }
    constexpr void SetColumn(int col, const Vector4& v) {
        m[col * 4] = v.x;
        m[col * 4 + 1] = v.y;
        m[col * 4 + 2] = v.z;
        m[col * 4 + 3] = v.w;
    }
    constexpr Vector4 GetRow(int row) const { return {m[row], m[4 + row], m[8 + row], m[12 + row]}; }
    constexpr void SetRow(int row, const Vector4& v) {
        m[row] = v.x;
        m[4 + row] = v.y;
        m[8 + row] = v.z;
        m[12 + row] = v.w;
    }
    // The translation part.
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    friend constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                float s = 0.0f;
                for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, c);
                r(row, c) = s;
            }
        }
        return r;
    }
    constexpr Matrix4x4& operator*=(const Matrix4x4& o) { return *this = *this * o; }

    friend constexpr Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
        return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
                a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
                a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
                a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
    }

    friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
        for (int i = 0; i < 16; ++i)
            if (a.m[i] != b.m[i]) return false;
        return true;
    }

    // Full transform of a point, divided by the resulting w (projections).
    constexpr Vector3 MultiplyPoint(const Vector3& p) const {
        const Vector4 r = *this * Vector4{p.x, p.y, p.z, 1.0f};
        const float inv = r.w != 0.0f ? 1.0f / r.w : 0.0f;
        return {r.x * inv, r.y * inv, r.z * inv};
    }
    // Affine transform of a point: bottom row ignored, no divide.
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
        const Matrix4x4& a = *this;
        return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
                a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
                a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
    }
    // Direction: the upper 3x3 only, no translation.
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        const Matrix4x4& a = *this;
        return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
                a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
                a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
    }

    constexpr Matrix4x4 Transpose() const {
        Matrix4x4 r;
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 4; ++c) r(c, row) = (*this)(row, c);
        return r;
    }

    constexpr float Determinant() const {
        const float* a = m;
        const float s0 = a[0] * a[5] - a[4] * a[1];
        const float s1 = a[0] * a[6] - a[4] * a[2];
        const float s2 = a[0] * a[7] - a[4] * a[3];
        const float s3 = a[1] * a[6] - a[5] * a[2];
        const float s4 = a[1] * a[7] - a[5] * a[3];
        const float s5 = a[2] * a[7] - a[6] * a[3];
        const float c5 = a[10] * a[15] - a[14] * a[11];
        const float c4 = a[9] * a[15] - a[13] * a[11];
        const float c3 = a[9] * a[14] - a[13] * a[10];
        const float c2 = a[8] * a[15] - a[12] * a[11];
        const float c1 = a[8] * a[14] - a[12] * a[10];
        const float c0 = a[8] * a[13] - a[12] * a[9];
        return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    }

    // General inverse by cofactors; the zero matrix when singular. Worked in
    // double so that M * M.Inverse() stays within float rounding of identity
    // (layout-agnostic: inverse and transpose commute).
    constexpr Matrix4x4 Inverse() const {
        double a[16];
        for (int i = 0; i < 16; ++i) a[i] = m[i];
        const double s0 = a[0] * a[5] - a[4] * a[1];
        const double s1 = a[0] * a[6] - a[4] * a[2];
        const double s2 = a[0] * a[7] - a[4] * a[3];
        const double s3 = a[1] * a[6] - a[5] * a[2];
        const double s4 = a[1] * a[7] - a[5] * a[3];
        const double s5 = a[2] * a[7] - a[6] * a[3];
        const double c5 = a[10] * a[15] - a[14] * a[11];
        const double c4 = a[9] * a[15] - a[13] * a[11];
        const double c3 = a[9] * a[14] - a[13] * a[10];
        const double c2 = a[8] * a[15] - a[12] * a[11];
        const double c1 = a[8] * a[14] - a[12] * a[10];
        const double c0 = a[8] * a[13] - a[12] * a[9];
        const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
        if (det == 0.0) return Zero();
        const double k = 1.0 / det;
        const double b[16] = {
            (a[5] * c5 - a[6] * c4 + a[7] * c3) * k,    (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k,
            (a[13] * s5 - a[14] * s4 + a[15] * s3) * k, (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k,
            (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k,   (a[0] * c5 - a[2] * c2 + a[3] * c1) * k,
            (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k, (a[8] * s5 - a[10] * s2 + a[11] * s1) * k,
            (a[4] * c4 - a[5] * c2 + a[7] * c0) * k,    (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k,
            (a[12] * s4 - a[13] * s2 + a[15] * s0) * k, (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k,
            (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k,   (a[0] * c3 - a[1] * c1 + a[2] * c0) * k,
            (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k, (a[8] * s3 - a[9] * s1 + a[10] * s0) * k,
        };
        Matrix4x4 r;
        for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(b[i]);
        return r;
    }

    static constexpr Matrix4x4 Translate(const Vector3& t) {
        Matrix4x4 r = Identity();
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        return r;
    }

    static constexpr Matrix4x4 Scale(const Vector3& s) {
        Matrix4x4 r;
        r.m[0] = s.x;
        r.m[5] = s.y;
        r.m[10] = s.z;
        r.m[15] = 1.0f;
        return r;
    }

    // Rotation matrix of a unit quaternion.
    static constexpr Matrix4x4 Rotate(const Quaternion& q) {
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        Matrix4x4 r = Identity();
        r(0, 0) = 1.0f - 2.0f * (yy + zz);
        r(0, 1) = 2.0f * (xy - wz);
        r(0, 2) = 2.0f * (xz + wy);
        r(1, 0) = 2.0f * (xy + wz);
        r(1, 1) = 1.0f - 2.0f * (xx + zz);
        r(1, 2) = 2.0f * (yz - wx);
        r(2, 0) = 2.0f * (xz - wy);
        r(2, 1) = 2.0f * (yz + wx);
        r(2, 2) = 1.0f - 2.0f * (xx + yy);
        return r;
    }

    // Translate(t) * Rotate(r) * Scale(s): scale first, then rotate, then move.
    static constexpr Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
        Matrix4x4 out = Rotate(r);
        for (int row = 0; row < 3; ++row) {
            out(row, 0) *= s.x;
            out(row, 1) *= s.y;
            out(row, 2) *= s.z;
        }
        out.m[12] = t.x;
        out.m[13] = t.y;
        out.m[14] = t.z;
        return out;
    }

    // Object-to-world matrix of an object at `from` whose +z faces `to`.
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up = Vector3::Up()) {
        return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::One());
    }

    // fovYDegrees is the full vertical field of view; aspect = width / height.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
        const float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
        const float depth = zFar - zNear;
        Matrix4x4 r;
        r(0, 0) = f / aspect;
        r(1, 1) = f;
        r(2, 2) = (zFar + zNear) / depth;
        r(2, 3) = -2.0f * zFar * zNear / depth;
        r(3, 2) = 1.0f;
        return r;
    }

    static constexpr Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
        Matrix4x4 r = Identity();
        r(0, 0) = 2.0f / (right - left);
        r(1, 1) = 2.0f / (top - bottom);
        r(2, 2) = 2.0f / (zFar - zNear);
        r(0, 3) = -(right + left) / (right - left);
        r(1, 3) = -(top + bottom) / (top - bottom);
        r(2, 3) = -(zFar + zNear) / (zFar - zNear);
        return r;
    }

    // The rotation part, with any scale taken out of the columns.
    Quaternion Rotation() const {
        return Quaternion::FromBasis(Vector3{m[0], m[1], m[2]}.Normalized(), Vector3{m[4], m[5], m[6]}.Normalized(),
                                     Vector3{m[8], m[9], m[10]}.Normalized());
    }
    // Column lengths: the scale when there is no shear (and no mirroring).
    Vector3 LossyScale() const {
        return {Vector3{m[0], m[1], m[2]}.Magnitude(), Vector3{m[4], m[5], m[6]}.Magnitude(),
                Vector3{m[8], m[9], m[10]}.Magnitude()};
    }
};

}  // namespace kubrin

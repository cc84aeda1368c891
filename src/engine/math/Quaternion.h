#pragma once
// Rotations of the left-handed, y-up engine space.
//
//   q1 * q2          applies q2 first, then q1
//   q * v            rotates the vector v
//   Euler(x, y, z)   degrees, applied z first, then x, then y: Ry * Rx * Rz
//   AngleAxis(a, n)  a degrees about n; a positive angle turns clockwise when
//                    seen from the tip of n looking back at the origin
//                    (left-hand rule), so:
//                      Euler(0, 90, 0) * Forward == Right
//                      Euler(90, 0, 0) * Up == Forward, * Forward == Down
//                      Euler(0, 0, 90) * Right == Up
//   EulerAngles()    the Euler triple back, each in [0, 360)
//   LookRotation(f, u)  turns Forward onto f with Up as close to u as possible
//   Slerp / Lerp take the shorter way round; Angle is in degrees, 0..180.
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace kubrin {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Hamilton product: the result applies b first, then a.
    friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    constexpr Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }

    friend constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
        // v + 2w(u x v) + 2u x (u x v), with u the vector part.
        const Vector3 u{q.x, q.y, q.z};
        const Vector3 t = 2.0f * Vector3::Cross(u, v);
        return v + q.w * t + Vector3::Cross(u, t);
    }

    // Same rotation to within about 0.16 degrees; q and -q count as equal.
    friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
        return Mathf::Abs(Dot(a, b)) > 0.999999f;
    }

    Quaternion Normalized() const {
        const float m = std::sqrt(Dot(*this, *this));
        if (m < 1e-30f) return Identity();
        return {x / m, y / m, z / m, w / m};
    }
    void Normalize() { *this = Normalized(); }

    static Quaternion Inverse(const Quaternion& q) {
        const float n = Dot(q, q);
        if (n < 1e-30f) return Identity();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }

    static Quaternion AngleAxis(float angleDegrees, const Vector3& axis) {
        const Vector3 n = axis.Normalized();
        if (n.SqrMagnitude() == 0.0f) return Identity();
        const float half = angleDegrees * Mathf::Deg2Rad * 0.5f;
        const float s = std::sin(half);
        return {n.x * s, n.y * s, n.z * s, std::cos(half)};
    }

    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees) {
        const float hx = xDegrees * Mathf::Deg2Rad * 0.5f;
        const float hy = yDegrees * Mathf::Deg2Rad * 0.5f;
        const float hz = zDegrees * Mathf::Deg2Rad * 0.5f;
        const Quaternion qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
        const Quaternion qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
        const Quaternion qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
        return qy * qx * qz;
    }
    static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

    // The rotation whose matrix has the given orthonormal columns (the images
    // of Right, Up and Forward).
    static Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) {
        const float m00 = right.x, m10 = right.y, m20 = right.z;
        const float m01 = up.x, m11 = up.y, m21 = up.z;
        const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
        Quaternion q;
        const float trace = m00 + m11 + m22;
        if (trace > 0.0f) {
            const float s = std::sqrt(trace + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.Normalized();
    }

    // Identity for a zero forward; when up is parallel to forward another up
    // is chosen so the result still looks along forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up()) {
        const Vector3 f = forward.Normalized();
        if (f.SqrMagnitude() == 0.0f) return Identity();
        Vector3 r = Vector3::Cross(up, f);
        if (r.SqrMagnitude() < 1e-12f) {
            // Degenerate up: take the shortest turn from Forward instead.
            return FromToRotation(Vector3::Forward(), f);
        }
        r.Normalize();
        const Vector3 u = Vector3::Cross(f, r);
        return FromBasis(r, u, f);
    }

    // The shortest rotation turning direction `from` onto direction `to`.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
        const Vector3 a = from.Normalized();
        const Vector3 b = to.Normalized();
        if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity();
        const float d = Vector3::Dot(a, b);
        if (d < -0.999999f) {
            // Opposite: half a turn about any axis perpendicular to `from`.
            Vector3 axis = Vector3::Cross(Vector3::Right(), a);
            if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
            axis.Normalize();
            return {axis.x, axis.y, axis.z, 0.0f};
        }
        const Vector3 c = Vector3::Cross(a, b);
        return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
    }

    // Normalised linear blend, the shorter way round; t is clamped.
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
        const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
        const float s = 1.0f - t;
        const float u = t * sign;
        return Quaternion{a.x * s + b.x * u, a.y * s + b.y * u, a.z * s + b.z * u, a.w * s + b.w * u}
            .Normalized();
    }
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }

    // Constant-speed blend the shorter way round; t is not clamped.
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
        Quaternion e = b;
        float cosTheta = Dot(a, b);
        if (cosTheta < 0.0f) {
            e = {-b.x, -b.y, -b.z, -b.w};
            cosTheta = -cosTheta;
        }
        if (cosTheta > 0.9995f) return LerpUnclamped(a, e, t);  // too close for a stable sine
        const float theta = std::acos(Mathf::Min(cosTheta, 1.0f));
        const float sinTheta = std::sin(theta);
        const float wa = std::sin((1.0f - t) * theta) / sinTheta;
        const float wb = std::sin(t * theta) / sinTheta;
        return Quaternion{a.x * wa + e.x * wb, a.y * wa + e.y * wb, a.z * wa + e.z * wb, a.w * wa + e.w * wb}
            .Normalized();
    }
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }

    // Degrees between two rotations, 0..180.
    static float Angle(const Quaternion& a, const Quaternion& b) {
        const float d = Mathf::Min(Mathf::Abs(Dot(a.Normalized(), b.Normalized())), 1.0f);
        return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
    }

    // Turns from towards to by at most maxDegreesDelta (negative moves away).
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
        const float angle = Angle(from, to);
        if (angle == 0.0f) return to;
        return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
    }

    // Euler angles in degrees with Euler(EulerAngles()) == *this, each in [0, 360).
    Vector3 EulerAngles() const {
        const Quaternion q = Normalized();
        // Rotation matrix entries (row, column) that the decomposition needs.
        const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
        const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
        const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        // Ry*Rx*Rz has row 1 = (cx sz, cx cz, -sx) and m02 = sy cx, m22 = cy cx.
        const float cx = std::sqrt(m10 * m10 + m11 * m11);
        float ex, ey, ez;
        ex = std::atan2(-m12, cx);
        if (cx > 1e-4f) {
            ey = std::atan2(m02, m22);
            ez = std::atan2(m10, m11);
        } else {
            // Looking straight up or down: y and z turn about the same axis; put it all in y.
            ey = std::atan2(-m20, m00);
            ez = 0.0f;
        }
        return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
    }
    void SetEulerAngles(const Vector3& degrees) { *this = Euler(degrees); }

    // Angle in degrees (0..180) and unit axis; identity gives 0 about Right.
    void ToAngleAxis(float& angleDegrees, Vector3& axis) const {
        Quaternion q = Normalized();
        if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
        const float s = std::sqrt(Mathf::Max(0.0f, 1.0f - q.w * q.w));
        angleDegrees = 2.0f * std::acos(Mathf::Min(q.w, 1.0f)) * Mathf::Rad2Deg;
        if (s < 1e-6f) {
            axis = Vector3::Right();
            angleDegrees = 0.0f;
        } else {
            axis = Vector3{q.x / s, q.y / s, q.z / s};
        }
    }

private:
    static float Wrap360(float degrees) {
        float a = std::fmod(degrees, 360.0f);
        if (a < 0.0f) a += 360.0f;
        if (a >= 360.0f) a -= 360.0f;  // -tiny + 360 rounds to 360 in floats
        return a;
    }
};

}  // namespace kubrin

/*
 * Each comparison returns a gtest AssertionResult, so a test wraps it in EXPECT_TRUE or
 * ASSERT_TRUE and the streamed values become the failure text. Tolerances are absolute and
 * inclusive, and a NaN on either side fails.
 */
#pragma once
// Tolerant comparisons for math tests, printing both sides on failure.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "engine/math/Math.h"

namespace kubrin::testing {

inline std::string Str(const Vector3& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Str(a) << " vs " << Str(b) << " (tolerance " << tolerance << ")";
}

// Same rotation (q and -q count as equal).
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-5f) {
    // Both must be unit quaternions: |dot| is then the cosine of half the angle between them. The
    // default 1e-5 therefore accepts about 0.5 degrees, far looser than the same number means for
    // a vector.
    const float d = std::fabs(Quaternion::Dot(a, b));
    if (1.0f - d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << "), |dot| = " << d;
}

inline ::testing::AssertionResult Near(const Matrix4x4& a, const Matrix4x4& b, float tolerance) {
    // Stops at the first element out of tolerance. The negated <= catches NaN, which a plain >
    // would let through.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if (!(std::fabs(a(row, col) - b(row, col)) <= tolerance))
                return ::testing::AssertionFailure() << "element (" << row << ", " << col << "): " << a(row, col)
                                                     << " vs " << b(row, col) << " (tolerance " << tolerance << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace kubrin::testing

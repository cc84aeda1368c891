#pragma once
// Small float helpers shared by the colouring core: comparisons with one
// fixed tolerance and angle reduction.
#include <cmath>

namespace kubrin {

class MathUtil {
public:
    static constexpr float Epsilon = 1e-6f;

    static bool IsEqual(float a, float b) { return std::fabs(a - b) < Epsilon; }
    static bool IsZero(float x) { return std::fabs(x) < Epsilon; }

    // Into (-180, 180]: the remainder by 360 keeps the sign of `angle`, so one
    // correction each way is enough.
    static float ReduceAngle(float angle) {
        float r = std::fmod(angle, 360.0f);
        if (r < -180.0f) r += 360.0f;
        if (r > 180.0f) r -= 360.0f;
        return r;
    }
};

}  // namespace kubrin

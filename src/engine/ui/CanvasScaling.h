#pragma once
// Canvas scaling: every layout number is in canvas units of a 1080 x 1920
// reference screen. A real screen scales them by a factor that blends the
// width and height ratios in log space (match 0 = width only, 1 = height only),
// or, in Expand mode, by the smaller ratio, so the whole reference rectangle
// fits on any screen shape: a layout that holds in portrait at the reference
// size then holds in landscape and on narrow screens too.
#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace kubrin {

struct CanvasScaling {
    static constexpr Vector2 kReferenceResolution{1080.0f, 1920.0f};
    static constexpr float kMatch = 0.5f;

    enum class Mode { MatchWidthOrHeight, Expand };

    // 2 ^ lerp(log2(screen.x / reference.x), log2(screen.y / reference.y), match),
    // or min(screen.x / reference.x, screen.y / reference.y) when expanding.
    // A degenerate size (zero or negative) gives 1 rather than a NaN.
    static float ScaleFactor(Vector2 screen, Vector2 reference = kReferenceResolution, float match = kMatch,
                             Mode mode = Mode::MatchWidthOrHeight) {
        if (!(screen.x > 0.0f && screen.y > 0.0f && reference.x > 0.0f && reference.y > 0.0f)) return 1.0f;
        if (mode == Mode::Expand) return std::min(screen.x / reference.x, screen.y / reference.y);
        const float logWidth = std::log2(screen.x / reference.x);
        const float logHeight = std::log2(screen.y / reference.y);
        return std::exp2(Mathf::Lerp(logWidth, logHeight, match));
    }
};

}  // namespace kubrin

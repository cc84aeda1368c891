#pragma once
// Screen facts: size of the drawable area in pixels (origin bottom-left) and
// density in pixels per density unit. On the desktop the density is
// phone-like, the short side / 360 (a phone is about 360 density units
// across), unless overridden (--density).
namespace kubrin {

class Screen {
public:
    static constexpr float kDensityUnitsAcross = 360.0f;

    static int Width();
    static int Height();
    static float Density();   // pixels per density unit
    static float Dpi();       // Density() * 160, the usual dots-per-inch reading

    // The window (or a test) reports the drawable size.
    static void SetSize(int width, int height);
    // A fixed density instead of the short side / 360; 0 or less returns to the default.
    static void SetDensityOverride(float density);
    static void Reset();   // 540 x 960, no override
};

}  // namespace kubrin

/*
 * Holds colours as floats for arithmetic and as bytes for storage, and converts between the two
 * implicitly in both directions. Arithmetic on Color does not clamp, so channels may leave 0..1
 * until Lerp's factor, HSVToRGB without hdr or the conversion to bytes limits them. The types
 * refer to each other, so Color's constructor from Color32 is only declared in the struct and is
 * defined at the end, once Color32 is complete.
 */
#pragma once
// Colours: Color (float r, g, b, a, nominally 0..1) and Color32 (bytes).
//
//   Color::White() Black() Clear() Red() Green() Blue() Yellow() Cyan() Magenta() Gray() Grey()
//   + - * / (component-wise and by scalar), Lerp / LerpUnclamped, Grayscale(), MaxColorComponent()
//   Color32(Color)  rounds clamp01(c) * 255 to nearest, ties to even
//   Color(Color32)  divides by 255
//   Color::RGBToHSV(c, h, s, v)  Color::HSVToRGB(h, s, v, hdr = true)   h, s, v in 0..1
#include <cmath>
#include <cstdint>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace kubrin {

struct Color32;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // Alpha starts at 0, so a default Color equals Clear(), not Black(); the constructor below
    // defaults alpha to 1.
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color(const Color32& c);
    constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr explicit operator Vector4() const { return {r, g, b, a}; }

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    // Not the pure (1, 1, 0): green is 235/255 and blue is 4/255.
    static constexpr Color Yellow() { return {1.0f, 0.921568632f, 0.0156862754f, 1.0f}; }
    static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color Grey() { return Gray(); }

    // There is no range check: an index other than 0, 1 or 2 gives alpha.
    constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

    // The operators treat alpha like the other channels: Red() * 0.5f is (0.5, 0, 0, 0.5), so it
    // also halves the opacity.
    friend constexpr Color operator+(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend constexpr Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend constexpr Color operator*(const Color& x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend constexpr Color operator*(float s, const Color& x) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend constexpr Color operator/(const Color& x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
    constexpr Color& operator+=(const Color& o) { return *this = *this + o; }
    constexpr Color& operator-=(const Color& o) { return *this = *this - o; }
    constexpr Color& operator*=(const Color& o) { return *this = *this * o; }
    constexpr Color& operator*=(float s) { return *this = *this * s; }
    // Approximate, like the vectors: equal when less than 1e-5 apart.
    friend constexpr bool operator==(const Color& x, const Color& y) {
        const float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
        // Compares the squared distance with 1e-5 squared, which avoids a square root. Colours one
        // byte step apart (1/255, about 0.004) are still different, and a NaN channel makes a
        // colour unequal even to itself.
        return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
    }

    // A t outside 0..1 extrapolates: from 0 to 1 with t = 1.5 gives 1.5.
    static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) { return x + (y - x) * t; }
    static constexpr Color Lerp(const Color& x, const Color& y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

    // Perceived brightness (Rec. 601 weights).
    constexpr float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    constexpr float MaxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    // h, s, v in 0..1 (h = 0 for greys).
    static void RGBToHSV(const Color& c, float& h, float& s, float& v) {
        const float max = c.MaxColorComponent();
        const float min = Mathf::Min(Mathf::Min(c.r, c.g), c.b);
        const float delta = max - min;
        v = max;
        // Black has max 0, so the test avoids 0 / 0.
        s = max > 0.0f ? delta / max : 0.0f;
        // Greys have no hue, and returning here keeps delta from being a zero divisor below.
        if (delta <= 0.0f) {
            h = 0.0f;
            return;
        }
        float hue;
        // An exact comparison works because max is a copy of one of the channels. The offsets 0, 2
        // and 4 place the hue around red, green or blue, in sixths of the circle. For (1, 0, 0.5)
        // the hue is -0.5, then -0.083 after the division, and the wrap below makes it 0.917.
        if (max == c.r)
            hue = (c.g - c.b) / delta;
        else if (max == c.g)
            hue = 2.0f + (c.b - c.r) / delta;
        else
            hue = 4.0f + (c.r - c.g) / delta;
        hue /= 6.0f;
        if (hue < 0.0f) hue += 1.0f;
        h = hue;
    }

    // Opaque colour from h, s, v in 0..1 (h wraps). Without hdr the channels
    // are clamped to 0..1.
    static Color HSVToRGB(float h, float s, float v, bool hdr = true) {
        Color out{v, v, v, 1.0f};
        // Without saturation the result stays the grey (v, v, v) and h does not matter.
        if (s > 0.0f) {
            const float hue = Mathf::Repeat(h, 1.0f) * 6.0f;
            // The limit keeps the sector within 0..5 should rounding bring hue up to 6.
            const int sector = Mathf::Min(static_cast<int>(std::floor(hue)), 5);
            const float f = hue - static_cast<float>(sector);
            // In each sector one channel is v, one is p, and the third falls (q) or rises (t) with
            // f. For h = 0.2, s = 1, v = 1: hue is 1.2, sector 1, f = 0.2, p = 0 and q = 0.8,
            // which gives (0.8, 1, 0).
            const float p = v * (1.0f - s);
            const float q = v * (1.0f - s * f);
            const float t = v * (1.0f - s * (1.0f - f));
            switch (sector) {
                case 0: out = {v, t, p, 1.0f}; break;
                case 1: out = {q, v, p, 1.0f}; break;
                case 2: out = {p, v, t, 1.0f}; break;
                case 3: out = {p, q, v, 1.0f}; break;
                case 4: out = {t, p, v, 1.0f}; break;
                default: out = {v, p, q, 1.0f}; break;
            }
        }
        // With s in 0..1, only a v outside 0..1 makes this clamp change anything.
        if (!hdr) {
            out.r = Mathf::Clamp01(out.r);
            out.g = Mathf::Clamp01(out.g);
            out.b = Mathf::Clamp01(out.b);
        }
        return out;
    }
};

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    // Not constexpr, unlike the conversion back, because ToByte calls std::nearbyint.
    Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

    // Exact, byte for byte, where Color's comparison has a tolerance.
    friend constexpr bool operator==(const Color32&, const Color32&) = default;

    static Color32 Lerp(const Color32& x, const Color32& y, float t) {
        t = Mathf::Clamp01(t);
        auto mix = [t](std::uint8_t p, std::uint8_t q) {
            // The cast cuts off the fraction: halfway between 0 and 255 is 127.5 and becomes 127,
            // while converting a Color channel of 0.5 gives 128. The clamped t keeps the result
            // between p and q, so it fits a byte.
            return static_cast<std::uint8_t>(static_cast<float>(p) + (static_cast<float>(q) - static_cast<float>(p)) * t);
        };
        return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
    }

    // Channels pack as bytes r, g, b, a in memory order (RGBA8 texture data).
    static std::uint8_t ToByte(float f) {
        // Converting NaN to an integer is undefined, so it must leave before the cast.
        if (!(f > 0.0f)) return 0;  // also NaN
        return static_cast<std::uint8_t>(std::nearbyint(Mathf::Clamp01(f) * 255.0f));
    }
};

constexpr Color::Color(const Color32& c)
    : r(static_cast<float>(c.r) / 255.0f),
      g(static_cast<float>(c.g) / 255.0f),
      b(static_cast<float>(c.b) / 255.0f),
      a(static_cast<float>(c.a) / 255.0f) {}

}  // namespace kubrin

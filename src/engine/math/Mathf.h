#pragma once
// Scalar helpers shared by the whole engine, in single precision.
//
//   Mathf::Clamp(v, lo, hi)  Clamp01  Lerp / LerpUnclamped / InverseLerp
//   Repeat(t, len)  PingPong(t, len)  DeltaAngle(a, b)  LerpAngle  MoveTowards(Angle)
//   SmoothStep  SmoothDamp  Approximately  Sign (0 -> +1)
//   Round / RoundToInt (nearest, ties to even), Floor(ToInt), Ceil(ToInt)
//
// Angles are in degrees unless a name says otherwise.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace kubrin {
namespace Mathf {

inline constexpr float kPI = 3.14159265358979f;
inline constexpr float PI = kPI;
inline constexpr float Deg2Rad = kPI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / kPI;
// The smallest positive float (a denormal), as the mainstream engines define it.
inline constexpr float Epsilon = 1.401298464e-45f;
inline constexpr float Infinity = HUGE_VALF;
inline constexpr float NegativeInfinity = -HUGE_VALF;

// One template rather than int and float overloads, so Clamp(x, 0, 1) with a
// float x is not ambiguous and yields a float.
template <class T, class L, class H>
    requires std::is_arithmetic_v<T> && std::is_arithmetic_v<L> && std::is_arithmetic_v<H>
constexpr std::common_type_t<T, L, H> Clamp(T value, L min, H max) {
    using R = std::common_type_t<T, L, H>;
    R v = static_cast<R>(value);
    if (v < static_cast<R>(min)) return static_cast<R>(min);
    if (v > static_cast<R>(max)) return static_cast<R>(max);
    return v;
}

template <class A, class B>
    requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B>
constexpr std::common_type_t<A, B> Min(A a, B b) {
    using R = std::common_type_t<A, B>;
    return static_cast<R>(a) < static_cast<R>(b) ? static_cast<R>(a) : static_cast<R>(b);
}

template <class A, class B>
    requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B>
constexpr std::common_type_t<A, B> Max(A a, B b) {
    using R = std::common_type_t<A, B>;
    return static_cast<R>(a) > static_cast<R>(b) ? static_cast<R>(a) : static_cast<R>(b);
}

constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
constexpr int Abs(int i) { return i < 0 ? -i : i; }

constexpr float Clamp01(float value) {
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

// Where `value` lies between a and b, clamped to 0..1; 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// +1 for zero and positive values, -1 for negative ones.
constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

inline float Floor(float f) { return std::floor(f); }
inline float Ceil(float f) { return std::ceil(f); }
// Nearest integer, ties to even (the default rounding mode): 0.5 -> 0, 1.5 -> 2.
inline float Round(float f) { return std::nearbyint(f); }
inline int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
inline int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
inline int RoundToInt(float f) { return static_cast<int>(std::nearbyint(f)); }

// Wraps t into [0, length): Repeat(-1, 3) == 2.
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Goes 0 -> length -> 0 as t grows; symmetric around 0.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}

// Shortest signed difference target - current, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

constexpr float MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// Hermite ease between from and to; t is clamped.
constexpr float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// True when a and b differ by no more than float rounding of their size.
inline bool Approximately(float a, float b) {
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

// Critically damped spring towards target; `velocity` carries state between
// calls. The frame time is explicit so tests can step it exactly.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the original target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = (output - originalTarget) / deltaTime;
    }
    return output;
}

constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

constexpr int NextPowerOfTwo(int value) {
    if (value <= 1) return 1;
    unsigned v = static_cast<unsigned>(value - 1);
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1);
}

}  // namespace Mathf
}  // namespace kubrin

#pragma once
// Interpolators shape an animation's progress t in 0..1. They are named in
// text ("ease-in-out 2": a kind and one number) so animation files and code
// share them; the factory hands out one instance per text.
//
//   InterpolatorFactory::Get("ease-out 3")->Interpolate(0.5f);
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kubrin {

class Interpolator {
public:
    virtual ~Interpolator() = default;
    virtual float Interpolate(float t) const = 0;
};

class LinearInterpolator final : public Interpolator {
public:
    float Interpolate(float t) const override { return t; }
};

class SinInterpolator final : public Interpolator {
public:
    explicit SinInterpolator(float periods) : mPeriods(periods) {}
    float Interpolate(float t) const override;
    float mPeriods;
};

class EaseInInterpolator final : public Interpolator {
public:
    explicit EaseInInterpolator(float power) : mPower(power) {}
    float Interpolate(float t) const override;
    float mPower;
};

class EaseOutInterpolator final : public Interpolator {
public:
    explicit EaseOutInterpolator(float power) : mPower(power) {}
    float Interpolate(float t) const override;
    float mPower;
};

class EaseInOutInterpolator final : public Interpolator {
public:
    explicit EaseInOutInterpolator(float power) : mPower(power) {}
    float Interpolate(float t) const override;
    float mPower;
};

class InterpolatorFactory {
public:
    static constexpr std::string_view DEFAULT = "ease-in-out 2";
    static constexpr std::string_view LINEAR = "linear";
    static constexpr std::string_view SIN = "sin";
    static constexpr std::string_view EASE_IN = "ease-in";
    static constexpr std::string_view EASE_OUT = "ease-out";
    static constexpr std::string_view EASE_IN_OUT = "ease-in-out";
    static constexpr char SPLIT_CHARS = ' ';

    // Empty text or an unknown kind gives the default; a missing or
    // non-numeric parameter reads as 0. Never null; main thread only.
    static const Interpolator* Get(std::string_view text);

private:
    static std::unordered_map<std::string, std::unique_ptr<Interpolator>>& sInterpolators();
    static const Interpolator* sDefaultInterpolator();
};

}  // namespace kubrin

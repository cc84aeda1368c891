/*
 * Computes the easing curves and hands out shared instances of them by their text. Get looks the
 * whole text up in a cache and on a miss has Make split it into a kind and a number. The cache and
 * the default curve are function-local statics and no entry is removed here, so the raw pointers
 * given out stay valid until program exit.
 */
#include "ui/Interpolator.h"

#include <charconv>
#include <cmath>

namespace kubrin {

// With a whole number of periods the curve starts and ends near 0; one period peaks at 1 for t =
// 0.25.
float SinInterpolator::Interpolate(float t) const { return std::sin(t * 6.2831855f * mPeriods); }

// Power 2 turns 0.5 into 0.25. Power 0, as from a missing parameter, gives 1 for every t.
float EaseInInterpolator::Interpolate(float t) const { return std::pow(t, mPower); }

float EaseOutInterpolator::Interpolate(float t) const { return 1.0f - std::pow(1.0f - t, mPower); }

// Two mirrored halves meet at 0.5: with power 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float EaseInOutInterpolator::Interpolate(float t) const {
    float u = 2.0f * t;
    if (u <= 1.0f) return 0.5f * std::pow(u, mPower);
    return 0.5f * (2.0f - std::pow(2.0f - u, mPower));
}

std::unordered_map<std::string, std::unique_ptr<Interpolator>>& InterpolatorFactory::sInterpolators() {
    static std::unordered_map<std::string, std::unique_ptr<Interpolator>> map;
    return map;
}

const Interpolator* InterpolatorFactory::sDefaultInterpolator() {
    static const EaseInOutInterpolator instance(2.0f);
    return &instance;
}

namespace {

float ParseParameter(std::string_view word) {
    float value = 0.0f;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a finite number, so "2x" reads as 0.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return 0.0f;
    return value;
}

std::unique_ptr<Interpolator> Make(std::string_view text) {
    auto split = text.find(InterpolatorFactory::SPLIT_CHARS);
    std::string_view kind = text.substr(0, split);
    float parameter = 0.0f;
    if (split != std::string_view::npos) {
        std::string_view rest = text.substr(split + 1);
        while (!rest.empty() && rest.front() == InterpolatorFactory::SPLIT_CHARS) rest.remove_prefix(1);
        parameter = ParseParameter(rest.substr(0, rest.find(InterpolatorFactory::SPLIT_CHARS)));
    }
    if (kind == InterpolatorFactory::LINEAR) return std::make_unique<LinearInterpolator>();
    if (kind == InterpolatorFactory::SIN) return std::make_unique<SinInterpolator>(parameter);
    if (kind == InterpolatorFactory::EASE_IN) return std::make_unique<EaseInInterpolator>(parameter);
    if (kind == InterpolatorFactory::EASE_OUT) return std::make_unique<EaseOutInterpolator>(parameter);
    if (kind == InterpolatorFactory::EASE_IN_OUT) return std::make_unique<EaseInOutInterpolator>(parameter);
    return nullptr;
}

}  // namespace

const Interpolator* InterpolatorFactory::Get(std::string_view text) {
    if (text.empty()) return sDefaultInterpolator();
    auto& map = sInterpolators();
    // Unknown kinds are cached as null entries, so their text is parsed only once.
    if (auto it = map.find(std::string(text)); it != map.end())
        return it->second ? it->second.get() : sDefaultInterpolator();
    auto made = Make(text);
    // Taken before the move below empties made.
    const Interpolator* result = made ? made.get() : sDefaultInterpolator();
    map.emplace(std::string(text), std::move(made));
    return result;
}

}  // namespace kubrin

/*
 * Turns normalised time into eased progress with one closed formula per curve, and looks curves up
 * by their text name. evaluate settles both ends before it picks a formula, so the formulas need
 * not hit 0 and 1 exactly themselves. The two bounce curves share one helper. The names table has
 * to keep step with the Ease enum, or parse cannot find a curve that evaluate knows.
 */
#include "platform/anim/Easing.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness, each centred later and raised higher. Because n equals d * d,
// neighbours meet at 1: at t = 1/d the first gives 7.5625 / 7.5625 = 1, and the second, 0.5/d from
// its centre, gives 0.25 + 0.75 = 1. Changing one constant alone makes the curve jump at a join.
float outBounce(float t)
{
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d)
        return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

constexpr std::array<std::pair<Ease, std::string_view>, 23> names{{
    {Ease::Linear, "Linear"},         {Ease::InSine, "InSine"},       {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},   {Ease::InQuad, "InQuad"},       {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},   {Ease::InCubic, "InCubic"},     {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},     {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"}, {Ease::InExpo, "InExpo"},       {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},   {Ease::InBack, "InBack"},       {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},   {Ease::InElastic, "InElastic"}, {Ease::OutElastic, "OutElastic"},
    {Ease::InBounce, "InBounce"},     {Ease::OutBounce, "OutBounce"},
}};

} // namespace

float Easing::evaluate(Ease ease, float t, float s)
{
    // Some formulas miss their ends slightly: InExpo would give 2^-10, about 0.001, at t = 0.
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * pi / 2.0f);
    case Ease::OutSine: return std::sin(t * pi / 2.0f);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1.0f) / 2.0f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0f);
    // The halves of the in-out curves meet at 0.5: here t = 0.25 gives 0.125 and t = 0.75 gives
    // 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - std::pow(1.0f - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
    case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    // Goes below 0 before it rises: t = 0.5 with s = 1.70158 gives 0.25 * (1.35079 - 1.70158),
    // about -0.088.
    case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
        const float u = t - 1.0f;
        return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InOutBack: {
        const float s2 = s * 1.525f;
        return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((s2 + 1.0f) * 2.0f * t - s2)) / 2.0f
                        : (std::pow(2.0f * t - 2.0f, 2.0f) * ((s2 + 1.0f) * (t * 2.0f - 2.0f) + s2) + 2.0f) / 2.0f;
    }
    case Ease::InElastic:
        return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * (2.0f * pi / 3.0f));
    case Ease::OutElastic:
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * pi / 3.0f)) + 1.0f;
    // The out curve turned around in time and value: at t = 0.5 it is 1 - 0.765625 = 0.234375.
    case Ease::InBounce: return 1.0f - outBounce(1.0f - t);
    case Ease::OutBounce: return outBounce(t);
    }
    // Reached only by an Ease value without a case above, which then runs linearly.
    return t;
}

bool Easing::parse(std::string_view name, Ease& out)
{
    // The match is exact, including case; out keeps its old value when nothing matches.
    for (const auto& [ease, text] : names) {
        if (text == name) {
            out = ease;
            return true;
        }
    }
    return false;
}

} // namespace engine

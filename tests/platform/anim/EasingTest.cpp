/*
 * Checks engine::Easing against a table that writes each curve's formula out a second time in
 * double precision. That one table drives three of the tests: values inside the interval, exact
 * ends and clamping, and parsing by name, so a curve added to it is covered by all three and one
 * left out by none of them. The two remaining tests bypass the table and pin the back curves'
 * default and explicit overshoot with fixed numbers.
 */
#include "platform/anim/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using engine::Ease;

constexpr double pi = std::numbers::pi;
constexpr double c1 = 1.70158;    // the back curves' overshoot
constexpr double c2 = c1 * 1.525; // the in-out back curve's
// The cubic's factor is one more than the overshoot so that InBack ends at c3 - c1 = 1.
constexpr double c3 = c1 + 1.0;
// Inside the elastic sine, 10 * t * c4 makes one full oscillation each time t grows by 0.3.
constexpr double c4 = 2.0 * pi / 3.0;

// Four parabolas of equal steepness that meet at height 1, at t of about 0.364, 0.727 and 0.909.
// Because n is d squared, the first reaches n / (d * d) = 1 at its joint, and the second starts
// there at 0.25 + 0.75 = 1. InBounce reuses this function mirrored.
double bounceOut(double t)
{
    const double n = 7.5625;
    const double d = 2.75;
    if (t < 1.0 / d)
        return n * t * t;
    if (t < 2.0 / d)
        return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
    if (t < 2.5 / d)
        return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
    return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
}

struct Curve {
    // Serves as the trace label and also as the text given to parse, so it must be spelt exactly
    // as the parser expects.
    const char* name;
    Ease ease;
    std::function<double(double)> formula; // in double precision, written out independently
};

const std::vector<Curve>& curves()
{
    // Built once on the first call, so the returned reference stays valid for every test.
    static const std::vector<Curve> table{
        {"Linear", Ease::Linear, [](double t) { return t; }},
        {"InSine", Ease::InSine, [](double t) { return 1.0 - std::cos(t * pi / 2.0); }},
        {"OutSine", Ease::OutSine, [](double t) { return std::sin(t * pi / 2.0); }},
        {"InOutSine", Ease::InOutSine, [](double t) { return (1.0 - std::cos(pi * t)) / 2.0; }},
        {"InQuad", Ease::InQuad, [](double t) { return t * t; }},
        {"OutQuad", Ease::OutQuad, [](double t) { return 1.0 - (1.0 - t) * (1.0 - t); }},
        {"InOutQuad", Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : 1.0 - 2 * (1 - t) * (1 - t); }},
        {"InCubic", Ease::InCubic, [](double t) { return t * t * t; }},
        {"OutCubic", Ease::OutCubic, [](double t) { return 1.0 - std::pow(1.0 - t, 3); }},
        {"InOutCubic", Ease::InOutCubic,
         [](double t) { return t < 0.5 ? 4 * t * t * t : 1.0 - 4 * std::pow(1 - t, 3); }},
        {"InQuart", Ease::InQuart, [](double t) { return std::pow(t, 4); }},
        {"OutQuart", Ease::OutQuart, [](double t) { return 1.0 - std::pow(1.0 - t, 4); }},
        {"InOutQuart", Ease::InOutQuart,
         [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1.0 - 8 * std::pow(1 - t, 4); }},
        {"InExpo", Ease::InExpo, [](double t) { return std::pow(2.0, 10.0 * (t - 1.0)); }},
        {"OutExpo", Ease::OutExpo, [](double t) { return 1.0 - std::pow(2.0, -10.0 * t); }},
        {"InOutExpo", Ease::InOutExpo,
         [](double t) { return t < 0.5 ? std::pow(2.0, 20 * t - 10) / 2 : 1.0 - std::pow(2.0, 10 - 20 * t) / 2; }},
        {"InBack", Ease::InBack, [](double t) { return c3 * t * t * t - c1 * t * t; }},
        {"OutBack", Ease::OutBack, [](double t) { return 1.0 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2); }},
        {"InOutBack", Ease::InOutBack,
         [](double t) {
             // Both halves meet at 0.5: at t = 0.5 the first tends to (1 * (c2 + 1 - c2)) / 2 and
             // the second gives (-1 + 2) / 2.
             return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (2 * t - 2) + c2) + 2) / 2;
         }},
        {"InElastic", Ease::InElastic,
         [](double t) { return -std::pow(2.0, 10 * t - 10) * std::sin((10 * t - 10.75) * c4); }},
        {"OutElastic", Ease::OutElastic,
         [](double t) { return std::pow(2.0, -10 * t) * std::sin((10 * t - 0.75) * c4) + 1.0; }},
        {"InBounce", Ease::InBounce, [](double t) { return 1.0 - bounceOut(1.0 - t); }},
        {"OutBounce", Ease::OutBounce, [](double t) { return bounceOut(t); }},
    };
    return table;
}

// Catches a curve whose values depart from its formula anywhere inside
// the interval, including on both sides of the in-out and bounce joints.
TEST(EasingTest, CurvesFollowTheirFormulas)
{
    // The ends are left out on purpose: the plain formulas miss them for some curves, as InExpo
    // gives 2^-10, about 0.001, at t = 0. The pair 0.36 and 0.45 straddles the first bounce joint.
    const std::vector<double> samples{0.05, 0.1, 0.2, 0.3, 0.36, 0.45, 0.5, 0.55, 0.7, 0.8, 0.9, 0.95, 0.99};
    for (const Curve& curve : curves()) {
        for (double t : samples) {
            SCOPED_TRACE(std::string(curve.name) + " at " + std::to_string(t));
            // The tolerance has to absorb float rounding, both of the result and of t, which the
            // formula receives unrounded.
            EXPECT_NEAR(engine::Easing::evaluate(curve.ease, static_cast<float>(t)), curve.formula(t), 2e-5);
        }
    }
}

// Catches a curve that does not start exactly at 0 and end exactly at 1
// (a tween would stop short of its target), or that runs on outside [0, 1].
TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne)
{
    for (const Curve& curve : curves()) {
        SCOPED_TRACE(curve.name);
        EXPECT_EQ(engine::Easing::evaluate(curve.ease, 0.0f), 0.0f);
        EXPECT_EQ(engine::Easing::evaluate(curve.ease, 1.0f), 1.0f);
        // Inputs outside the interval are clamped; otherwise InQuad would give 0.25 here and 2.25
        // at 1.5.
        EXPECT_EQ(engine::Easing::evaluate(curve.ease, -0.5f), 0.0f);
        EXPECT_EQ(engine::Easing::evaluate(curve.ease, 1.5f), 1.0f);
    }
}

// Catches a wrong default overshoot: 1.70158 is the value that makes the
// back curves overshoot by 10%.
TEST(EasingTest, BackCurvesOvershootByTenPercent)
{
    float highest = 0.0f;
    float lowest = 0.0f;
    // InBack is lowest near t = 0.42 and OutBack highest near 0.58. Steps of 0.001 pass close
    // enough to both for the 1e-3 tolerance.
    for (int i = 1; i < 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.0f;
        highest = std::max(highest, engine::Easing::evaluate(Ease::OutBack, t));
        lowest = std::min(lowest, engine::Easing::evaluate(Ease::InBack, t));
    }
    EXPECT_NEAR(highest, 1.1f, 1e-3f);
    EXPECT_NEAR(lowest, -0.1f, 1e-3f);
}

// Catches the overshoot argument being ignored: with none, the back
// curves are plain cubics.
TEST(EasingTest, OvershootArgumentShapesTheBackCurves)
{
    EXPECT_NEAR(engine::Easing::evaluate(Ease::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);
    EXPECT_NEAR(engine::Easing::evaluate(Ease::OutBack, 0.5f, 0.0f), 0.875f, 1e-6f);
    // With overshoot s the curve is (s + 1) * t^3 - s * t^2, here 0.5 - 0.75 = -0.25.
    EXPECT_NEAR(engine::Easing::evaluate(Ease::InBack, 0.5f, 3.0f), 4.0 * 0.125 - 3.0 * 0.25, 1e-6f);
}

// Catches names in templates and data that parse to the wrong curve.
TEST(EasingTest, NamesParseToTheirCurve)
{
    for (const Curve& curve : curves()) {
        // Starts as a different curve, so a parse that returns true without storing its result is
        // caught.
        Ease parsed = curve.ease == Ease::Linear ? Ease::OutBounce : Ease::Linear;
        EXPECT_TRUE(engine::Easing::parse(curve.name, parsed)) << curve.name;
        EXPECT_EQ(parsed, curve.ease) << curve.name;
    }
    // A refused name must leave the output as it was; matching is case-sensitive, since "OutQuad"
    // parses and "outquad" does not.
    Ease untouched = Ease::InQuad;
    EXPECT_FALSE(engine::Easing::parse("outquad", untouched));
    EXPECT_FALSE(engine::Easing::parse("", untouched));
    EXPECT_EQ(untouched, Ease::InQuad);
}

} // namespace

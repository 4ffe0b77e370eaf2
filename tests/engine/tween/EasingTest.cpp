/*
 * Checks the engine's easing curves against the same curves worked out in double precision, then
 * checks properties of their shape. Each enum value is fed through one parameterised test, which
 * compares a handful of inner points loosely and both ends exactly. The remaining tests look at
 * how far the Back curves swing outside 0 to 1 and at which curve is the default.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Easing.h"

namespace {

using engine::Ease;

// The curves written out in doubles, independently of the engine's float code.
double Formula(Ease ease, double t) {
    const double s = 1.70158;
    const double pi = 3.14159265358979323846;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * pi / 2);
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3);
    case Ease::InBack:
        return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack:
        return 1 + (s + 1) * std::pow(t - 1, 3) + s * std::pow(t - 1, 2);
    }
    // Reached only by a value without a case above. For t from 0 to 1 the curves here stay far
    // above -1.
    return -1;
}

class EasingTest : public ::testing::TestWithParam<Ease> {};

TEST_P(EasingTest, MatchesItsFormulaAndEndsExactly) {
    const Ease ease = GetParam();
    for (double t : {0.1, 0.25, 0.5, 0.7, 0.9}) {
        EXPECT_NEAR(engine::EaseValue(ease, static_cast<float>(t)), Formula(ease, t), 1e-6)
            << "t=" << t;
    }
    // The ends are compared without tolerance, so rounding that leaves a curve at 0.9999999 fails.
    EXPECT_EQ(engine::EaseValue(ease, 0.0f), 0.0f);
    EXPECT_EQ(engine::EaseValue(ease, 1.0f), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(AllCurves, EasingTest,
                         ::testing::Values(Ease::Linear, Ease::InSine, Ease::InQuad, Ease::OutQuad,
                                           Ease::InCubic, Ease::OutCubic, Ease::InBack,
                                           Ease::OutBack));

TEST(EasingShapeTest, BackCurvesOvershootByAboutTenPercent) {
    float lowest = 0;
    float highest = 0;
    for (int i = 0; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000;
        lowest = std::min(lowest, engine::EaseValue(Ease::InBack, t));
        highest = std::max(highest, engine::EaseValue(Ease::OutBack, t));
    }
    // InBack is lowest near t = 0.42, at about -0.1. OutBack is the same curve turned round, 1 -
    // InBack(1 - t), so it peaks near t = 0.58 at about 1.1.
    EXPECT_NEAR(lowest, -0.1, 0.001);
    EXPECT_NEAR(highest, 1.1, 0.001);
}

TEST(EasingShapeTest, DefaultIsOutQuad) {
    EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
}

} // namespace

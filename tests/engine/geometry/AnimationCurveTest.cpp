/*
 * Checks how curves are evaluated between and beyond their keys, and how keys are read from JSON.
 * A key is a time, a value, an in-tangent and an out-tangent, in that order.
 */
#include <gtest/gtest.h>

#include "engine/content/Json.h"
#include "engine/geometry/AnimationCurve.h"

namespace {

using namespace engine;

TEST(AnimationCurveTest, EvaluatesHermitePiecesAndHoldsTheEnds) {
    // Flat tangents: a smoothstep from 0 to 2 over 2 s.
    const AnimationCurve ease({{0, 0, 0, 0}, {2, 2, 0, 0}});
    struct Case {
        float t, value;
    };
    // At 0.5 s of 2 s, u = 0.25, so the value is 2 x (3u² - 2u³) = 0.3125. Times before the first
    // key or after the last give that key's value.
    const Case cases[] = {{-1, 0}, {0, 0}, {0.5f, 2 * (3 * 0.0625f - 2 * 0.015625f)},
                          {1, 1},  {2, 2}, {5, 2}};
    for (const Case& c : cases) {
        EXPECT_NEAR(ease.Evaluate(c.t), c.value, 1e-6f) << c.t;
    }
    // Tangents matching the straight line give the line.
    const AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 20);
    EXPECT_NEAR(line.Evaluate(1.5f), 12.5f, 1e-5f);
    EXPECT_NEAR(line.Evaluate(2.9f), 19.5f, 1e-5f);
    // Tangents are slopes per second: a steeper out-tangent overshoots early.
    const AnimationCurve kick({{0, 0, 0, 8}, {1, 1, 0, 0}});
    // At 0.25 the out-tangent adds 8 x 0.140625 = 1.125 to the smoothstep's 0.15625, about 1.28,
    // which is past the end value of 1.
    EXPECT_GT(kick.Evaluate(0.25f), ease.Evaluate(0.5f));
}

TEST(AnimationCurveTest, ReadsKeysWithOrWithoutTangents) {
    Result<Value> v = ParseJson("[[0, 0.05], [0.5, 0.6], [1, 1, 0, 0]]", "t.json");
    ASSERT_TRUE(v.ok());
    AnimationCurve curve;
    ReadContext c;
    FieldTraits<AnimationCurve>::Read(curve, *v, c);
    ASSERT_TRUE(c.ok()) << c.errors[0];
    ASSERT_EQ(curve.keys().size(), 3u);
    EXPECT_NEAR(curve.keys()[1].inTangent, (1 - 0.05f) / 1.0f, 1e-6f); // smooth: neighbours' slope
    EXPECT_EQ(curve.keys()[2].outTangent, 0.0f);                       // as given
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.6f, 1e-6f);

    // These are valid JSON, so the failure must come from the curve reader: two keys at one time,
    // a key without a value, numbers in place of keys, and no list.
    for (const char* bad : {"[[0, 1], [0, 2]]", "[[0]]", "[0, 1]", "\"x\""}) {
        Result<Value> b = ParseJson(bad, "t.json");
        ASSERT_TRUE(b.ok());
        ReadContext cb;
        FieldTraits<AnimationCurve>::Read(curve, *b, cb);
        EXPECT_FALSE(cb.ok()) << bad;
    }
}

} // namespace

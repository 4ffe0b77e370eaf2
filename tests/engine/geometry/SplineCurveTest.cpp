/*
 * Checks spline code at two levels. SplineSegmentCount and EvaluateSpline work straight on the
 * control points, one segment and one local parameter at a time, while SampledCurve is first built
 * from points and then answers by share of its whole length. The heading test builds the same
 * SampledCurve three times, so Build has to replace whatever an earlier call left behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/geometry/SplineCurve.h"

namespace {

using namespace engine;

TEST(SplineCurveTest, PositionsAreSharesOfTheLengthWhateverTheSpacingOfThePoints) {
    // Points bunched at one end: the curve's own parameter would crowd there, shares do not.
    const std::vector<Vec3> line = {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {4, 0, 0}};
    SampledCurve curve;
    curve.Build(line, SplineMode::CatmullRom, false, 32);
    EXPECT_NEAR(curve.length(), 4, 1e-4f);
    // The length is 4, so share 0.25 must land at x = 1. That is the third of four control points,
    // which the curve's own parameter reaches only two thirds of the way through.
    for (const double t : {0.0, 0.25, 0.5, 0.9, 1.0}) {
        EXPECT_NEAR(curve.PointAt(t).x, 4 * t, 2e-3) << t;
    }
    EXPECT_EQ(curve.PointAt(-1), line.front()) << "clamped to the ends";
    EXPECT_EQ(curve.PointAt(2), line.back());
}

TEST(SplineCurveTest, SegmentsRunThroughTheirPointsInEachMode) {
    const std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    struct Case {
        const char* name;
        SplineMode mode;
        bool closed;
        size_t segments;
        std::vector<size_t> passesThrough; ///< control index at the start of each segment
    };
    const Case cases[] = {
        {"catmull_rom_open", SplineMode::CatmullRom, false, 3, {0, 1, 2}},
        {"catmull_rom_closed", SplineMode::CatmullRom, true, 4, {0, 1, 2, 3}},
        {"bezier_open", SplineMode::Bezier, false, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four points give three open segments; closing adds the one from the last point back to
        // the first. The count is asserted because the loop below indexes passesThrough with it.
        ASSERT_EQ(SplineSegmentCount(square.size(), c.mode, c.closed), c.segments);
        for (size_t s = 0; s < c.segments; ++s) {
            EXPECT_EQ(EvaluateSpline(square, c.mode, c.closed, s, 0), square[c.passesThrough[s]]);
        }
    }
    // The loop checks only where segments start, so the far end of the Bezier segment is checked
    // here at parameter 1.
    EXPECT_EQ(EvaluateSpline(square, SplineMode::Bezier, false, 0, 1), square[3]);
    EXPECT_EQ(SplineSegmentCount(1, SplineMode::CatmullRom, true), 0u);
    // A Bezier segment takes four points, so three make none.
    EXPECT_EQ(SplineSegmentCount(3, SplineMode::Bezier, false), 0u);
}

TEST(SplineCurveTest, HeadingFollowsTheCurveAndAStillCurveHasNone) {
    SampledCurve curve;
    // A Bezier path whose second segment stays on its end point: at the end the curve no
    // longer moves.
    const std::vector<Vec3> path = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3},
                                    {0, 0, 3}, {0, 0, 3}, {0, 0, 3}};
    curve.Build(path, SplineMode::Bezier, false, 4);
    // Seven points make two segments that share the fourth point. Only the first has length, from
    // z = 0 to 3, so share 0.5 falls inside it.
    const std::optional<Vec3> heading = curve.HeadingAt(0.5);
    ASSERT_TRUE(heading.has_value());
    EXPECT_GT(heading->z, 0);
    EXPECT_EQ(heading->x, 0);
    EXPECT_FALSE(curve.HeadingAt(1).has_value()) << "the spans after the end have no length";

    curve.Build(std::vector<Vec3>{{1, 2, 3}}, SplineMode::CatmullRom, false, 4);
    EXPECT_EQ(curve.PointAt(0.5), Vec3(1, 2, 3)) << "one point: the curve stays there";
    EXPECT_FALSE(curve.HeadingAt(0.5).has_value());
    curve.Build({}, SplineMode::Bezier, false, 4);
    EXPECT_EQ(curve.length(), 0);
    EXPECT_EQ(curve.PointAt(0.5), Vec3(0));
}

} // namespace

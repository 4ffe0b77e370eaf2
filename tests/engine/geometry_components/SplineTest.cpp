/*
 * Checks that curves pass through the right points, that positions count as shares of a curve's
 * length, and that a follower travels along it and reports its end. The curve tests query a spline
 * directly and never step the world. The follower tests build on the same fixture: a straight path
 * is bound to a follower, frames are run, and the position, the transform and the recorded end
 * events are compared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry_components/Spline.h"
#include "engine/geometry_components/SplineFollower.h"

namespace {

using namespace engine;

// At the follower fixture's speed of 2, one frame covers 0.04 units, a hundredth of its path of 4.
constexpr float kFrame = 0.02f;

// Points on the unit circle in the xz plane. The start is not repeated at the end, so the spline
// has to be closed to make a full ring.
std::vector<Vec3> Circle(int n) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; ++i) {
        const float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
        p.push_back({std::cos(a), 0, std::sin(a)});
    }
    return p;
}

class SplineTest : public ::testing::Test {
protected:
    // The world owns the object made here, so the returned reference serves only as long as the
    // fixture's world keeps it.
    Spline& MakePath(std::vector<Vec3> points, SplineMode mode = SplineMode::CatmullRom,
                     bool closed = false) {
        Spline& s = world.CreateObject("Path").Add<Spline>();
        s.SetMode(mode);
        s.SetClosed(closed);
        s.SetPoints(std::move(points));
        return s;
    }
    World world;
};

TEST_F(SplineTest, CatmullRomPassesThroughEveryControlPoint) {
    const std::vector<Vec3> points{{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 0, 0}};
    // Four points give three segments when open and four when closed. The modulo covers the
    // closing one: segment 3 ends at points[4 % 4], the first point again.
    for (bool closed : {false, true}) {
        Spline& s = MakePath(points, SplineMode::CatmullRom, closed);
        ASSERT_EQ(s.segmentCount(), closed ? 4u : 3u);
        for (size_t i = 0; i < s.segmentCount(); ++i) {
            EXPECT_TRUE(ApproxEqual(s.Evaluate(i, 0), points[i])) << i;
            EXPECT_TRUE(ApproxEqual(s.Evaluate(i, 1), points[(i + 1) % points.size()])) << i;
        }
        EXPECT_TRUE(ApproxEqual(s.LocalPointAt(0), points[0]));
        EXPECT_TRUE(ApproxEqual(s.LocalPointAt(1), closed ? points[0] : points.back()));
    }
}

TEST_F(SplineTest, BezierRunsFromPointToPointThroughItsHandles) {
    // Symmetric handles: the curve's middle is the average of the four, weighted 1 3 3 1.
    const std::vector<Vec3> points{{0, 0, 0},  {0, 2, 0},  {4, 2, 0}, {4, 0, 0},
                                   {4, -2, 0}, {8, -2, 0}, {8, 0, 0}};
    // Neighbouring segments share an end point, so seven points make two segments, with points 0,
    // 3 and 6 on the curve. At the middle of the first, x is (0 + 3*0 + 3*4 + 4) / 8 = 2 and y is
    // (0 + 3*2 + 3*2 + 0) / 8 = 1.5.
    Spline& s = MakePath(points, SplineMode::Bezier);
    ASSERT_EQ(s.segmentCount(), 2u);
    EXPECT_TRUE(ApproxEqual(s.Evaluate(0, 0), points[0]));
    EXPECT_TRUE(ApproxEqual(s.Evaluate(0, 1), points[3]));
    EXPECT_TRUE(ApproxEqual(s.Evaluate(1, 1), points[6]));
    EXPECT_TRUE(ApproxEqual(s.Evaluate(0, 0.5f), Vec3(2, 1.5f, 0)));
}

TEST_F(SplineTest, PositionsAreSharesOfTheLength) {
    Spline& line = MakePath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    EXPECT_NEAR(line.length(), 3.0f, 1e-5f);
    EXPECT_TRUE(ApproxEqual(line.LocalPointAt(0.5), Vec3(1.5f, 0, 0)));

    // A curve through eight points only approximates the circle, hence the tolerance of 2% of the
    // circumference.
    Spline& ring = MakePath(Circle(8), SplineMode::CatmullRom, true);
    EXPECT_NEAR(ring.length(), 2 * 3.14159265f, 0.02f * 2 * 3.14159265f);
    // Equal steps of position are equal steps along the curve.
    float shortest = 1e9f, longest = 0;
    for (int i = 0; i < 100; ++i) {
        const float step =
            glm::distance(ring.LocalPointAt(i / 100.0), ring.LocalPointAt((i + 1) / 100.0));
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
    }
    EXPECT_LT(longest - shortest, 0.01f * longest);
}

// Control points come from the child nodes here, as SetPoints is never called. Moving the path
// itself shows at once in PointAt, while moving a node needs Rebuild.
TEST_F(SplineTest, RebuildPicksUpAMovedControlNode) {
    SceneObject& path = world.CreateObject("Path");
    for (float x : {0.0f, 2.0f, 4.0f}) {
        world.CreateObject("Node", &path).transform().SetLocalPosition({x, 0, 0});
    }
    Spline& s = path.Add<Spline>();
    path.transform().SetPosition({0, 10, 0});
    EXPECT_TRUE(ApproxEqual(s.PointAt(1), Vec3(4, 10, 0)));

    path.child(2).transform().SetLocalPosition({4, 3, 0});
    EXPECT_TRUE(ApproxEqual(s.PointAt(1), Vec3(4, 10, 0))) << "samples stay until rebuilt";
    s.Rebuild();
    EXPECT_TRUE(ApproxEqual(s.PointAt(1), Vec3(4, 13, 0)));
}

/// Records the argument a designer binding passes to it.
class EndProbe : public Component {
public:
    // The binding finds the method by this string, so it must match the name used in the test.
    static void Describe(Schema<EndProbe>& s) { s.Method("Reached", &EndProbe::Reached); }
    void Reached(float position) { calls.push_back(position); }
    std::vector<float> calls;
};

class SplineFollowerTest : public SplineTest {
protected:
    // A full run takes 2 seconds: 4 units at 2 per second. The follow flag is left alone, so each
    // test decides when movement starts.
    SplineFollowerTest() {
        path = &MakePath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}); // 4 long
        laser = &world.CreateObject("Laser").Add<SplineFollower>();
        laser->spline = Ref<Spline>(path);
        laser->speed = 2;
        laser->onEndReached.AddListener([this](double p) { reached.push_back(p); });
    }
    void Run(float seconds) {
        // Rounded, because the float quotient can fall just short of a whole number and truncation
        // would then drop a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
            world.Frame(kFrame);
        }
    }
    Spline* path = nullptr;
    SplineFollower* laser = nullptr;
    std::vector<double> reached;
};

TEST_F(SplineFollowerTest, MovesOnlyWhileTheFollowFlagIsSet) {
    Run(0.5f);
    EXPECT_EQ(laser->position(), 0.0);
    laser->follow = true;
    Run(1.0f);
    EXPECT_NEAR(laser->position(), 0.5, 1e-6); // 2 units of 4
    EXPECT_TRUE(ApproxEqual(laser->transform().position(), Vec3(2, 0, 0)));
    laser->follow = false;
    Run(1.0f);
    EXPECT_NEAR(laser->position(), 0.5, 1e-6);
}

TEST_F(SplineFollowerTest, RaisesEndReachedOnceWithTheEndPositionAndStops) {
    laser->follow = true;
    // One second longer than the path needs, so a second event raised after arrival would be
    // caught.
    Run(3.0f);
    ASSERT_EQ(reached, std::vector<double>{1.0});
    EXPECT_FALSE(laser->follow);
    EXPECT_TRUE(ApproxEqual(laser->transform().position(), Vec3(4, 0, 0)));
    laser->follow = true; // a press after the end changes nothing
    Run(1.0f);
    EXPECT_EQ(reached.size(), 1u);
    // Sent back along the path, it may reach the end again.
    laser->SetPosition(0.75);
    // From 0.75 one unit remains, which takes half of the second that follows.
    laser->follow = true;
    Run(1.0f);
    EXPECT_EQ(reached.size(), 2u);
}

TEST_F(SplineFollowerTest, DesignerBindingReceivesThePositionAsANumber) {
    EndProbe& probe = world.CreateObject("Level").Add<EndProbe>();
    // With nullopt the binding holds no argument of its own, and the event's double arrives as the
    // method's float.
    laser->onEndReached.bindings.push_back({Ref<Object>(&probe), "Reached", std::nullopt});
    laser->follow = true;
    Run(3.0f);
    EXPECT_EQ(probe.calls, std::vector<float>{1.0f});
}

TEST_F(SplineFollowerTest, FacesAlongThePath) {
    // The path sets out along z and finishes along x, so the two ends need different rotations. No
    // frame is run: SetPosition alone must turn the follower. The end direction is only close to
    // x, hence the wider tolerance.
    path->SetPoints({{0, 0, 0}, {0, 0, 2}, {2, 0, 4}, {4, 0, 4}});
    laser->SetPosition(0.0);
    EXPECT_NEAR(glm::distance(laser->transform().forward(), path->DirectionAt(0)), 0, 1e-5f);
    laser->SetPosition(1.0);
    EXPECT_NEAR(glm::distance(laser->transform().forward(), Vec3(1, 0, 0)), 0, 0.05f);
}

} // namespace

/*
 * Checks how a World's clock splits frames into physics steps, then the random generator and the
 * rotation functions. The time tests feed in frames of a chosen length and let a component's
 * PhysicsUpdate record what it sees. The random and rotation tests need no world: they call the
 * functions directly and compare the results, the rotations within small tolerances.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace {

using namespace engine;

struct StepCounter : Component {
    int steps = 0;
    void PhysicsUpdate() override { ++steps; }
};

struct StepCase {
    float timeScale;
    int frames;
    int expectedSteps;
};

class FixedStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedStepTest, StepsFollowScaledTime) {
    const StepCase c = GetParam();
    World world;
    StepCounter& counter = world.CreateObject("A").Add<StepCounter>();
    world.time.SetTimeScale(c.timeScale);
    for (int i = 0; i < c.frames; ++i) {
        world.Frame(1.0f / 60);
    }
    EXPECT_EQ(counter.steps, c.expectedSteps);
}

// Expected steps are frames / 60 x scale / 0.02, rounded down: 60 frames at 1.25 give 62 and leave
// half a step unrun, and 30 frames at 2 are 1 s, so 50.
INSTANTIATE_TEST_SUITE_P(TimeScales, FixedStepTest,
                         ::testing::Values(StepCase{0.0f, 120, 0},  // no steps while frozen
                                           StepCase{1.0f, 60, 50},  // 1 s = 50 steps of 0.02 s
                                           StepCase{1.25f, 60, 62}, // 1.25 s = 62.5 steps
                                           StepCase{2.0f, 30, 50}));

TEST(TimeTest, DeltaTimeInsideAStepIsTheStep) {
    World world;
    struct Reader : Component {
        float seen = 0;
        void PhysicsUpdate() override { seen = world().time.deltaTime(); }
    };
    Reader& r = world.CreateObject("A").Add<Reader>();
    world.Frame(0.05f);
    world.Frame(0.05f);
    // The two deltas differ by design: 0.02 while a step runs, and the frame's own 0.05 again once
    // Frame has returned.
    EXPECT_FLOAT_EQ(r.seen, 0.02f);
    EXPECT_FLOAT_EQ(world.time.deltaTime(), 0.05f);
}

TEST(RandomTest, SameSeedSameSequenceAndInclusiveIntRange) {
    // Both generators must make the same draws in the same order; one extra draw from either would
    // shift its sequence and fail every later comparison.
    Random a(7);
    Random b(7);
    bool sawMin = false;
    bool sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.RangeInclusive(80, 95);
        EXPECT_EQ(v, b.RangeInclusive(80, 95));
        EXPECT_GE(v, 80);
        EXPECT_LE(v, 95);
        sawMin = sawMin || v == 80;
        sawMax = sawMax || v == 95;
        const float f = a.Range(0.1f, 0.3f);
        EXPECT_EQ(f, b.Range(0.1f, 0.3f));
        EXPECT_GE(f, 0.1f);
        EXPECT_LE(f, 0.3f);
    }
    // The range holds 16 whole numbers, so 2000 draws would practically never miss an end that can
    // be drawn.
    EXPECT_TRUE(sawMin && sawMax);
}

TEST(MathTest, EulerRoundTripsInEngineOrder) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 90.5f, 1}, {45, 180, 270}, {5, 0, 0}};
    for (const Vec3& e : cases) {
        const Quat q = EulerToQuat(e);
        const Quat back = EulerToQuat(QuatToEuler(q));
        // The rotations are compared and not the angles, since different angles can name one
        // rotation: 350 and -10 about x are the same turn.
        EXPECT_LT(AngleBetween(q, back), 0.01f) << e.x << " " << e.y << " " << e.z;
    }
    // Z, then X, then Y: a turn of 90 about z then 90 about y sends +x to -z... check one vector.
    const Vec3 v = EulerToQuat({0, 90, 90}) * Vec3(1, 0, 0);
    // The z turn sends +x to +y, and the y turn leaves +y where it is. Rounding to three decimals
    // removes float noise such as 0.00000004.
    EXPECT_TRUE(ApproxEqual(glm::round(v * 1000.0f) / 1000.0f, Vec3(0, 1, 0)));
    // Reading, changing one angle and writing back keeps the other two.
    const Vec3 read = QuatToEuler(EulerToQuat({30, 40, 50}));
    const Vec3 again = QuatToEuler(EulerToQuat({read.x - 20, read.y, read.z}));
    EXPECT_NEAR(again.x, 10, 1e-3);
    EXPECT_NEAR(again.y, 40, 1e-3);
    EXPECT_NEAR(again.z, 50, 1e-3);
}

TEST(MathTest, LookRotationLooksAlongForwardWithUpKept) {
    const Quat q = LookRotation({1, 0, 0});
    EXPECT_TRUE(ApproxEqual(q * kForward, Vec3(1, 0, 0)));
    EXPECT_TRUE(ApproxEqual(q * kUp, Vec3(0, 1, 0)));
    // A positive turn about +y takes +z toward +x (left-handed, y up).
    EXPECT_NEAR(QuatToEuler(q).y, 90, 1e-3);
}

} // namespace

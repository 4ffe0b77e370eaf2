/*
 * Checks the figures the overlay shows: counts taken from a world, the history of frame times, and
 * the text lines made from both. The world test fills a fixture that has tween and physics
 * systems, then compares CountWorld with totals worked out by hand and with the totals the systems
 * give themselves. The history and text tests need no world; they feed in plain numbers and
 * compare the results.
 */
#include "engine/devtools/DevOverlay.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenSystem.h"

namespace {
using namespace engine;

/// Waits forever, so that it stays a running routine.
class Waiter : public Component {
public:
    void OnStart() override { StartRoutine(Wait()); }
    Routine Wait() {
        for (;;) {
            // The engine's Wait is named in full because the member Wait, which takes no argument,
            // hides it inside this class.
            co_await engine::Wait(1);
        }
    }
};

class CountWorldTest : public ::testing::Test {
protected:
    World world{3};
    // Members are initialised in the order they are declared, so world must stay above the two
    // systems. The world owns both, and these references are valid as long as it lives.
    TweenSystem& tweens = world.AddSystem(std::make_unique<TweenSystem>(world), 0);
    PhysicsSystem& physics = world.AddSystem(std::make_unique<PhysicsSystem>(world), 100);

    // Sets the two counts given and leaves the others at their defaults for the test to fill in.
    WorldCounts Expect(size_t objects, size_t components) {
        WorldCounts c;
        c.objects = objects;
        c.components = components;
        return c;
    }
};

// Compares field by field, so that a failure names the count that is off.
void ExpectCounts(const WorldCounts& got, const WorldCounts& want) {
    EXPECT_EQ(got.objects, want.objects) << "objects";
    EXPECT_EQ(got.components, want.components) << "components";
    EXPECT_EQ(got.tweens, want.tweens) << "tweens";
    EXPECT_EQ(got.routines, want.routines) << "routines";
    EXPECT_EQ(got.bodiesAwake, want.bodiesAwake) << "bodies awake";
    EXPECT_EQ(got.bodiesAsleep, want.bodiesAsleep) << "bodies asleep";
}

TEST_F(CountWorldTest, CountsMatchWhatTheWorldHolds) {
    SceneObject& root = world.CreateObject("Root");
    SceneObject& box = world.CreateObject("Box", &root);
    box.Add<BoxCollider>();
    box.Add<RigidBody>();
    SceneObject& ball = world.CreateObject("Ball", &root);
    ball.Add<SphereCollider>();
    ball.Add<RigidBody>().isKinematic = true;
    SceneObject& kept = world.CreateObject("Kept");
    world.KeepAcrossLoads(kept);
    kept.Add<Waiter>();
    kept.Add<Waiter>();
    TweenMoveY(root.transform(), 5, 10);
    TweenMoveX(root.transform(), 5, 10);
    TweenMoveZ(kept.transform(), 5, 10);
    world.Frame(1.0f / 60);

    // Transforms are not part of the component count, though the tweens below move them.
    WorldCounts want = Expect(4, 6); // Root, Box, Ball, Kept; 2 colliders, 2 bodies, 2 waiters
    want.tweens = 3;
    want.routines = 2;
    // The kinematic ball counts as awake, just as the box does.
    want.bodiesAwake = 2;
    const WorldCounts got = CountWorld(world);
    ExpectCounts(got, want);
    // The same numbers the world's own systems give.
    EXPECT_EQ(got.objects, world.objectCount());
    EXPECT_EQ(got.tweens, tweens.activeCount());
    EXPECT_EQ(got.routines, world.runningRoutineCount());
    EXPECT_EQ(got.bodiesAwake + got.bodiesAsleep, physics.bodyCount());

    // Marked for destruction: gone from the counts at once, though freed at the frame's end.
    world.Destroy(&ball);
    world.Destroy(kept.Get<Waiter>());
    // The ball takes its collider and body with it and one waiter goes too: 6 - 2 - 1 = 3
    // components. The tweens stay at 3, since none of them moved the ball.
    want = Expect(3, 3);
    want.tweens = 3;
    want.routines = 1;    // a destroyed owner's routines stop at once
    want.bodiesAwake = 2; // the simulation lets the body go when it is freed
    ExpectCounts(CountWorld(world), want);
    world.Frame(1.0f / 60);
    want.bodiesAwake = 1;
    ExpectCounts(CountWorld(world), want);
}

TEST(FrameHistoryTest, KeepsTheLast240FramesOldestFirst) {
    FrameHistory history;
    // With no frames there is no time to divide by, so the rate is given as 0.
    EXPECT_EQ(history.framesPerSecond(), 0);
    for (int i = 0; i < 300; ++i) {
        history.Add(i, 1.0 / 50);
    }
    ASSERT_EQ(history.size(), FrameHistory::kFrames);
    // Of the 300 values added, 0 to 59 were pushed out, so the oldest one left is 60.
    EXPECT_EQ(history.workMs(0), 60);
    EXPECT_EQ(history.workMs(FrameHistory::kFrames - 1), 299);
    EXPECT_EQ(history.maxWorkMs(), 299);
    EXPECT_NEAR(history.framesPerSecond(), 50, 1e-9);
    // Nearest rank over the 240 kept (60..299): the 120th and the 238th smallest.
    EXPECT_EQ(history.workPercentileMs(0.5), 179);
    // 0.99 x 240 = 237.6, rounded up to rank 238, and the 238th value counting from 60 is 297. In
    // the same way rank 120 gives 179.
    EXPECT_EQ(history.workPercentileMs(0.99), 297);
    EXPECT_EQ(FrameHistory().workPercentileMs(0.99), 0);
}

TEST(DevOverlayTest, LinesNameTheCountsLevelTemplateAndStage) {
    DevOverlay overlay(nullptr);
    // With a single sample the percentiles and the maximum are that sample. 4.25 is exact in
    // binary, so printing one decimal is a tie, which goes to the even digit: 4.2.
    overlay.history.Add(4.25, 1.0 / 60);
    OverlayStatus status;
    // Filled by position: objects, components, tweens, routines, bodies awake, bodies asleep.
    // Reordering the fields of WorldCounts would mix up the lines.
    status.counts = {812, 2301, 12, 3, 40, 2};
    status.drawCalls = 143;
    status.level = 7;
    status.templatePath = "levels/level-7";
    status.stage = "laser";
    const std::vector<std::string> lines = overlay.Lines(status);
    const std::vector<std::string> want = {
        "60 fps   work 4.2 ms (p50 4.2  p99 4.2  max 4.2)",
        "objects 812   components 2301",
        "tweens 12   routines 3",
        "bodies 40 awake, 2 asleep",
        "draw calls 143",
        "level 7   template levels/level-7",
        "stage laser",
        "F2 pause   F4 screenshot   F1 hide",
    };
    EXPECT_EQ(lines, want);
}

} // namespace

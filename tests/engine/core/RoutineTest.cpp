/*
 * Drives routines through a World by calling Frame by hand, and checks when they resume and what
 * stops them. Runner appends a line to its log around its waits, so the order of the log is the
 * order in which the steps ran. The tests compare that log, or the world's count of running
 * routines, after a known number of frames. A frame hands in 1/60 s, so a wait in seconds can be
 * worked out as a number of frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60;

struct Runner : Component {
    std::vector<std::string> log;
    uint64_t frameAt(const std::string& entry) const { return 0 * entry.size(); }

    Routine Steps() {
        log.push_back("first");
        co_await NextFrame();
        // The frame number goes into the entry so that a resume one frame late would show up in
        // the log.
        log.push_back("next-frame " + std::to_string(world().time.frameCount()));
        co_await NextPhysicsStep();
        log.push_back(std::string("physics ") + (world().time.inPhysicsStep() ? "in" : "out"));
        co_await EndOfFrame();
        log.push_back("end-of-frame");
    }

    // The mark is taken by value because the coroutine then keeps its own copy; a reference to the
    // caller's temporary would dangle after the first wait.
    Routine WaitThenMark(double seconds, std::string mark) {
        co_await Wait(seconds);
        log.push_back(mark);
    }

    Routine Inner() {
        log.push_back("inner-start");
        co_await Wait(0.1);
        log.push_back("inner-end");
    }
    Routine Outer() {
        log.push_back("outer-start");
        // Inner runs at once up to its own wait, and Outer goes on only when Inner has finished.
        co_await Inner();
        log.push_back("outer-end");
    }
};

TEST(RoutineTest, FirstStepRunsSynchronouslyThenEachAwaitableResumesInItsPhase) {
    World world;
    Runner& r = world.CreateObject("A").Add<Runner>();
    r.StartRoutine(r.Steps());
    EXPECT_EQ(r.log, (std::vector<std::string>{"first"}));
    world.Frame(kFrame); // frame 1
    EXPECT_EQ(r.log.back(), "next-frame 1");
    // A frame of 1/60 s is shorter than a physics step of 0.02 s, so a single frame may hold no
    // step. Three frames make 0.05 s, enough for the step the routine waits for.
    world.Frame(kFrame);
    world.Frame(kFrame);
    EXPECT_EQ(r.log,
              (std::vector<std::string>{"first", "next-frame 1", "physics in", "end-of-frame"}));
    EXPECT_EQ(world.runningRoutineCount(), 0u);
}

struct WaitCase {
    float timeScale;
    double seconds;
    int framesUntilDone; // -1: never within 600 frames
};

class RoutineWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaitTest, WaitsInScaledGameTime) {
    const WaitCase c = GetParam();
    World world;
    Runner& r = world.CreateObject("A").Add<Runner>();
    world.time.SetTimeScale(c.timeScale);
    r.StartRoutine(r.WaitThenMark(c.seconds, "done"));
    int frames = 0;
    // The limit of 600 ends the loop when the time scale is 0 and the wait can't run out.
    while (r.log.empty() && frames < 600) {
        world.Frame(kFrame);
        ++frames;
    }
    EXPECT_EQ(r.log.empty() ? -1 : frames, c.framesUntilDone);
}

// Frames are seconds / scale x 60: 0.5 s at scale 1.25 takes 0.4 s of real time, so 24 frames. A
// wait of 0 s still suspends until the next frame, hence 1.
INSTANTIATE_TEST_SUITE_P(TimeScales, RoutineWaitTest,
                         ::testing::Values(WaitCase{0.0f, 0.5, -1}, WaitCase{1.0f, 0.5, 30},
                                           WaitCase{1.25f, 0.5, 24}, WaitCase{1.0f, 0.0, 1}));

TEST(RoutineTest, StopsWithItsOwnerAndByHandle) {
    World world;
    SceneObject& o = world.CreateObject("A");
    Runner& r = o.Add<Runner>();
    RoutineHandle a = r.StartRoutine(r.WaitThenMark(0.1, "a"));
    r.StartRoutine(r.WaitThenMark(0.1, "b"));
    r.StopRoutine(a);
    r.StopRoutine(a); // a second stop of an ended routine is harmless
    // 0.1 s is 6 frames, so 10 would be enough for "a" to log as well if it were still running.
    for (int i = 0; i < 10; ++i) {
        world.Frame(kFrame);
    }
    EXPECT_EQ(r.log, (std::vector<std::string>{"b"}));

    r.StartRoutine(r.WaitThenMark(0.1, "c"));
    o.SetActive(false);
    EXPECT_EQ(world.runningRoutineCount(), 0u) << "deactivating the object stops its routines";
    // A routine can't start on an inactive object, so the object is switched on again before "d"
    // is started.
    o.SetActive(true);
    r.StartRoutine(r.WaitThenMark(0.1, "d"));
    world.Destroy(&o);
    EXPECT_EQ(world.runningRoutineCount(), 0u);
}

TEST(RoutineTest, SeveralInstancesAndNestedRoutinesRun) {
    World world;
    Runner& r = world.CreateObject("A").Add<Runner>();
    r.StartRoutine(r.Outer());
    r.StartRoutine(r.WaitThenMark(0.05, "x"));
    r.StartRoutine(r.WaitThenMark(0.05, "y"));
    for (int i = 0; i < 20; ++i) {
        world.Frame(kFrame);
    }
    // Both start lines are logged inside StartRoutine, before any frame. The 0.05 s waits end
    // after about 3 frames, in the order they were started, and Inner's 0.1 s after about 6.
    EXPECT_EQ(r.log, (std::vector<std::string>{"outer-start", "inner-start", "x", "y", "inner-end",
                                               "outer-end"}));
}

TEST(RoutineTest, RoutineThatDestroysItsOwnerEndsSafely) {
    World world;
    struct SelfEnder : Component {
        int after = 0;
        Routine Run() {
            co_await NextFrame();
            Destroy(&object());
            ++after; // runs on: the stop takes effect at the next wait
            co_await NextFrame();
            ++after;
        }
    };
    SelfEnder& s = world.CreateObject("A").Add<SelfEnder>();
    // The object is freed during the test, so its end is checked through this Ref, which turns
    // false, and not through the plain reference.
    Ref<SelfEnder> ref(&s);
    s.StartRoutine(s.Run());
    world.Frame(kFrame);
    EXPECT_EQ(world.runningRoutineCount(), 0u);
    world.Frame(kFrame);
    EXPECT_FALSE(ref);
}

TEST(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    World world;
    // The switch isn't tied to this world, so it is set back at the end for the tests that follow.
    SetQuietLog(true);
    SceneObject& o = world.CreateObject("A");
    Runner& r = o.Add<Runner>();
    o.SetActive(false);
    EXPECT_FALSE(r.StartRoutine(r.WaitThenMark(0.1, "never")));
    SetQuietLog(false);
}

} // namespace

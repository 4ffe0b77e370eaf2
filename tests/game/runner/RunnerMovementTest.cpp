// The runner's forward movement and end of run, the follow camera, thrown items and spinning
// course objects, on small scenes built in code.
#include "game/runner/RunnerFixture.h"

#include "engine/content/Json.h"
#include "engine/physics/RigidBody.h"
#include "game/runner/CourseEnd.h"
#include "game/runner/Fall.h"
#include "game/runner/FollowCamera.h"
#include "game/runner/RotateForObs.h"
#include "game/shell/LevelManager.h"

namespace {

using namespace runner_testing;
using BriskTemplate::LevelManager;

// MakeRunner builds the smallest scene a run needs, and the tests then set the time scale
// themselves, since the runner holds it at 0 until the start. `ends` collects each end of the
// level as it is reported, so its size shows whether an end came twice.
class RunnerMovementTest : public RunnerFixture {
protected:
    /// A runner with its end point, camera target and confetti, and a level manager that
    /// counts the level's ends.
    PlayerControl& MakeRunner(float speed, float otherSpeed) {
        SceneObject& manager = world->CreateObject("LevelManager");
        manager.Add<LevelManager>().endGameEvent.AddListener(
            [this](bool won) { ends.push_back(won); });
        runner = &world->CreateObject("Runner");
        runner->transform().SetPosition({0, -4.17f, 0});
        PlayerControl& control = runner->Add<PlayerControl>();
        control.Speed = speed;
        control.otherSpeed = otherSpeed;
        // A child of the runner, so it travels along during the run. That it stands at LastPos
        // afterwards therefore shows a jump made at the end.
        camPos = &world->CreateObject("CamPos", runner);
        lastPos = &world->CreateObject("LastPos");
        lastPos->transform().SetPosition({0, -3, 40});
        control.CamPos = camPos;
        control.LastPos = lastPos;
        SceneObject& confetti = world->CreateObject("Confetti");
        auto& particles = confetti.Add<engine::ParticleSystem>();
        particles.ApplyPreset(engine::ParticlePreset::Confetti);
        // Kept from starting by itself, so confetti seen playing has been started by the end of
        // the run.
        particles.playOnAwake = false;
        control.Confetti = &particles;
        return control;
    }
    float RunnerZ() const { return runner->transform().position().z; }

    SceneObject* runner = nullptr;
    SceneObject* camPos = nullptr;
    SceneObject* lastPos = nullptr;
    std::vector<bool> ends;
};

// ---- the runner -------------------------------------------------------------------------------

TEST_F(RunnerMovementTest, HoldsTimeStillUntilTheStartThenMovesItsDistancePerStep) {
    MakeRunner(0.2f, 0.05f);
    // Set to 1 first, so that the 0 found after one frame is the runner's own doing.
    world->time.SetTimeScale(1);
    Frames(1);
    EXPECT_EQ(world->time.timeScale(), 0.0f);
    Frames(60);
    EXPECT_EQ(RunnerZ(), 0.0f) << "no physics steps at time scale 0";

    world->time.SetTimeScale(1);
    const uint64_t stepsBefore = world->time.physicsStepCount();
    Seconds(1);
    // The steps are counted and not taken as 50, because a second of frames may hold one more or
    // one less. The distance is then exact: 0.2 + 0.05 = 0.25 per step, or 12.5 after 50 steps.
    const auto steps = static_cast<float>(world->time.physicsStepCount() - stepsBefore);
    EXPECT_NEAR(steps, 50, 1);
    EXPECT_NEAR(RunnerZ(), 0.25f * steps, 1e-3f) << "0.25 per step, 12.5 per second";
}

TEST_F(RunnerMovementTest, AStoppedRunEndsOnceWithTheCameraJumpAndConfetti) {
    PlayerControl& control = MakeRunner(0.2f, 0);
    Frames(1);
    world->time.SetTimeScale(1);
    Seconds(0.5f);
    // The flag is static and not part of this runner, so the test can end the run without a course
    // end in the scene.
    PlayerControl::Stop = true;
    Frames(2);
    const float stoppedAt = RunnerZ();
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_TRUE(control.oneShot);
    EXPECT_EQ(Haptics("success_notification"), 1);
    EXPECT_TRUE(control.Confetti->isPlaying());
    Seconds(2.1f);
    // The jump is looked for only after 2.1 seconds, while the end event, the haptic and the
    // confetti were due within two frames. The counts are checked again here, since the run stays
    // stopped all this time and must not end a second time.
    EXPECT_TRUE(
        engine::ApproxEqual(camPos->transform().position(), lastPos->transform().position()));
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_EQ(Haptics("success_notification"), 1);
    EXPECT_EQ(RunnerZ(), stoppedAt);
}

TEST_F(RunnerMovementTest, ARunnerResetsTheStopWhenItFirstRuns) {
    // A static flag outlives the runner that set it. If a new runner did not clear it, a run begun
    // after a finished one would stop at once.
    PlayerControl::Stop = true;
    MakeRunner(0.1f, 0);
    Frames(1);
    EXPECT_FALSE(PlayerControl::Stop);
}

TEST_F(RunnerMovementTest, TheCourseEndStopsARunThatReachesIt) {
    PlayerControl& control = MakeRunner(0.5f, 0);
    SceneObject& end = world->CreateObject("CourseEnd");
    end.transform().SetPosition({0, -3.64f, 10});
    end.Add<CourseEnd>().Runner = &control;
    Frames(1);
    world->time.SetTimeScale(1);
    // At 0.5 per step and 50 steps per second, 0.3 seconds bring the runner to 7.5, short of the
    // end at 10. After 0.6 seconds an unstopped runner would be at 15, so a place below 11 shows
    // that it was halted on arrival.
    Seconds(0.3f);
    EXPECT_FALSE(PlayerControl::Stop) << "7.5 units along";
    Seconds(0.3f);
    EXPECT_TRUE(PlayerControl::Stop);
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_LT(RunnerZ(), 11.0f) << "it stops where it reached the end";
}

// ---- the camera -------------------------------------------------------------------------------

class FollowCameraTest : public RunnerFixture {
protected:
    // The camera heads for the target's position plus `offset`. The tests choose the three vectors
    // so that this goal is easy to work out by hand.
    FollowCamera& MakeCamera(Vec3 cameraAt, Vec3 targetAt, Vec3 offset, float smoothSpeed) {
        target = &world->CreateObject("Target");
        target->transform().SetPosition(targetAt);
        camera = &world->CreateObject("Camera");
        camera->transform().SetPosition(cameraAt);
        FollowCamera& follow = camera->Add<FollowCamera>();
        follow.FollowObj = target;
        follow.offset = offset;
        follow.smoothSpeed = smoothSpeed;
        return follow;
    }
    /// Runs exactly one physics step.
    void Step() {
        // Time must be running, as no physics step comes at time scale 0 and the loop would not
        // end. A frame is shorter than a step, so some frames bring none, but no frame brings two.
        const uint64_t steps = world->time.physicsStepCount();
        while (world->time.physicsStepCount() == steps) {
            Frames(1);
        }
    }
    SceneObject* target = nullptr;
    SceneObject* camera = nullptr;
};

TEST_F(FollowCameraTest, ApproachesItsGoalByAnEighthPerStep) {
    MakeCamera({0, 0, -8}, {0, 0, 10}, {0, 0, -10}, 0.125f);
    Frames(1);
    Step();
    // The goal is z = 10 - 10 = 0. From -8 an eighth of the way is 1, giving -7; the next step
    // covers 7/8 and gives -6.125. The frame before the first Step must not hold a physics step,
    // or the count would be off by one.
    EXPECT_NEAR(camera->transform().position().z, -7, 1e-4f);
    Step();
    EXPECT_NEAR(camera->transform().position().z, -7 + 7 / 8.0f, 1e-4f);
}

TEST_F(FollowCameraTest, OtherSmoothSpeedsDriftTo0125) {
    FollowCamera& low = MakeCamera({0, 0, -8}, {0, 0, 10}, {0, 0, -10}, 0.05f);
    Frames(1);
    Step();
    // A value below 0.125 creeps up, here from 0.05 to 0.0504 in one step. A value above it is not
    // eased down: 0.3 becomes 0.125 in a single step.
    EXPECT_NEAR(low.smoothSpeed, 0.05f + 0.02f * 0.02f, 1e-6f);
    low.smoothSpeed = 0.3f;
    Step();
    EXPECT_FLOAT_EQ(low.smoothSpeed, 0.125f);
}

TEST_F(FollowCameraTest, TurnsTwoPercentOfTheWayToLookAtItsTargetEachStep) {
    // Target plus offset is (0, 5, 0), where the camera already stands. It has no way to go, so
    // the angle changes through turning alone.
    MakeCamera({0, 5, 0}, {0, 0, 10}, {0, 5, -10}, 0.125f);
    Frames(1);
    const engine::Quat look = engine::LookRotation(Vec3(0, 0, 10) - Vec3(0, 5, 0));
    const float before = engine::AngleBetween(camera->transform().rotation(), look);
    Step();
    EXPECT_NEAR(engine::AngleBetween(camera->transform().rotation(), look), before * 0.98f, 0.01f);
}

TEST_F(FollowCameraTest, WithItsTargetGoneTheCameraStandsStill) {
    MakeCamera({0, 5, 0}, {0, 0, 10}, {0, 5, -10}, 0.125f);
    Frames(1);
    engine::Destroy(target);
    Frames(10);
    // The frames must run through with FollowObj destroyed, and the camera must keep its last
    // position.
    EXPECT_TRUE(engine::ApproxEqual(camera->transform().position(), {0, 5, 0}));
}

TEST_F(FollowCameraTest, ACameraWithoutATargetIsAContentError) {
    // The component is given an offset but no FollowObj. Building must fail with a message that
    // names the object, the component and the field, so that whoever edits the content can find
    // the place.
    auto value = engine::ParseJson(
        R"({ "name": "Camera", "components": [ { "type": "FollowCamera", "offset": [0, 8, -9] } ] })",
        "camera.json");
    ASSERT_TRUE(value.ok());
    engine::Template t;
    t.root = std::move(value.value());
    const auto built = engine::BuildTemplate(*world, t, {}, *library);
    ASSERT_FALSE(built.ok());
    EXPECT_NE(built.error().find("/Camera: FollowCamera: FollowObj: must be set"),
              std::string::npos)
        << built.error();
}

// ---- thrown items -----------------------------------------------------------------------------

class FallTest : public RunnerFixture {
protected:
    /// Knocks the last item of a two-item line off an obstacle; returns the thrown copy.
    SceneObject& Throw() {
        // The last item is thrown, so item 0 stays in the line. The touch is reported by hand,
        // which spares the test from moving the spinner's obstacle into the item; at(0) throws if
        // no copy came of it.
        MakeLine(2);
        SceneObject& spinner = Instantiate("prefabs/runner/spinner");
        Touch(1, *spinner.Find("Obstacle"));
        from = Item(0).transform().position();
        return *ThrownCopies().at(0);
    }
    Vec3 from{0, 0, 0};
};

TEST_F(FallTest, AThrowLandsFarAheadOnTheCourseAndBecomesCollectible) {
    SceneObject& copy = Throw();
    const Vec3 start = copy.transform().position();
    Seconds(0.5f);
    // The tag marks the end of the flight: absent after 0.5 seconds, present after 1.1. An item in
    // the air must not be collected.
    EXPECT_NE(copy.tag, "Stack") << "not while it flies";
    Seconds(0.6f);
    const Vec3 p = copy.transform().position();
    EXPECT_EQ(copy.tag, "Stack");
    EXPECT_NEAR(p.y, -3.64f, 1e-3f);
    EXPECT_GE(p.x, -5.5f);
    EXPECT_LE(p.x, 5.5f);
    // The landing place is checked as a range and not as a point: 30 to 55 units ahead of where
    // the copy started, and at most 5.5 to either side of the middle.
    EXPECT_GE(p.z, start.z + 30 - 1e-3f);
    EXPECT_LE(p.z, start.z + 55 + 1e-3f);
}

TEST_F(FallTest, NothingFliesWhileTimeStandsStill) {
    SceneObject& copy = Throw();
    world->time.SetTimeScale(0);
    const Vec3 start = copy.transform().position();
    // 120 frames are about two seconds, well beyond the 1.1 in which a throw lands when time runs.
    Frames(120);
    EXPECT_TRUE(engine::ApproxEqual(copy.transform().position(), start));
    EXPECT_NE(copy.tag, "Stack");
}

TEST_F(FallTest, TheFinishAreaHandsAFlyingItemToPhysics) {
    SceneObject& copy = Throw();
    Seconds(0.3f);
    SceneObject& other = Tagged("Untagged");
    // An object with another tag comes first, to show that a touch alone does not end the flight.
    copy.Get<Fall>()->OnTriggerBegin(ColliderOf(other));
    EXPECT_TRUE(copy.Get<engine::SphereCollider>()->isTrigger) << "only the finish area counts";

    SceneObject& finish = Tagged("Finish");
    copy.Get<Fall>()->OnTriggerBegin(ColliderOf(finish));
    EXPECT_FALSE(copy.Get<engine::SphereCollider>()->isTrigger);
    EXPECT_FALSE(copy.Get<engine::RigidBody>()->isKinematic);
    const Vec3 at = copy.transform().position();
    // Together with the 0.3 seconds flown before, this is longer than a whole jump takes. A jump
    // still running would have carried the copy on and given it the tag by then.
    Seconds(1.5f);
    const Vec3 later = copy.transform().position();
    EXPECT_NEAR(later.z, at.z, 0.05f) << "the jump no longer carries it forward";
    EXPECT_LT(later.y, at.y) << "it falls";
    EXPECT_NE(copy.tag, "Stack") << "the jump never completes";
}

// ---- spinning course objects ------------------------------------------------------------------

struct SpinCase {
    const char* name;
    bool x, y, z;
    Vec3 axis;
};

class RotateForObsTest : public RunnerFixture, public ::testing::WithParamInterface<SpinCase> {};

// Three frames at 5 each make 15. Time stands still throughout, so the turn is counted by frames
// and not by elapsed time. When several flags are set, x goes before y and y before z.
TEST_P(RotateForObsTest, SpinsAboutTheFirstAxisSetByItsAnglePerFrameEvenWithTimeStill) {
    const SpinCase& c = GetParam();
    SceneObject& o = world->CreateObject("Spinner");
    auto& spin = o.Add<RotateForObs>();
    spin.x = c.x;
    spin.y = c.y;
    spin.z = c.z;
    spin.speed = 5;
    world->time.SetTimeScale(0);
    Frames(3);
    // The row without an axis expects no turn. Its zero vector cannot serve as a rotation axis, so
    // an angle of 0 about an arbitrary axis takes its place.
    const engine::Quat expected = engine::AngleAxis(
        glm::length(c.axis) > 0 ? 15.0f : 0.0f, glm::length(c.axis) > 0 ? c.axis : Vec3(0, 1, 0));
    EXPECT_LT(engine::AngleBetween(o.transform().localRotation(), expected), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RotateForObsTest,
    ::testing::Values(SpinCase{"X", true, false, false, {1, 0, 0}},
                      SpinCase{"Y", false, true, false, {0, 1, 0}},
                      SpinCase{"Z", false, false, true, {0, 0, 1}},
                      SpinCase{"XAndZSpinAboutXOnly", true, false, true, {1, 0, 0}},
                      SpinCase{"YAndZSpinAboutYOnly", false, true, true, {0, 1, 0}},
                      SpinCase{"NoAxisStandsStill", false, false, false, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<SpinCase>& info) { return std::string(info.param.name); });

} // namespace

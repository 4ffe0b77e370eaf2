/*
 * Steps a small world and reads the camera's transform, its field of view and the number of live
 * tweens. The fixture puts a Camera and a CameraManager on one object and a target on another;
 * each test sets public fields on the rig and then lets frames pass. Shakes run as tweens, so the
 * fixture adds the tween system before it builds the rig.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "game/shell/CameraManager.h"
#include "platform/device/RunningPlatform.h"

namespace {

using BriskTemplate::CameraManager;
using engine::Vec3;

class CameraRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.AddSystem(std::make_unique<engine::TweenSystem>(world), 0);
        rigObject = &world.CreateObject("Rig");
        rigObject->Add<engine::Camera>();
        rig = &rigObject->Add<CameraManager>();
        target = &world.CreateObject("Target");
        rig->FollowObj = target;
    }
    /// One 0.02 s physics step per frame.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            // The expected numbers below rest on this frame length: a different one would change
            // how many follow steps happen per call.
            world.Frame(0.02f);
        }
    }
    engine::World world;
    engine::SceneObject* rigObject = nullptr;
    CameraManager* rig = nullptr;
    engine::SceneObject* target = nullptr;
};

TEST_F(CameraRigTest, ApproachesItsGoalGeometrically) {
    rigObject->transform().SetPosition({0, 0, -8});
    target->transform().SetPosition({0, 0, 10});
    // Goal is target plus offset, 10 - 10 = 0 on z. Each step covers an eighth of the distance
    // left, so z goes from -8 to -7 and then to -6.125.
    rig->offset = {0, 0, -10}; // goal (0, 0, 0): 8 units away
    Steps(1);
    EXPECT_NEAR(rigObject->transform().position().z, -7.0f, 1e-4);
    Steps(1);
    EXPECT_NEAR(rigObject->transform().position().z, -7.0f + 7.0f / 8.0f, 1e-4);
}

TEST_F(CameraRigTest, OtherSmoothSpeedsDriftTo0125) {
    rig->smoothSpeed = 0.05f;
    target->transform().SetPosition({0, 0, 10});
    Steps(1);
    // Below 0.125 the speed climbs by 0.02 times the 0.02 s step, so one step gives 0.0504. From
    // above there is no such ramp: 0.5 is down to 0.125 after a single step.
    EXPECT_NEAR(rig->smoothSpeed, 0.05f + 0.02f * 0.02f, 1e-6);
    rig->smoothSpeed = 0.5f;
    Steps(1);
    EXPECT_FLOAT_EQ(rig->smoothSpeed, 0.125f);
}

TEST_F(CameraRigTest, RunnerModeKeepsItsX) {
    rig->Runner = true;
    rigObject->transform().SetPosition({3, 0, 0});
    target->transform().SetPosition({-5, 2, 20});
    Steps(30);
    EXPECT_FLOAT_EQ(rigObject->transform().position().x, 3.0f);
    EXPECT_GT(rigObject->transform().position().z, 0.0f);
}

TEST_F(CameraRigTest, ANewShakeEndsTheOldOneAndRunsItsFullLength) {
    rig->FollowObj = nullptr;
    rig->Shake(0.2f, 0.3f);
    Steps(5);
    rig->Shake(0.2f, 0.3f);
    EXPECT_EQ(engine::TweenSystem::Current().activeCount(), 1u) << "the first shake ended at once";
    // The first shake had already used 0.1 s. Had its clock carried on, it would be over after 0.3
    // - 0.1 = 0.2 s; one tween still running at 0.28 s shows that the second has its own full 0.3
    // s, which ends within the next two steps.
    Steps(14); // 0.28 s
    EXPECT_EQ(engine::TweenSystem::Current().activeCount(), 1u);
    Steps(2);
    EXPECT_EQ(engine::TweenSystem::Current().activeCount(), 0u);
    EXPECT_LT(engine::AngleBetween(rigObject->transform().rotation(), engine::IdentityRotation()),
              0.01f)
        << "a shake ends where it started";
}

TEST_F(CameraRigTest, FieldOfViewWidensOnlyOnPhones) {
    rig->FollowObj = nullptr;
    platform::RunningPlatform::Set(platform::Platform::Other);
    rig->ChangeFoV();
    Steps(60);
    EXPECT_FLOAT_EQ(rig->cam->fieldOfView, 60.0f);
    platform::RunningPlatform::Set(platform::Platform::Android);
    rig->ChangeFoV();
    Steps(60);
    EXPECT_NEAR(rig->cam->fieldOfView, 80.0f, 1e-3);
    // The platform setting is shared by the whole process, so it goes back for later tests. A
    // failed EXPECT does not leave the test, so this line is still reached.
    platform::RunningPlatform::Set(platform::Platform::Other);
}

} // namespace

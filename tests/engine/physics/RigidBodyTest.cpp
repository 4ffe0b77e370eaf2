/*
 * Steps small worlds and compares the motion of rigid bodies with values worked out by hand.
 * Settings and pushes are applied between steps, and the results are read from the transform and
 * the body's velocity afterwards. Tests of forces and drag switch gravity off so that one effect
 * shows at a time, while the last two run the full vessel scene for repeatability and containment.
 * Expected values depend on kStep and on velocity being updated before position.
 */
#include <gtest/gtest.h>

#include "PhysicsScenes.h"

namespace {

using namespace engine;
using physics_scenes::PhysicsWorld;

constexpr float kStep = Time::fixedDeltaTime;

struct RestCase {
    Vec3 center;    // of the box collider, on the body's own object
    float restingY; // of the object
    friend void PrintTo(const RestCase& c, std::ostream* os) { *os << "centre y " << c.center.y; }
};

class BoxRestTest : public testing::TestWithParam<RestCase> {};

// The resting height is half the box minus the centre offset: an offset of -1 gives 0.5 + 1 = 1.5.
// The 150 steps are 3 s, far more than the fall needs, so the low speed at the end shows that the
// box has settled.
TEST_P(BoxRestTest, BoxFallsAndRestsOnStaticFloor) {
    PhysicsWorld w;
    w.Floor();
    SceneObject& box = w.Box("Box", {0, 3, 0}, {1, 1, 1});
    box.Get<BoxCollider>()->center = GetParam().center;
    RigidBody& body = box.Add<RigidBody>();
    w.Steps(150);
    EXPECT_NEAR(box.transform().position().y, GetParam().restingY, 0.02f);
    EXPECT_NEAR(box.transform().position().x, 0.0f, 0.01f);
    EXPECT_LT(glm::length(body.velocity()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Centres, BoxRestTest,
                         testing::Values(RestCase{{0, 0, 0}, 0.5f}, RestCase{{0, 0.5f, 0}, 0.0f},
                                         RestCase{{0, -1, 0}, 1.5f}));

struct FreeFlight {
    bool useGravity;
    float expectedY; // after 25 steps of semi-implicit Euler: -g dt² n(n+1)/2
};

class BodyWithoutColliderTest : public testing::TestWithParam<FreeFlight> {};

// At 50 m/s for 0.5 s the body travels 25 m, through the wall at z -10. It has no collider, so it
// must lose no speed there.
TEST_P(BodyWithoutColliderTest, MovesByVelocityAndGravityThroughWalls) {
    PhysicsWorld w;
    w.Box("Wall", {0, 0, -10}, {20, 20, 1}); // in its way; it has nothing to touch it with
    SceneObject& filling = w.world.CreateObject("Filling");
    RigidBody& body = filling.Add<RigidBody>();
    body.useGravity = GetParam().useGravity;
    body.SetVelocity({0, 0, -50});
    w.Steps(25);
    const Vec3 p = filling.transform().position();
    EXPECT_NEAR(p.z, -25.0f, 1e-3f);
    EXPECT_NEAR(p.y, GetParam().expectedY, 1e-3f);
    EXPECT_NEAR(body.velocity().z, -50.0f, 1e-3f);
}

// The sum 1 + 2 + ... + 25 = 325 gives a drop of 9.81 * 0.0004 * 325, about 1.275 m. Moving before
// updating the velocity would sum to 300, about 1.177 m, well outside the tolerance.
INSTANTIATE_TEST_SUITE_P(Gravity, BodyWithoutColliderTest,
                         testing::Values(FreeFlight{false, 0.0f},
                                         FreeFlight{true, -9.81f * kStep* kStep * 25 * 26 / 2}));

TEST(RigidBodyTest, DragIsKeptAsSetAndSlowsWithoutFreezing) {
    PhysicsWorld w;
    w.physics.SetGravity({0, 0, 0});
    SceneObject& piece = w.Ball("Piece", {0, 0, 0}, 0.5f);
    RigidBody& body = piece.Add<RigidBody>();
    body.drag = 15;
    body.SetVelocity({10, 0, 0});
    w.Steps(1);
    // Drag divides the speed by 1 + 15 * 0.02 = 1.3, giving 7.69. Multiplying by 1 - 0.3 instead
    // would give 7 here and only 0.28 after ten steps, below the limit tested further down.
    EXPECT_NEAR(body.velocity().x, 10.0f / (1.0f + 15 * kStep), 1e-4f);
    w.Steps(9);
    // The field must read back exactly as set, so the simulation may not clamp or rewrite it.
    EXPECT_EQ(body.drag, 15.0f);
    EXPECT_GT(body.velocity().x, 0.5f); // 10 / 1.3^10 ≈ 0.73: slowed hard, still moving
    EXPECT_LT(body.velocity().x, 1.0f);
}

struct PushCase {
    ForceMode mode;
    float expectedSpeed; // m/s after one step, mass 2, push 4 along x
};

class ForceModeTest : public testing::TestWithParam<PushCase> {};

TEST_P(ForceModeTest, OneStepChangesVelocityByTheMode) {
    PhysicsWorld w;
    w.physics.SetGravity({0, 0, 0});
    SceneObject& box = w.Box("Box", {0, 0, 0}, {1, 1, 1});
    RigidBody& body = box.Add<RigidBody>();
    body.mass = 2;
    body.angularDrag = 0;
    body.AddForce({4, 0, 0}, GetParam().mode);
    w.Steps(1);
    EXPECT_NEAR(body.velocity().x, GetParam().expectedSpeed, 1e-5f);
    w.Steps(1); // a push lasts one step
    EXPECT_NEAR(body.velocity().x, GetParam().expectedSpeed, 1e-5f);
}

// Force and Impulse are divided by the mass, while Force and Acceleration are scaled by the step.
// With push 4 and mass 2 the speeds are 0.04, 0.08, 2 and 4 m/s, so no two modes can be confused.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         testing::Values(PushCase{ForceMode::Force, 4.0f / 2 * kStep},
                                         PushCase{ForceMode::Acceleration, 4.0f * kStep},
                                         PushCase{ForceMode::Impulse, 4.0f / 2},
                                         PushCase{ForceMode::VelocityChange, 4.0f}));

TEST(RigidBodyTest, TorqueImpulseTurnsByInverseInertia) {
    PhysicsWorld w;
    w.physics.SetGravity({0, 0, 0});
    SceneObject& box = w.Box("Box", {0, 0, 0}, {1, 1, 1});
    RigidBody& body = box.Add<RigidBody>();
    body.mass = 2;
    // Without drag the first turn is still whole when the second is added.
    body.angularDrag = 0;
    body.AddTorque({0, 1, 0}, ForceMode::Impulse); // unit cube of 2 kg: I = 2/6 kg·m²
    w.Steps(1);
    EXPECT_NEAR(body.angularVelocity().y, 3.0f, 1e-3f);
    // VelocityChange skips the inertia and adds 1 rad/s directly: 3 + 1 = 4. The impulse above
    // gave 1 / (2/6) = 3.
    body.AddTorque({0, 1, 0}, ForceMode::VelocityChange);
    w.Steps(1);
    EXPECT_NEAR(body.angularVelocity().y, 4.0f, 1e-3f);
}

TEST(RigidBodyTest, KinematicBodyIgnoresGravityAndForces) {
    PhysicsWorld w;
    SceneObject& box = w.Box("Piece", {0, 5, 0}, {1, 1, 1});
    RigidBody& body = box.Add<RigidBody>();
    body.isKinematic = true;
    body.AddForce({100, 0, 0});
    w.Steps(50);
    // Compared exactly, since a kinematic body that nobody moves must not drift at all.
    EXPECT_EQ(box.transform().position(), Vec3(0, 5, 0));
}

class KinematicPushTest : public testing::TestWithParam<bool> {};

// The pusher ends at x 0 with its front face at 0.5, so the crate, half a metre deep on that side,
// must have its centre near x 1 or beyond. MovePosition and a direct transform write have to push
// alike.
TEST_P(KinematicPushTest, KinematicBodyPushesDynamicBodyOutOfItsWay) {
    const bool byMovePosition = GetParam();
    PhysicsWorld w;
    w.Floor();
    SceneObject& crate = w.Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate.Add<RigidBody>();
    // At height 0.6 its lower face is 0.1 above the floor, so it touches only the crate.
    SceneObject& pusher = w.Box("Pusher", {-2, 0.6f, 0}, {1, 1, 3});
    RigidBody& pusherBody = pusher.Add<RigidBody>();
    pusherBody.isKinematic = true;
    w.Steps(20);
    for (int i = 1; i <= 40; ++i) {
        const Vec3 next{-2 + 0.05f * static_cast<float>(i), 0.6f, 0};
        if (byMovePosition) {
            pusherBody.MovePosition(next);
        } else {
            pusher.transform().SetPosition(next);
        }
        w.Steps(1);
    }
    // Contact with the crate must not push the kinematic body off its given path.
    EXPECT_NEAR(pusher.transform().position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(pusher.transform().position().y, 0.6f, 1e-6f);
    EXPECT_GT(crate.transform().position().x, 0.95f); // at least the pusher's reach
}

INSTANTIATE_TEST_SUITE_P(ByMoveOrTransform, KinematicPushTest, testing::Bool());

TEST(RigidBodyTest, ReleasedKinematicBodyStartsWithTheVelocityGivenNotItsMoveSpeed) {
    PhysicsWorld w;
    w.physics.SetGravity({0, 0, 0});
    SceneObject& a = w.Box("Given", {0, 0, 0}, {1, 1, 1});
    SceneObject& b = w.Box("Still", {0, 0, 5}, {1, 1, 1});
    RigidBody& given = a.Add<RigidBody>();
    RigidBody& still = b.Add<RigidBody>();
    given.isKinematic = still.isKinematic = true;
    for (int i = 1; i <= 5; ++i) { // both swept along x at 10 m/s
        given.MovePosition({0.2f * static_cast<float>(i), 0, 0});
        still.MovePosition({0.2f * static_cast<float>(i), 0, 5});
        w.Steps(1);
    }
    // The sweep does not show up in velocity(), so there is no speed to carry over on release.
    EXPECT_EQ(still.velocity(), Vec3(0));
    given.isKinematic = still.isKinematic = false;
    // Set after the release, and along z, so that any leftover sweep speed would show up
    // separately in x.
    given.SetVelocity({0, 0, -3});
    w.Steps(1);
    EXPECT_NEAR(given.velocity().z, -3.0f, 1e-5f);
    EXPECT_NEAR(given.velocity().x, 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(still.velocity()), 0.0f, 1e-5f);
}

// The sideways velocity and the torque are both given to be cancelled: unfrozen, 3 m/s would move
// the box 0.6 m in ten steps. The frozen axes are compared exactly. Only y may change, by about
// 0.22 m of falling.
TEST(RigidBodyTest, ConstraintsFreezeAxes) {
    PhysicsWorld w;
    SceneObject& box = w.Box("Box", {0, 10, 0}, {1, 1, 1});
    RigidBody& body = box.Add<RigidBody>();
    body.constraints.freezePositionX = true;
    body.constraints.freezeRotationX = true;
    body.constraints.freezeRotationY = true;
    body.constraints.freezeRotationZ = true;
    body.SetVelocity({3, 0, 0});
    body.AddTorque({5, 5, 5}, ForceMode::Impulse);
    w.Steps(10);
    EXPECT_EQ(box.transform().position().x, 0.0f);
    EXPECT_LT(box.transform().position().y, 9.9f); // still falls
    EXPECT_EQ(box.transform().rotation(), IdentityRotation());
}

TEST(RigidBodyTest, WritingTheTransformOfADynamicBodyTeleportsItKeepingItsVelocity) {
    PhysicsWorld w;
    SceneObject& box = w.Box("Box", {0, 50, 0}, {1, 1, 1});
    RigidBody& body = box.Add<RigidBody>();
    w.Steps(10);
    const float fallSpeed = body.velocity().y;
    // The written position becomes the start of the next step, while the speed gained in ten steps
    // stays. The box therefore ends slightly below 5, by one step at the old speed plus gravity.
    box.transform().SetPosition({10, 5, 0});
    w.Steps(1);
    const Vec3 p = box.transform().position();
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_NEAR(p.y, 5.0f + (fallSpeed - 9.81f * kStep) * kStep, 1e-4f);
    EXPECT_LT(body.velocity().y, fallSpeed);
}

// The parent's scale and turn take local (1, 0, 0) to (0, 0, -2), so the piece stands at world (5,
// 2, -2). Mistaking local for world values after the detachment would show at once.
TEST(RigidBodyTest, BodyDetachedFromItsParentKeepsItsWorldPosition) {
    PhysicsWorld w;
    SceneObject& group = w.world.CreateObject("Group");
    group.transform().SetPosition({5, 2, 0});
    group.transform().SetRotation(AngleAxis(90, kUp));
    group.transform().SetLocalScale({2, 2, 2});
    SceneObject& piece = w.Box("Piece", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, &group);
    piece.transform().SetLocalPosition({1, 0, 0});
    RigidBody& body = piece.Add<RigidBody>();
    body.isKinematic = true;
    w.Steps(3);
    const Vec3 before = piece.transform().position();
    piece.transform().SetParent(nullptr, true);
    body.isKinematic = false;
    w.Steps(1);
    const Vec3 after = piece.transform().position();
    EXPECT_NEAR(after.x, before.x, 1e-5f);
    EXPECT_NEAR(after.z, before.z, 1e-5f);
    // One step of falling from rest is about 0.004 m, so this also shows that the piece was
    // released without any speed.
    EXPECT_NEAR(after.y, before.y - 9.81f * kStep * kStep, 1e-4f);
}

// Both runs start from a new world with the same seed, so the jitter of the sand is the same.
// Positions are copied out because the world ends with the lambda, and they are compared without
// tolerance.
TEST(RigidBodyTest, SameInputsGiveBitIdenticalRuns) {
    auto run = [] {
        PhysicsWorld w;
        physics_scenes::VesselScene scene = physics_scenes::BuildVessel(w, 40);
        w.Steps(120);
        std::vector<Vec3> poses;
        for (RigidBody* r : scene.sand) {
            poses.push_back(r->transform().position());
        }
        return poses;
    };
    EXPECT_EQ(run(), run());
}

TEST(RigidBodyTest, SandBoxesSettleInsideTheVessel) {
    PhysicsWorld w;
    physics_scenes::VesselScene scene = physics_scenes::BuildVessel(w, 40);
    // The circumference 13.82 divided by 0.276 is 50.08, cut to 50 boxes per ring. Two rings and
    // the floor make 101.
    EXPECT_EQ(scene.wallBoxes, 101u);
    // This is 6 s, or three strokes of the presser, so the sand is pressed as well as dropped.
    w.Steps(300);
    for (RigidBody* r : scene.sand) {
        const Vec3 p = r->transform().position();
        EXPECT_LT(glm::length(Vec2(p.x, p.z)), 2.2f) << r->object().name;
        EXPECT_GT(p.y, 0.2f) << r->object().name; // above the floor's top face
        // The top layer starts at y 2, so this limit also shows that the pile has come down.
        EXPECT_LT(p.y, 1.5f) << r->object().name;
    }
}

} // namespace

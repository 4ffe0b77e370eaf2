// Bodies at rest fall asleep, cost nothing and keep still; each way of disturbing one wakes it,
// and queries see colliders that moved while the simulation slept.
#include <gtest/gtest.h>

#include <functional>

#include "EventLog.h"
#include "PhysicsScenes.h"

namespace {

using namespace engine;
using physics_scenes::PhysicsWorld;

constexpr int kUntilAsleep = 200; // 4 s: Bullet waits 2 s of rest before a body sleeps

/// A box resting on a static floor, asleep, with whatever a wake case needs around it.
struct Resting : PhysicsWorld {
    // Members are built in declaration order after the PhysicsWorld base, and later ones use
    // earlier ones: box must exist before body is added to it, and presser before presserBody.
    // Reordering these lines would use a reference before it is bound.
    SceneObject& floor = Floor();
    SceneObject& box = Box("Box", {0, 0.5f, 0}, {1, 1, 1});
    RigidBody& body = box.Add<RigidBody>();
    // The presser is 0.5 thick around y = 3, so its underside is at 2.75, well above the top of
    // the resting box at y = 1, and the two do not touch while the scene settles.
    SceneObject& presser = Box("Presser", {0, 3, 0}, {2, 0.5f, 2});
    RigidBody& presserBody = presser.Add<RigidBody>();

    Resting() {
        // Set before the first step, since a dynamic presser would drop onto the box instead of
        // hanging there while the scene goes to sleep.
        presserBody.isKinematic = true;
        Steps(kUntilAsleep);
    }
};

TEST(SleepTest, BodyAtRestFallsAsleepAndIsLeftAlone) {
    PhysicsWorld w;
    w.Floor();
    SceneObject& box = w.Box("Box", {0, 2, 0}, {1, 1, 1});
    RigidBody& body = box.Add<RigidBody>();
    // 20 steps of 0.02 s are 0.4 s, while the 1.5 m drop from y = 2 to the rest height of 0.5
    // takes about 0.55 s, so the box is still in the air here.
    w.Steps(20);
    EXPECT_FALSE(body.IsSleeping()); // falling
    w.Steps(kUntilAsleep);
    ASSERT_TRUE(body.IsSleeping());
    const Vec3 rest = box.transform().position();
    const uint32_t changes = box.transform().changeCount();
    w.Steps(100);
    EXPECT_EQ(box.transform().position(), rest);
    EXPECT_EQ(box.transform().changeCount(), changes); // not even rewritten with the same pose
    EXPECT_EQ(body.velocity(), Vec3(0));
    EXPECT_NEAR(rest.y, 0.5f, 0.02f);
}

TEST(SleepTest, ASlowSlideIsNotCutShort) {
    // A box sliding to a stop on a gentle slope of friction: it must end where friction stops
    // it, not where it first went slow.
    PhysicsWorld w;
    w.Floor();
    SceneObject& box = w.Box("Box", {0, 0.5f, 0}, {1, 1, 1});
    RigidBody& body = box.Add<RigidBody>();
    w.Steps(5);
    body.SetVelocity({1.5f, 0, 0});
    w.Steps(kUntilAsleep);
    // v² / (2 μ g) with μ = 0.6: about 0.19 m; it goes no further once asleep.
    const float travelled = box.transform().position().x;
    // The lower bound fails if the box is put to sleep while still sliding, the upper one if
    // friction holds it too weakly.
    EXPECT_GT(travelled, 0.12f);
    EXPECT_LT(travelled, 0.3f);
    EXPECT_TRUE(body.IsSleeping());
}

// One way to disturb the settled scene: disturb runs once on a sleeping Resting, then check reads
// the result. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores.
struct WakeCase {
    const char* name;
    std::function<void(Resting&)> disturb;
    std::function<void(Resting&)> check; // after 30 steps
};

class WakeTest : public testing::TestWithParam<WakeCase> {};

TEST_P(WakeTest, DisturbedSleeperWakesAndMoves) {
    Resting r;
    // Without these two asserts a box that had never slept would pass the wake check below.
    ASSERT_TRUE(r.body.IsSleeping());
    ASSERT_TRUE(r.presserBody.IsSleeping()); // a kinematic body left still sleeps too
    GetParam().disturb(r);
    // 30 steps are 0.6 s: enough for a free fall of about 1.8 m, yet short of the 2 s of rest that
    // sleep needs, so even a box that is woken and stays put is still awake at the check.
    r.Steps(30);
    EXPECT_FALSE(r.body.IsSleeping());
    GetParam().check(r);
}

Vec3 At(Resting& r) {
    return r.box.transform().position();
}

INSTANTIATE_TEST_SUITE_P(
    Causes, WakeTest,
    testing::Values(
        WakeCase{"Velocity",
                 [](Resting& r) {
                     // Friction of 0.6 stops 2 m/s after about 4 / (2 × 0.6 × 9.81) = 0.34 m, so
                     // the check asks for only 0.2 m.
                     r.body.SetVelocity({2, 0, 0});
                 },
                 [](Resting& r) { EXPECT_GT(At(r).x, 0.2f); }},
        WakeCase{"Force",
                 [](Resting& r) {
                     r.body.AddForce({0, 6, 0}, ForceMode::VelocityChange);
                 },
                 [](Resting& r) { EXPECT_GT(At(r).y, 1.0f); }},
        WakeCase{"Torque",
                 [](Resting& r) {
                     r.body.AddTorque({0, 5, 0}, ForceMode::VelocityChange);
                 },
                 [](Resting& r) { EXPECT_GT(std::abs(r.box.transform().eulerAngles().y), 5.0f); }},
        WakeCase{"TransformWrite",
                 [](Resting& r) {
                     r.box.transform().SetPosition({0, 3, 0});
                 },
                 [](Resting& r) { EXPECT_LT(At(r).y, 2.5f); }}, // falling again
        WakeCase{"ContactFromAFallingBody",
                 [](Resting& r) {
                     // The ball's underside starts at 1.6 - 0.3 = 1.3, clear of the box's top at
                     // 1, so the wake has to come from the later impact and not from an overlap at
                     // creation. It lands off centre, at x = 0.3.
                     SceneObject& ball = r.Ball("Ball", {0.3f, 1.6f, 0}, 0.3f);
                     ball.Add<RigidBody>().mass = 5;
                     ball.Get<RigidBody>()->SetVelocity({0, -3, 0});
                 },
                 [](Resting& r) { EXPECT_NE(At(r), Vec3(0, 0.5f, 0)); }},
        WakeCase{"KinematicBodyMovedOntoIt",
                 [](Resting& r) {
                     r.presserBody.isKinematic = true;
                     // The presser is 2 wide, so at x = -1.2 its right face is at -0.2, already
                     // 0.3 inside the box, whose left face is at -0.5. At y = 0.5 it spans 0.25 to
                     // 0.75 and stays clear of the floor.
                     r.presser.transform().SetPosition({-1.2f, 0.5f, 0});
                     struct Push final : Component {
                         void PhysicsUpdate() override {
                             Transform& t = transform();
                             // At one call per step, 30 steps carry the presser 1.5 m along x, its
                             // leading face going from -0.2 to 1.3, so a box that is pushed ends
                             // far beyond the 0.3 the check asks for.
                             t.SetPosition(t.position() + Vec3(0.05f, 0, 0));
                         }
                     };
                     r.presser.Add<Push>();
                 },
                 [](Resting& r) { EXPECT_GT(At(r).x, 0.3f); }},
        WakeCase{"FloorMovedAway",
                 [](Resting& r) {
                     // Nothing is done to the box itself here: losing its support has to wake it.
                     // In 30 steps it falls about 1.8 m, from 0.5 to about -1.3, which is why this
                     // case and the next two check for a height below 0.
                     r.floor.transform().SetPosition({0, -5, 0});
                 },
                 [](Resting& r) { EXPECT_LT(At(r).y, 0.0f); }},
        WakeCase{"FloorDisabled", [](Resting& r) { r.floor.SetActive(false); },
                 [](Resting& r) { EXPECT_LT(At(r).y, 0.0f); }},
        WakeCase{"FloorBecameATrigger",
                 [](Resting& r) { r.floor.Get<BoxCollider>()->isTrigger = true; },
                 [](Resting& r) { EXPECT_LT(At(r).y, 0.0f); }},
        WakeCase{"GravityTurnedOffAndPushedUp",
                 [](Resting& r) {
                     // With gravity off nothing pulls the box from the y = 1 written below, hence
                     // the tight tolerance. It does not move, so only the sleep flag tells that it
                     // was woken.
                     r.body.useGravity = false;
                     r.presser.transform().SetPosition({5, 0.5f, 0}); // out of the way
                     r.box.transform().SetPosition({0, 1, 0});
                 },
                 [](Resting& r) { EXPECT_NEAR(At(r).y, 1.0f, 1e-4f); }}, // floats, awake
        WakeCase{"WakeUp", [](Resting& r) { r.body.WakeUp(); },
                 [](Resting& r) { EXPECT_NEAR(At(r).y, 0.5f, 0.02f); }}),
    [](const testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

TEST(SleepTest, BodyRestingOnARemovedBodyFalls) {
    PhysicsWorld w;
    w.Floor();
    SceneObject& lower = w.Box("Lower", {0, 0.5f, 0}, {1, 1, 1});
    lower.Add<RigidBody>();
    SceneObject& upper = w.Box("Upper", {0, 1.5f, 0}, {1, 1, 1});
    RigidBody& upperBody = upper.Add<RigidBody>();
    w.Steps(kUntilAsleep);
    ASSERT_TRUE(upperBody.IsSleeping());
    // Only the lower box is switched off, so the upper one has to be woken by the loss of its
    // support. It drops from 1.5 towards the floor, where its centre would rest at 0.5; the limit
    // of 1 lies halfway.
    lower.SetActive(false);
    w.Steps(30);
    EXPECT_LT(upper.transform().position().y, 1.0f);
}

TEST(SleepTest, SleepingPileKeepsItsContactsWithoutNewEvents) {
    // Touches of a sleeping body persist: no End, no second Begin, while it sleeps.
    PhysicsWorld w;
    w.Floor();
    SceneObject& box = w.Box("Box", {0, 0.6f, 0}, {1, 1, 1});
    RigidBody& body = box.Add<RigidBody>();
    // Added before the first step so that the log sees the Begin, which comes when the box has
    // dropped the 0.1 m from its start to the floor.
    auto& log = box.Add<physics_scenes::EventLog>();
    w.Steps(kUntilAsleep);
    ASSERT_TRUE(body.IsSleeping());
    w.Steps(100);
    EXPECT_EQ(log.Count("ContactBegin Floor"), 1);
    EXPECT_EQ(log.Count("ContactEnd Floor"), 0);
}

TEST(SleepTest, SettledVesselSleepsWholeAndThePresserWakesIt) {
    PhysicsWorld w;
    physics_scenes::VesselScene v = physics_scenes::BuildVessel(w, 40);
    v.presser->Get<physics_scenes::Presser>()->SetEnabled(false); // held up, out of reach
    // Twice kUntilAsleep, 8 s, because a pile keeps shifting for a while and the check below fails
    // if even one of the 40 bodies is still awake.
    w.Steps(400);
    int sleeping = 0;
    for (RigidBody* b : v.sand) {
        sleeping += b->IsSleeping() ? 1 : 0;
    }
    EXPECT_EQ(sleeping, 40);
    v.presser->Get<physics_scenes::Presser>()->SetEnabled(true);
    w.Steps(50); // a full stroke down through the top layer
    int awake = 0;
    for (RigidBody* b : v.sand) {
        awake += b->IsSleeping() ? 0 : 1;
    }
    EXPECT_GT(awake, 0);
}

// One change made after the world has gone to sleep, and the height at which the ray must then
// meet the target. Being NaN, the value for no hit equals nothing, itself included, so the test
// looks for it with isnan.
struct QueryCase {
    const char* name;
    std::function<void(PhysicsWorld&, SceneObject& parent, SceneObject& target)> change;
    float expectedHitY; // of a ray straight down the y axis; NaN: no hit
};

class RaycastAfterChangeTest : public testing::TestWithParam<QueryCase> {};

TEST_P(RaycastAfterChangeTest, SeesTheColliderAsItIsNow) {
    // A static ball under a parent, with a sleeping world around it: the query must still read
    // whatever changed since the last sync.
    PhysicsWorld w;
    SceneObject& parent = w.world.CreateObject("Parent");
    SceneObject& target = w.world.CreateObject("Target", &parent);
    target.transform().SetLocalPosition({0, 10, 0});
    target.Add<SphereCollider>().radius = 0.5f;
    w.Floor();
    w.Box("Sleeper", {3, 0.5f, 0}, {1, 1, 1}).Add<RigidBody>();
    w.Steps(kUntilAsleep);
    const Ray down{{0, 20, 0}, {0, -1, 0}};
    // The baseline: centre 10 plus radius 0.5. It shows that the ray meets the target before the
    // change, so a different answer afterwards comes from the change alone.
    ASSERT_NEAR(Physics::Raycast(down)->point.y, 10.5f, 1e-3f);
    GetParam().change(w, parent, target);
    // No step is run between the change and this query, except by the case that steps in its own
    // change, so the query cannot lean on a later simulation step to bring the collider up to
    // date.
    const std::optional<RaycastHit> hit = Physics::Raycast(down);
    if (std::isnan(GetParam().expectedHitY)) {
        // The floor lies further down the same ray, so a hit as such is allowed; it just must not
        // be the target.
        EXPECT_FALSE(hit && hit->collider->object().name == "Target");
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name, "Target");
    EXPECT_NEAR(hit->point.y, GetParam().expectedHitY, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RaycastAfterChangeTest,
    testing::Values(QueryCase{"OwnTransform",
                              [](PhysicsWorld&, SceneObject&, SceneObject& t) {
                                  t.transform().SetLocalPosition({0, 6, 0});
                              },
                              6.5f},
                    QueryCase{"ParentMoved",
                              [](PhysicsWorld&, SceneObject& p, SceneObject&) {
                                  p.transform().SetPosition({0, 2, 0});
                              },
                              12.5f},
                    QueryCase{"ParentScaled",
                              [](PhysicsWorld&, SceneObject& p, SceneObject&) {
                                  // The parent's scale shrinks both the offset and the ball: 10 ×
                                  // 0.5 = 5 for the centre plus 0.5 × 0.5 = 0.25 for the radius
                                  // gives 5.25.
                                  p.transform().SetLocalScale(Vec3(0.5f));
                              },
                              5.25f},
                    QueryCase{"Reparented",
                              [](PhysicsWorld& w, SceneObject&, SceneObject& t) {
                                  SceneObject& other = w.world.CreateObject("Other");
                                  other.transform().SetPosition({0, -3, 0});
                                  // Passing false keeps the local position, so the target moves
                                  // with its new parent: -3 + 10 + 0.5 = 7.5. Keeping the world
                                  // pose would leave the hit at 10.5 and show no change.
                                  t.transform().SetParent(&other.transform(), false);
                              },
                              7.5f},
                    QueryCase{"Centre",
                              [](PhysicsWorld&, SceneObject&, SceneObject& t) {
                                  t.Get<SphereCollider>()->center = {0, 1, 0};
                              },
                              11.5f},
                    QueryCase{"Radius",
                              [](PhysicsWorld&, SceneObject&, SceneObject& t) {
                                  t.Get<SphereCollider>()->radius = 2;
                              },
                              12.0f},
                    QueryCase{"Layer",
                              [](PhysicsWorld&, SceneObject&, SceneObject& t) {
                                  t.layer = kIgnoreRaycastLayer;
                              },
                              std::nanf("")},
                    QueryCase{"Trigger",
                              [](PhysicsWorld&, SceneObject&, SceneObject& t) {
                                  t.Get<SphereCollider>()->isTrigger = true;
                              },
                              std::nanf("")},
                    QueryCase{"GivenABodyThatFell",
                              [](PhysicsWorld& w, SceneObject&, SceneObject& t) {
                                  t.Add<RigidBody>();
                                  // Velocity is updated before position, so step k lowers the ball
                                  // by k g dt² and 25 steps add up to 325 × 9.81 × 0.0004 = 1.275
                                  // m. The continuous formula g t² / 2 gives 1.226, far outside
                                  // the tolerance of 1e-3.
                                  w.Steps(25); // semi-implicit Euler: g dt² n(n + 1) / 2 lower
                              },
                              10.5f - 9.81f * 0.02f * 0.02f * 25 * 26 / 2}),
    [](const testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

} // namespace

/*
 * Runs small physics scenes step by step and compares the touch events their objects receive with
 * exact, ordered lists. An EventLog component, added before the first step, records what reaches
 * its object; Changes() gives the begins and ends without the stays, while lines holds everything.
 * The scenes pair triggers and solid colliders with dynamic, kinematic and static partners, then
 * disable, convert, filter or destroy a collider and check that the touch ends or never starts.
 * One log also carries a callback that changes the scene while events are being delivered.
 */
#include <gtest/gtest.h>

#include "EventLog.h"
#include "PhysicsScenes.h"

namespace {

using namespace engine;
using physics_scenes::EventLog;
using physics_scenes::PhysicsWorld;
using Lines = std::vector<std::string>;

TEST(TouchEventsTest, BodyFallingThroughATriggerBeginsAndEndsOnceEach) {
    PhysicsWorld w;
    SceneObject& zone = w.Box("Zone", {0, 5, 0}, {4, 1, 4});
    zone.Get<BoxCollider>()->isTrigger = true;
    EventLog& zoneLog = zone.Add<EventLog>();
    SceneObject& ball = w.Ball("Ball", {0, 8, 0}, 0.25f);
    ball.Add<RigidBody>();
    EventLog& ballLog = ball.Add<EventLog>();
    w.Steps(100);
    EXPECT_EQ(zoneLog.Changes(), (Lines{"TriggerBegin Ball", "TriggerEnd Ball"}));
    EXPECT_EQ(ballLog.Changes(), (Lines{"TriggerBegin Zone", "TriggerEnd Zone"}));
    // The ball overlaps the zone while its centre falls from 5.75 to 4.25, about 0.2 s or ten
    // steps, so more than two stays are certain without fixing an exact number.
    EXPECT_GT(zoneLog.Count("TriggerStay Ball"), 2);
}

// How each side moves: a static collider moved by its transform, a kinematic body, or nothing.
enum class Mover { StaticMovedByTransform, Kinematic, StaticStill };

struct TriggerPairCase {
    const char* name;
    Mover triggerSide;
    Mover otherSide;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in messages in
    // place of the struct's raw bytes.
    friend void PrintTo(const TriggerPairCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerWithoutDynamicBodyTest : public testing::TestWithParam<TriggerPairCase> {};

// Bullet on its own drops these pairs; the laser, the knife and the runner's items need them.
TEST_P(TriggerWithoutDynamicBodyTest, TriggerMeetsStaticAndKinematicColliders) {
    PhysicsWorld w;
    // A box without a RigidBody is a static collider, so both static kinds of Mover are built
    // alike and differ only in whether the loop below moves them. A kinematic body gets its flag
    // before any step and therefore never starts to fall.
    auto make = [&](const char* name, Vec3 at, Mover mover, bool trigger) -> SceneObject& {
        SceneObject& o = w.Box(name, at, {1, 1, 1});
        o.Get<BoxCollider>()->isTrigger = trigger;
        if (mover == Mover::Kinematic) {
            o.Add<RigidBody>().isKinematic = true;
        }
        return o;
    };
    const TriggerPairCase& c = GetParam();
    // The trigger side travels from x = -5 to x = 5 through the other at the origin.
    SceneObject& laser = make("Laser", {-5, 0, 0}, c.triggerSide, true);
    SceneObject& piece = make("Piece", {0, 0, 0}, c.otherSide, false);
    piece.tag = "FracturedSubstance";
    EventLog& laserLog = laser.Add<EventLog>();
    EventLog& pieceLog = piece.Add<EventLog>();
    // Step i puts the laser at -5 + 0.2 i, so i = 50 ends at 5. The unit boxes overlap while |x| <
    // 1, around i = 21 to 29; the 0.2 stride is far smaller than that span, so the touch cannot be
    // jumped over.
    for (int i = 1; i <= 50; ++i) {
        const Vec3 at{-5 + 0.2f * static_cast<float>(i), 0, 0};
        if (c.triggerSide == Mover::Kinematic) {
            laser.Get<RigidBody>()->MovePosition(at);
        } else {
            laser.transform().SetPosition(at);
        }
        w.Steps(1);
    }
    EXPECT_EQ(laserLog.Changes(), (Lines{"TriggerBegin Piece", "TriggerEnd Piece"}));
    EXPECT_EQ(pieceLog.Changes(), (Lines{"TriggerBegin Laser", "TriggerEnd Laser"}));
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerWithoutDynamicBodyTest,
    testing::Values(TriggerPairCase{"StaticTriggerThroughKinematic", Mover::StaticMovedByTransform,
                                    Mover::Kinematic},
                    TriggerPairCase{"KinematicTriggerThroughStatic", Mover::Kinematic,
                                    Mover::StaticStill},
                    TriggerPairCase{"StaticTriggerThroughStatic", Mover::StaticMovedByTransform,
                                    Mover::StaticStill}),
    [](const testing::TestParamInfo<TriggerPairCase>& info) {
        return std::string(info.param.name);
    });

TEST(TouchEventsTest, DisablingAColliderInAHandlerEndsItsTouchAndItsEvents) {
    // The laser's knock-away: the piece's collider goes off at the first touch, its body is
    // released, and a continuous force given in the handler acts over the next step.
    PhysicsWorld w;
    // Without gravity the force given in the handler is the one thing that can change the body's
    // velocity, so the checks on it can be exact.
    w.physics.SetGravity({0, 0, 0});
    SceneObject& laser = w.Box("Laser", {0, 0, 0}, {2, 2, 2});
    laser.Get<BoxCollider>()->isTrigger = true;
    EventLog& laserLog = laser.Add<EventLog>();
    SceneObject& piece = w.Box("Piece", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    piece.Get<BoxCollider>()->isTrigger = true;
    RigidBody& body = piece.Add<RigidBody>();
    body.isKinematic = true;
    EventLog& pieceLog = piece.Add<EventLog>();
    laserLog.onTriggerBegin = [&](Collider& other) {
        other.SetEnabled(false);
        RigidBody* rb = other.attachedRigidBody();
        ASSERT_EQ(rb, &body);
        // A kinematic body does not respond to forces, so it is made dynamic before the force is
        // added.
        rb->isKinematic = false;
        rb->AddForce({1000, 0, 0});
    };
    w.Steps(1);
    EXPECT_EQ(laserLog.Changes(), (Lines{"TriggerBegin Piece", "TriggerEnd Piece"}));
    EXPECT_EQ(pieceLog.Changes(), (Lines{"TriggerBegin Laser", "TriggerEnd Laser"}));
    // Events arrive after the step's simulation, so the force has not acted yet. The next step
    // applies it: 1000 × 0.02 = 20 m/s for a body of mass 1.
    EXPECT_EQ(body.velocity().x, 0.0f);
    w.Steps(1);
    EXPECT_NEAR(body.velocity().x, 1000.0f * Time::fixedDeltaTime, 1e-3f);
    w.Steps(20);
    // lines also counts stays, so two entries mean that nothing but the begin and the end was ever
    // logged.
    EXPECT_EQ(laserLog.lines.size(), 2u);
    EXPECT_EQ(pieceLog.lines.size(), 2u);
}

TEST(TouchEventsTest, ContactBeginsOnTheGroundWithItsTagAndAnUpwardNormal) {
    PhysicsWorld w;
    w.Floor("Ground");
    SceneObject& box = w.Box("Box", {0, 1, 0}, {1, 1, 1});
    box.Add<RigidBody>();
    EventLog& log = box.Add<EventLog>();
    w.Steps(60);
    // An assert, because the next line reads contacts[0] and needs the contact to exist. The
    // argument to Floor() set the tag; the object's name is still "Floor".
    ASSERT_EQ(log.Changes(), (Lines{"ContactBegin Floor"}));
    const Contact& c = log.contacts[0];
    EXPECT_EQ(c.otherTag(), "Ground");
    EXPECT_EQ(c.otherBody(), nullptr);
    EXPECT_EQ(&c.otherObject(), w.world.FindObject("Floor"));
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(c.point.y, 0.0f, 0.02f);
    EXPECT_GT(c.pointCount, 0);
}

TEST(TouchEventsTest, TurningIntoATriggerEndsTheContactAndBeginsATriggerTouch) {
    PhysicsWorld w;
    w.physics.SetGravity({0, 0, 0});
    SceneObject& wall = w.Box("Wall", {0, 0, 0}, {1, 4, 4});
    // The surfaces meet at 0.5 + 0.25 = 0.75, so 0.74 gives an overlap of 0.01 and a contact from
    // the start. The later move to 0.6 makes it 0.15, deep enough for a sure trigger touch.
    SceneObject& ball = w.Ball("Ball", {0.74f, 0, 0}, 0.25f); // resting against the wall
    ball.Add<RigidBody>();
    EventLog& log = ball.Add<EventLog>();
    w.Steps(2);
    ASSERT_EQ(log.Changes(), (Lines{"ContactBegin Wall"}));
    ball.Get<SphereCollider>()->isTrigger = true;
    ball.transform().SetPosition({0.6f, 0, 0}); // now overlapping
    w.Steps(2);
    EXPECT_EQ(log.Changes(), (Lines{"ContactBegin Wall", "ContactEnd Wall", "TriggerBegin Wall"}));
    wall.Get<BoxCollider>()->SetEnabled(false);
    w.Steps(1);
    EXPECT_EQ(log.Changes().back(), "TriggerEnd Wall");
}

TEST(TouchEventsTest, EventsGoToEveryEnabledComponentOfTheBodysObjectToo) {
    PhysicsWorld w;
    w.Floor();
    // This object has a body and no collider of its own; the sphere sits on a child. The contact
    // must therefore reach the logs on both the collider's object and the body's object.
    SceneObject& piece = w.world.CreateObject("Piece");
    piece.transform().SetPosition({0, 1, 0});
    RigidBody& body = piece.Add<RigidBody>();
    EventLog& first = piece.Add<EventLog>();
    EventLog& disabled = piece.Add<EventLog>();
    disabled.SetEnabled(false);
    SceneObject& shell = w.Ball("Shell", {0, 1, 0}, 0.5f);
    shell.transform().SetParent(&piece.transform(), true);
    EventLog& onCollider = shell.Add<EventLog>();
    w.Steps(60);
    EXPECT_EQ(shell.Get<SphereCollider>()->attachedRigidBody(), &body);
    EXPECT_EQ(first.Changes(), (Lines{"ContactBegin Floor"}));
    EXPECT_EQ(onCollider.Changes(), (Lines{"ContactBegin Floor"}));
    EXPECT_TRUE(disabled.lines.empty());
    EXPECT_NEAR(piece.transform().position().y, 0.5f, 0.02f); // the child's sphere holds it up
}

/// The matrix is process-wide: put it back whatever the test does.
struct LayerMatrixScope {
    ~LayerMatrixScope() { Physics::ResetLayerCollisions(); }
};

TEST(TouchEventsTest, LayersThatDoNotMeetPassThroughEachOther) {
    // Declared before the world, so it is destroyed after it, and the matrix is put back when no
    // scene is left that uses it.
    LayerMatrixScope restore;
    Physics::SetLayerCollision(8, 9, false);
    // Set as (8, 9) and read as (9, 8): the matrix must be symmetric.
    EXPECT_FALSE(Physics::LayersCollide(9, 8));
    PhysicsWorld w;
    SceneObject& floor = w.Floor();
    floor.layer = 9;
    SceneObject& box = w.Box("Box", {0, 1, 0}, {1, 1, 1});
    box.layer = 8;
    box.Add<RigidBody>();
    EventLog& log = box.Add<EventLog>();
    w.Steps(50);
    EXPECT_LT(box.transform().position().y, -2.0f);
    EXPECT_TRUE(log.lines.empty());
}

TEST(TouchEventsTest, DestroyedColliderTouchesNothingFromTheNextStepOn) {
    PhysicsWorld w;
    w.Floor();
    SceneObject& box = w.Box("Box", {0, 0.5f, 0}, {1, 1, 1});
    box.Add<RigidBody>();
    w.Steps(5);
    w.world.Destroy(w.world.FindObject("Floor"));
    w.Steps(30);
    // Free fall from 0.5 over 30 steps ends near -1.32, so a floor that lingered for more than a
    // few steps would fail this check.
    EXPECT_LT(box.transform().position().y, -1.0f);
    EXPECT_EQ(w.physics.colliderCount(), 1u);
}

} // namespace

// The sand piece of a glass level against the controller's three events, in a bare world with
// physics: each test builds one piece in code (body, colour line, brush) and a glass presser.
#include <memory>
#include <vector>

#include "engine/geometry_components/PaintSphere.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/tween/TransformTweens.h"
#include "game/level/Crusher.h"
#include "game/level/LevelPartsFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using level_testing::Near;

// Pieces are driven through the controller's events, as the level would drive them, and judged by
// their scale, rotation, drag and whether they are still live. A squash is animated, so tests read
// the state straight after `Invoke` for what must happen at once and run half a second for the end
// result.
class CrusherTest : public level_testing::LevelPartsFixture {
protected:
    void SetUp() override {
        LevelPartsFixture::SetUp();
        world->AddSystem(std::make_unique<engine::PhysicsSystem>(*world), 100);
        // The presser hangs at height 10 while pieces sit elsewhere, which is harmless because
        // reach is measured sideways only.
        presser = &Make("Presser");
        presser->transform().SetPosition({0, 10, 0});
        pm->presserNew = presser;
        // One reach per sand layer. With layer 1 current the reach is 1.5; the much larger first
        // entry would squash far more pieces if the wrong index were used.
        pm->presserSensitivity = {9, 1.5f};
        pm->currentSandLayer = 1;
    }

    /// A piece at `at` with local scale `scale`, floating (no gravity, pushing nothing) unless
    /// `falls`.
    Crusher& Piece(Vec3 at, Vec3 scale = {1, 1, 1}, bool falls = false) {
        SceneObject& root = Make("Piece");
        root.tag = "Sand";
        root.transform().SetPosition(at);
        // The scale must be in place before the Crusher is added, because the piece records its
        // starting height scale on creation and sizes its squash steps from it.
        root.transform().SetLocalScale(scale);
        engine::RigidBody& body = root.Add<engine::RigidBody>();
        body.useGravity = falls;
        body.drag = 0.5f;
        engine::SphereCollider& sphere = root.Add<engine::SphereCollider>();
        sphere.radius = 1;
        sphere.isTrigger = !falls;
        // Child order matters: the piece takes its second child as the colour line, and the tests
        // find the body as the first.
        Make("Body", &root);
        Make("Line", &root);
        SceneObject& brush = Make("Brush", &root);
        engine::PaintSphere& brushSphere = brush.Add<engine::PaintSphere>();
        // Added last, so the body, the sphere and the children already exist when the component
        // looks them up. The brush is handed over afterwards through the field.
        Crusher& c = root.Add<Crusher>();
        c.paintSphere = &brushSphere;
        return c;
    }

    float HeightScale(const Crusher& c) const { return c.transform().localScale().y; }

    SceneObject* presser = nullptr;
};

// ---- creation ----------------------------------------------------------------------------------

TEST_F(CrusherTest, TakesItsPartsWhenCreated) {
    // No frame is run here, so the parts have to be found during creation itself.
    Crusher& c = Piece({0, 0, 0}, {1, 2.5f, 1});
    EXPECT_FLOAT_EQ(c.fScale, 2.5f);
    EXPECT_EQ(c.rb.Get(), c.object().Get<engine::RigidBody>());
    EXPECT_EQ(c.sphereCol.Get(), c.object().Get<engine::SphereCollider>());
    EXPECT_EQ(c.colorLine.Get(), &c.object().child(1));
}

TEST_F(CrusherTest, TheColourLineLiesFlatAfterEveryPhysicsStep) {
    Crusher& c = Piece({0, 0, 0});
    c.transform().SetEulerAngles({20, 70, 35});
    Frames(3);
    EXPECT_LT(
        engine::AngleBetween(c.colorLine->transform().rotation(), engine::EulerToQuat({90, 0, 0})),
        0.01f);
    // The piece itself must still be turned; otherwise the line would lie flat merely by following
    // an upright parent.
    EXPECT_GT(engine::AngleBetween(c.transform().rotation(), engine::IdentityRotation()), 1.0f);
}

// ---- a press of the glass presser
// --------------------------------------------------------------------

TEST_F(CrusherTest, APressSquashesOnlyThePiecesWithinReachSideways) {
    // Reach is tested on x and z separately, so it forms a square, not a circle: (1.4, 1.4) is
    // about 1.98 away from the presser yet is squashed, while (1.4, 1.6) fails on z alone. The
    // edge at 1.5 counts as inside, and the piece 30 below shows that height is ignored.
    struct Case {
        Vec3 at;
        bool squashed;
    };
    // Reach 1.5 in the current layer (layer 0's 9 must not count); the presser stands at x 0, z 0.
    const Case cases[] = {
        {{1.5f, 0, 0}, true},     {{-1.5f, 0, 0}, true},     {{1.5002f, 0, 0}, false},
        {{0, 0, 1.5f}, true},     {{0, 0, -1.5002f}, false}, {{1.4f, -30, 1.4f}, true},
        {{1.4f, 0, 1.6f}, false}, {{3, 0, 0}, false},
    };
    std::vector<Crusher*> pieces;
    for (const Case& c : cases) {
        pieces.push_back(&Piece(c.at, {1, 2, 1}));
    }
    Frames(1);
    pm->onPressed.Invoke();
    Seconds(0.5f);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // One squash takes a tenth of the starting height scale (2) off.
        EXPECT_FLOAT_EQ(HeightScale(*pieces[i]), cases[i].squashed ? 1.8f : 2.0f) << i;
    }
}

TEST_F(CrusherTest, QuickPressesEachTakeOffExactlyOneStep) {
    Crusher& c = Piece({0, 0, 0});
    Frames(1);
    pm->onPressed.Invoke();
    Frames(1); // the first squash is still under way
    // Guards the test's premise: had the first squash already ended, the second press would
    // interrupt nothing.
    ASSERT_GT(HeightScale(c), 0.9f);
    pm->onPressed.Invoke();
    EXPECT_FLOAT_EQ(HeightScale(c), 0.9f) << "the first squash ends at its target at once";
    Seconds(0.5f);
    // The second step starts from the finished 0.9, not from the height reached midway, so no part
    // of a step is lost: 1, then 0.9, then 0.8.
    EXPECT_NEAR(HeightScale(c), 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(c.transform().localScale().x, 1) << "only the height is squashed";
}

TEST_F(CrusherTest, TheColliderShrinksWithTheHeight) {
    struct Case {
        float startScale;
        float radius; // once the squash has ended
    };
    // The radius follows the height scale itself, not the loss since the start. From 1.0 one step
    // leaves 0.9, a shortfall of 0.1 and a radius of 0.988; from 0.5 the step is 0.05, leaving
    // 0.45, a shortfall of 0.55 and a radius of 0.934.
    for (Case k : {Case{1.0f, 1 - 0.12f * 0.1f}, Case{0.5f, 1 - 0.12f * 0.55f}}) {
        Crusher& c = Piece({0, 0, 0}, {1, k.startScale, 1});
        Frames(1);
        pm->onPressed.Invoke();
        Seconds(0.5f);
        EXPECT_NEAR(c.sphereCol->radius, k.radius, 1e-5f) << k.startScale;
        // The old piece is removed before the next case, so that a single piece answers each
        // press.
        engine::Destroy(c.object());
        Frames(1);
    }
}

TEST_F(CrusherTest, APressAtTheMinimumMakesThePieceVanishButStay) {
    struct Case {
        float heightScale; // of a starting height scale of 2
        bool vanishes;
    };
    // The limit is inclusive: at 0.8 a press makes the piece vanish, whereas at 0.81 it still
    // loses the usual 0.2 and ends at 0.61.
    for (Case k : {Case{0.8f, true}, Case{0.5f, true}, Case{0.81f, false}}) {
        SCOPED_TRACE(k.heightScale);
        Crusher& c = Piece({0, 0, 0}, {1, 2, 1});
        // Changed after creation on purpose: the recorded starting height stays 2, so the step
        // remains 0.2.
        c.transform().SetLocalScale({1, k.heightScale, 1}); // squashed earlier
        Frames(1);
        pm->onPressed.Invoke();
        Seconds(0.5f);
        if (k.vanishes) {
            // Vanishing takes all three axes to zero, unlike a squash, which changes the height
            // alone.
            EXPECT_TRUE(Near(c.transform().localScale(), Vec3(0)));
        } else {
            EXPECT_NEAR(HeightScale(c), k.heightScale - 0.2f, 1e-6f);
        }
        EXPECT_TRUE(c.object().IsLive()) << "only the end of the pressing removes a piece";
        engine::Destroy(c.object());
        Frames(1);
    }
}

TEST_F(CrusherTest, ASquashStandsThePieceUprightAndKeepsItsBodysLook) {
    Crusher& c = Piece({0, 0, 0});
    SceneObject& body = c.object().child(0);
    SceneObject& line = c.object().child(1);
    c.transform().SetEulerAngles({30, 45, 10});
    Frames(1);
    // World rotation, taken before the press: the root is about to be turned upright, and the body
    // must be turned back against it to look unchanged.
    const engine::Quat bodyBefore = body.transform().rotation();
    pm->onPressed.Invoke();
    // Read before another frame runs, so the root has to be upright as soon as the event returns.
    EXPECT_LT(engine::AngleBetween(c.transform().rotation(), engine::IdentityRotation()), 0.01f);
    EXPECT_LT(engine::AngleBetween(body.transform().rotation(), bodyBefore), 0.01f);
    // The body is still the first child and the line the second.
    EXPECT_EQ(&c.object().child(0), &body);
    EXPECT_EQ(&c.object().child(1), &line);
    EXPECT_EQ(body.parent(), &c.object());

    // Then the body shakes and settles back where the squash left it.
    Frames(2);
    // Two frames into the shake the body must have left its rest rotation; without this, the
    // settling check below would pass even if nothing moved.
    EXPECT_GT(engine::AngleBetween(body.transform().rotation(), bodyBefore), 0.01f);
    Seconds(0.5f);
    EXPECT_LT(engine::AngleBetween(body.transform().rotation(), bodyBefore), 0.01f);
}

TEST_F(CrusherTest, APressWithoutAPresserOrOutsideTheLayersDoesNothing) {
    Crusher& c = Piece({0, 0, 0});
    Frames(1);
    pm->currentSandLayer = 2; // past the list
    pm->onPressed.Invoke();
    // The layer is made valid again so that the second press is stopped by the absent presser
    // alone. The single height check at the end covers both presses, as either one taking effect
    // would leave 0.9.
    pm->currentSandLayer = 1;
    pm->presserNew = nullptr;
    pm->onPressed.Invoke();
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(HeightScale(c), 1);
}

// ---- the end of the pressing
// -------------------------------------------------------------------------

TEST_F(CrusherTest, CrushedCompletelyShrinksEveryPieceAwayAndRemovesIt) {
    Crusher& near = Piece({0, 0, 0});
    // Far outside the presser's reach, to show that the end of the pressing does not depend on
    // distance.
    Crusher& far = Piece({30, 0, 30});
    // Refs are used because the plain references `near` and `far` must not be touched once the
    // pieces are gone.
    const engine::Ref<SceneObject> nearRef = &near.object(), farRef = &far.object();
    Frames(1);
    pm->onPressed.Invoke(); // a squash under way is finished first
    Frames(1);
    ASSERT_EQ(pm->onPressed.ListenerCount(), 2u);
    pm->onCrushedCompletely.Invoke();
    Frames(2);
    // Two frames in, the pieces are smaller but still live: removal waits for the end of the
    // shrink.
    ASSERT_TRUE(nearRef.IsLive());
    EXPECT_LT(near.transform().localScale().x, 1);
    EXPECT_LT(far.transform().localScale().z, 1);
    Seconds(0.4f);
    EXPECT_FALSE(nearRef);
    EXPECT_FALSE(farRef);
    // Both pieces must drop their listeners on all three events when removed, or the later
    // invocations would call into destroyed components.
    EXPECT_EQ(pm->onPressed.ListenerCount(), 0u);
    EXPECT_EQ(pm->onCrushedCompletely.ListenerCount(), 0u);
    EXPECT_EQ(pm->onStopPainting.ListenerCount(), 0u);
    // Later presses find nobody.
    pm->onPressed.Invoke();
    pm->onCrushedCompletely.Invoke();
    Frames(2);
}

TEST_F(CrusherTest, APressDuringTheShrinkFinishesTheRemoval) {
    Crusher& c = Piece({0, 0, 0});
    const engine::Ref<SceneObject> piece = &c.object();
    Frames(1);
    pm->onCrushedCompletely.Invoke();
    Frames(1);
    // The presses after the eighth come while the pieces shrink away.
    pm->onPressed.Invoke();
    // Checked with no frame in between: the press completes the running shrink at once, and its
    // completion removes the piece, just as a second press completes a running squash.
    EXPECT_FALSE(piece.IsLive());
    Frames(2);
    EXPECT_FALSE(piece);
}

// ---- painting and settling
// -----------------------------------------------------------------------------

TEST_F(CrusherTest, StopPaintingSwitchesTheBrushOffEvenBeforeThePieceRuns) {
    // The piece must already be listening from creation; waiting for its first frame would miss
    // this event and leave the brush painting.
    Crusher& c = Piece({0, 0, 0});
    pm->onStopPainting.Invoke(); // the piece has not had its first frame yet
    EXPECT_FALSE(c.paintSphere->enabled());
}

TEST_F(CrusherTest, APieceCalmsDownOnTheFloorOrOnACalmedPiece) {
    struct Case {
        const char* tag;
        bool body;  // the thing below has a (kinematic) body
        float drag; // its drag
        bool calms;
    };
    // Ground calms a piece without having a body, whereas sand does so only when its own drag has
    // reached 15. Since a calmed piece gets that same drag, calm passes up a heap from the floor.
    // The untagged case shows that drag alone is not enough.
    const Case cases[] = {
        {"Ground", false, 0, true},  {"Sand", true, 15, true},      {"Sand", true, 14.9f, false},
        {"Sand", true, 0.5f, false}, {"Untagged", true, 15, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        SceneObject& below = Make("Below");
        below.tag = k.tag;
        below.transform().SetPosition({0, -1, 0});
        below.Add<engine::BoxCollider>().size = {10, 1, 10};
        if (k.body) {
            engine::RigidBody& b = below.Add<engine::RigidBody>();
            // Kinematic, so the support stays in place instead of falling along with the piece.
            b.isKinematic = true;
            b.drag = k.drag;
        }
        Crusher& c = Piece({0, 1, 0}, {0.3f, 0.3f, 0.3f}, true);
        Seconds(1);
        EXPECT_LT(c.transform().position().y, 0.8f) << "it fell onto the thing below";
        // An uncalmed piece keeps the 0.5 it was built with.
        EXPECT_FLOAT_EQ(c.rb->drag, k.calms ? 15 : 0.5f);
        // The helper sets no angular drag, so 0.05 is the value the body had by default.
        EXPECT_FLOAT_EQ(c.rb->angularDrag, k.calms ? 15 : 0.05f);
        engine::Destroy(c.object());
        // The support goes too, so the next piece lands on its own case's support and not on a
        // leftover one.
        engine::Destroy(below);
        Frames(1);
    }
}

} // namespace

// The layer pressing and laser shattering of a shattering level, on a small hand-built level:
// three plain-mesh layers with their pressed substances, a presser, the fractured form (one
// group of pieces per layer and the shatter group), the vessel, a laser on a path, the camera
// rig and the level manager that hears the judgement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/geometry_components/Spline.h"
#include "engine/geometry_components/SplineFollower.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "game/layers/LaserImpact.h"
#include "game/level/DraggableObject.h"
#include "game/level/FlagPart.h"
#include "game/level/LevelPartsFixture.h"
#include "game/shell/CameraManager.h"
#include "game/shell/LevelManager.h"

namespace {

using level_testing::Near;

// Builds a three-layer level and steps it through its stages: layer presses, the vessel's drop,
// the laser's run and the judgement. ShatterTest covers the presses; LaserImpactTest adds a beam
// and shows the pieces at once; ShatterEndTest hangs that beam on the laser and connects the end
// of the path to OnShatterCompleted, so each later stage can be tested without playing the earlier
// ones. Control passes through canBeProcessed, canPickColor, currentSubstanceIndex and
// isShattering: a colour arms a press, a finished press moves the index, and the last one opens
// the laser stage.
constexpr int kLayers = 3;

// Layers, pressed forms and groups of pieces are matched by index, so the three lists must be
// built in the same order.
class ShatterTest : public level_testing::LevelPartsFixture {
protected:
    void SetUp() override {
        LevelPartsFixture::SetUp();
        // The laser tests need it for trigger contacts, forces and gravity. It is added before the
        // scene is filled.
        world->AddSystem(std::make_unique<engine::PhysicsSystem>(*world), 100);
        level = &Make("LevelManager").Add<BriskTemplate::LevelManager>();
        engine::SceneObject& rigObject = Make("Rig");
        rigObject.Add<engine::Camera>();
        rig = &rigObject.Add<BriskTemplate::CameraManager>();

        // The first layer can be pressed straight away, without a colour. Later layers have to be
        // armed by a colour choice.
        pm->canBeProcessed = true;
        pm->totalProcessAmount = 3;
        pm->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        pm->substances.resize(3);
        // Equal to the colours chosen by default, so a level in which nothing is picked is judged
        // a success.
        pm->requiredColors = {0, 0, 0};

        engine::SceneObject& presserObject = Make("Presser");
        presserObject.transform().SetLocalPosition({0, 23, 0});
        pm->presser = &presserObject;

        engine::SceneObject& vessel = Make("Kap");
        vessel.transform().SetPosition({0, 1, 0});
        pm->kap = &vessel;

        engine::SceneObject& fractured = Make("Fractured");
        pm->fracturedSubstance = &fractured;
        for (int i = 0; i < kLayers; ++i) {
            engine::SceneObject& layer = Make(("Layer" + std::to_string(i)).c_str());
            Plain(layer);
            engine::SceneObject& pressed = Make(("Pressed" + std::to_string(i)).c_str());
            Plain(pressed);
            // The pressed form starts hidden and takes the layer's place when the presser touches
            // it; the moment it comes on is how the layer test finds the height of contact.
            pressed.SetActive(false);
            FlagPart& part = layer.Add<FlagPart>();
            part.pressedSubstance = &pressed;
            pm->flagParts.push_back(&part);

            // The groups must become the first children of the fractured object, in layer order,
            // since Group(i) looks them up by child index. The shatter group is made after them
            // and so comes fourth.
            engine::SceneObject& group = Make(("Group" + std::to_string(i)).c_str(), &fractured);
            for (int k = 0; k < 2; ++k) {
                // Two pieces per layer, one unit apart, at heights 0, 2.4 and 4.8: the same 2.4
                // spacing by which the presser's stops rise.
                Piece(group, {static_cast<float>(k), 2.4f * static_cast<float>(i), 0});
            }
            group.SetActive(false);
        }
        shatterGroup = &Make("ShatterGroup", &fractured);
        // This position is the centre from which the laser's knocks are directed, and it lies at
        // the height of the laser's path.
        shatterGroup->transform().SetPosition({0, 2, 0});
        Make("Shell", shatterGroup);
        shatterGroup->SetActive(false);

        engine::SceneObject& path = Make("Path");
        spline = &path.Add<engine::Spline>();
        spline->SetPoints({{-5, 2, 0}, {5, 2, 0}});
        engine::SceneObject& laserObject = Make("Laser");
        laser = &laserObject.Add<engine::SplineFollower>();
        laser->spline = spline;
        // The path is 10 units long, so at 5 units a second the laser needs 2 s from end to end.
        laser->speed = 5;
        laserObject.SetActive(false);
        pm->laser = laser;
        Frames(1);
    }

    /// A fractured piece as the level carries them: tagged, a trigger, a kinematic body.
    engine::SceneObject& Piece(engine::SceneObject& parent, engine::Vec3 worldPosition,
                               const char* tag = LaserImpact::kPieceTag) {
        engine::SceneObject& piece = Make("Piece", &parent);
        piece.tag = tag;
        // Set as a world position after the parent is known, so the pieces stand where the tests
        // say whatever the group's own transform is.
        piece.transform().SetPosition(worldPosition);
        Plain(piece);
        piece.Add<engine::BoxCollider>().isTrigger = true;
        engine::RigidBody& body = piece.Add<engine::RigidBody>();
        // A kinematic body ignores gravity and forces, so the piece hangs in place until a knock
        // or the end of the path frees it.
        body.isKinematic = true;
        return piece;
    }

    engine::SceneObject& Group(int i) const { return pm->fracturedSubstance->child(i); }
    engine::SceneObject& Pressed(int i) const {
        return *pm->flagParts[static_cast<size_t>(i)]->pressedSubstance;
    }
    float PresserY() const { return pm->presser->transform().localPosition().y; }

    /// A press on the screen before the laser stage, as the controller's press handler makes.
    void PressScreen() { pm->OnPress(); }
    /// One whole layer press, from the tap until the presser is back up. After the first
    /// layer each press waits for its layer's colour, which a colour tap gives it.
    /// Colours the layer next in line, then waits while it drops into its place: the presser
    /// comes down only on a layer standing there.
    void ChooseColorAndLand(int colour) {
        // Colours the layer at currentSubstanceIndex, so there has to be a layer left at that
        // index: the line below indexes the list without a check.
        pm->ChooseColor(colour);
        const FlagPart* layer =
            pm->flagParts[static_cast<size_t>(pm->currentSubstanceIndex)].GetLive();
        // Stops after 300 frames, or 15 s, so a layer that does not come to stand makes the test
        // fail instead of hanging it. A layer that no longer exists ends the wait at once.
        for (int frame = 0; frame < 300 && layer && !layer->Standing(); ++frame) {
            Frames(1);
        }
    }
    // Picks colour 0 first when the press is not armed but a colour may be chosen. In the state
    // SetUp leaves, or with the index moved by hand, the press is armed already and no colour is
    // picked. The 3.3 s cover the whole trip, which ends at about 3.25 s.
    void PressLayer() {
        if (!pm->canBeProcessed && pm->canPickColor) {
            ChooseColorAndLand(0);
        }
        PressScreen();
        Seconds(3.3f);
    }
    bool Judged(bool success) const {
        // Asks for exactly one matching event, so a level judged twice fails just like one that
        // was not judged.
        return CountTraced(std::string("\"event\":\"level_end\",\"success\":") +
                           (success ? "true" : "false")) == 1;
    }

    BriskTemplate::LevelManager* level = nullptr;
    BriskTemplate::CameraManager* rig = nullptr;
    engine::SceneObject* shatterGroup = nullptr;
    engine::Spline* spline = nullptr;
    engine::SplineFollower* laser = nullptr;
};

// ---- presses that do nothing ------------------------------------------------------------

struct IdleCase {
    const char* name;
    bool canBeProcessed;
    int index;
    int total;
};

class ShatterIdlePressTest : public ShatterTest, public ::testing::WithParamInterface<IdleCase> {};

// A press that did start would have its presser back at 23 after 4 s, so the height alone proves
// little. The unchanged index and the layers still showing in place of their pieces are what rule
// it out.
TEST_P(ShatterIdlePressTest, EndsAtOnceLeavingEverythingAsItWas) {
    const IdleCase& c = GetParam();
    pm->canBeProcessed = c.canBeProcessed;
    pm->currentSubstanceIndex = c.index;
    pm->totalProcessAmount = c.total;
    PressScreen();
    Seconds(4);
    EXPECT_FLOAT_EQ(PresserY(), 23);
    EXPECT_EQ(pm->canBeProcessed, c.canBeProcessed);
    EXPECT_EQ(pm->currentSubstanceIndex, c.index);
    for (int i = 0; i < kLayers; ++i) {
        EXPECT_TRUE(pm->flagParts[static_cast<size_t>(i)]->object().activeSelf()) << i;
        EXPECT_FALSE(Group(i).activeSelf()) << i;
    }
}

// The cases separate the conditions. In BeyondTotal a third layer exists but the count of 2 is
// reached; in the last case the count of 5 is not reached but index 3 has no layer.
INSTANTIATE_TEST_SUITE_P(Presses, ShatterIdlePressTest,
                         ::testing::Values(IdleCase{"NotReady", false, 0, 3},
                                           IdleCase{"AllPressed", true, 3, 3},
                                           IdleCase{"BeyondTotal", true, 2, 2},
                                           IdleCase{"NoLayerLeftThoughTotalIsLarger", true, 3, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShatterTest, PressWhileOneIsUnderWayDoesNotStartAnother) {
    PressScreen();
    Seconds(0.5f);
    // Comes while the presser is on its way down. Had the tap counted, the index would move past 1
    // or the second group of pieces would show.
    PressScreen();
    Seconds(3.5f);
    EXPECT_EQ(pm->currentSubstanceIndex, 1);
    EXPECT_FALSE(Group(1).activeSelf());
}

// ---- one layer press --------------------------------------------------------------------

class ShatterLayerTest : public ShatterTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShatterLayerTest, PresserComesDownOnTheLayerAndGoesBackUp) {
    const int i = GetParam();
    // Picks the layer directly; the press is still armed from SetUp, so no colour is needed.
    pm->currentSubstanceIndex = i;
    PressScreen();
    float lowest = PresserY();
    // Far below any real height, so if the pressed form does not appear the comparison further
    // down fails.
    float whenPressed = -100;
    // 66 frames of 0.05 s make 3.3 s, a whole press, watched frame by frame because contact and
    // lowest point both lie in the middle of it.
    for (int f = 0; f < 66; ++f) {
        const bool wasPressed = Pressed(i).activeSelf();
        Frames(1);
        lowest = std::min(lowest, PresserY());
        if (!wasPressed && Pressed(i).activeSelf()) {
            whenPressed = PresserY(); // the layer is pressed as the presser reaches it
        }
    }
    // Contact is at 0.65 above the layer's base of 2.4 per index: 0.65, 3.05 and 5.45. The presser
    // moves fast here and is seen once a frame, hence the wide tolerance.
    EXPECT_NEAR(whenPressed, 2.4f * static_cast<float>(i) + 0.65f, 0.15f);
    // From contact the presser goes one unit further down, to -0.35, 2.05 and 4.45. The check
    // below adds that it does not overshoot this point.
    EXPECT_NEAR(lowest, 2.4f * static_cast<float>(i) - 0.35f, 0.02f);
    EXPECT_GE(lowest, 2.4f * static_cast<float>(i) - 0.35f - 1e-4f);
    EXPECT_FLOAT_EQ(PresserY(), 23);
    EXPECT_EQ(pm->currentSubstanceIndex, i + 1);
}

INSTANTIATE_TEST_SUITE_P(Layers, ShatterLayerTest, ::testing::Values(0, 1, 2));

TEST_F(ShatterTest, FinishedLayerIsSwappedForItsPiecesInThePressedMaterial) {
    PressLayer();
    EXPECT_FALSE(pm->flagParts[0]->object().activeSelf());
    EXPECT_FALSE(Pressed(0).activeSelf());
    ASSERT_TRUE(Group(0).activeSelf());
    // The renderer's own copy and not the shared original. The pieces must wear this very copy,
    // because the press leaves its final colouring there.
    const engine::Material* pressedMaterial = Pressed(0).Get<engine::MeshRenderer>()->material();
    ASSERT_NE(pressedMaterial, nullptr);
    // The press's final ambient colour and occlusion are on that very material.
    EXPECT_FLOAT_EQ(pressedMaterial->GetFloat("_Occlusion"), 0.65f);
    for (int k = 0; k < Group(0).childCount(); ++k) {
        EXPECT_EQ(Group(0).child(k).Get<engine::MeshRenderer>()->sharedMaterial(), pressedMaterial);
    }
    // The other layers keep waiting.
    EXPECT_FALSE(Group(1).activeSelf());
    EXPECT_TRUE(pm->flagParts[1]->object().activeSelf());
}

TEST_F(ShatterTest, LayerBeforeTheLastOpensTheNextColourWhichArmsTheNextPress) {
    // Cleared first, so that the true expected below has to come from the finished press.
    pm->canPickColor = false;
    PressLayer();
    EXPECT_TRUE(pm->canPickColor);
    EXPECT_FALSE(pm->canBeProcessed) << "no press before the next layer has its colour";
    // Finds the press unarmed and the colour open, so it picks a colour, waits for the layer to
    // land and then presses.
    PressLayer();
    EXPECT_EQ(pm->currentSubstanceIndex, 2) << "its colour let the second layer be pressed";
    EXPECT_FALSE(shatterGroup->activeSelf());
    EXPECT_FLOAT_EQ(pm->kap->transform().position().y, 1);
    EXPECT_FALSE(pm->isShattering);
}

TEST_F(ShatterTest, AColourButtonColoursTheLayerNextInLineOncePerLayer) {
    pm->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    // Only substance 2 gets this base colour, so finding it on the layer shows that the number
    // passed to ChooseColor selects the substance.
    pm->substances[2].initialBaseColor = {0.1f, 0.2f, 0.3f, 1};
    pm->canPickColor = true;
    pm->ChooseColor(2);
    // The choice is stored under the layer's index and not the colour's: layer 0 now holds 2, the
    // others their default 0.
    EXPECT_EQ(pm->chosenColors, (std::vector<int>{2, 0, 0}));
    const engine::Material* own =
        pm->flagParts[0]->object().Get<engine::MeshRenderer>()->material();
    EXPECT_EQ(own->GetColor("_BaseColor"), engine::Color(0.1f, 0.2f, 0.3f, 1));
    pm->ChooseColor(1); // until the layer is pressed, the choice stands
    EXPECT_EQ(pm->chosenColors, (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(pm->pouredAmount, 0) << "nothing is poured";
    Seconds(1); // the coloured layer drops into its place
    PressLayer();
    // The index has moved to 1, so the choice is open again and lands in the second place, leaving
    // the first as it was.
    pm->ChooseColor(1);
    EXPECT_EQ(pm->chosenColors, (std::vector<int>{2, 1, 0}));
}

TEST_F(ShatterTest, AColourDropsTheWaitingLayerInAndThePresserWaitsForItToStand) {
    // A layer waits hidden above its place until its colour is picked, so that the presser
    // on its way to a lower layer never passes through it.
    engine::SceneObject& layer = pm->flagParts[0]->object();
    layer.transform().SetLocalPosition({0, 15, 0});
    layer.SetActive(false);
    pm->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    pm->canPickColor = true;
    pm->ChooseColor(1);
    EXPECT_TRUE(layer.activeSelf());
    // The tap has to be remembered: no second one follows, yet the layer must be pressed in the
    // end.
    PressScreen(); // a tap while the layer falls
    // Follows one tap through time: at 0.9 s the layer still falls, at 1.1 s it stands, at 1.9 s
    // the presser is near the end of its 1 s descent, at 2.2 s it is pressing, and by 4.6 s the
    // index has moved.
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(PresserY(), 23) << "the presser waits while the layer is on its way";
    EXPECT_FALSE(pm->canBeProcessed) << "and the tap is not asked for again";
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(layer.transform().localPosition().y, FlagPart::kFirstRestHeight);
    Seconds(0.8f);
    EXPECT_GT(PresserY(), 0.65f) << "it comes down once the layer stands, taking its second";
    EXPECT_LT(PresserY(), 5);
    Seconds(0.3f);
    EXPECT_LT(PresserY(), 0.65f);
    Seconds(2.4f);
    EXPECT_EQ(pm->currentSubstanceIndex, 1);
}

// ---- after the last layer ---------------------------------------------------------------

TEST_F(ShatterTest, AfterTheLastLayerTheVesselDropsThenTheLaserStageBegins) {
    PressLayer();
    PressLayer();
    ChooseColorAndLand(0);
    PressScreen();
    // Stops just before the presser reaches the top at about 3.25 s, to show that the shatter
    // group does not come on early. The loop below then allows up to four frames for the arrival.
    Seconds(3.25f - 0.1f);
    EXPECT_FALSE(shatterGroup->activeSelf());
    // The presser arrives at the top within the next frames; the path is refreshed then.
    for (int f = 0; f < 4 && !shatterGroup->activeSelf(); ++f) {
        Frames(1);
    }
    ASSERT_TRUE(shatterGroup->activeSelf());
    EXPECT_FALSE(pm->canBeProcessed);
    // The path is switched off for a moment and on again, and this is the off part. The next
    // check, 0.15 s later, finds it on; rebuilding the path hangs on this step.
    EXPECT_FALSE(spline->object().activeSelf());
    EXPECT_FALSE(pm->isShattering);
    // A press now (before the vessel is gone) does nothing.
    PressScreen();
    Seconds(0.15f);
    EXPECT_TRUE(spline->object().activeSelf());
    EXPECT_FALSE(pm->isShattering);
    Seconds(0.95f);
    // The vessel falls 30 units, from 1 to -29, in about a second. The laser stage opens when the
    // drop is over and not when the presser arrives.
    EXPECT_FLOAT_EQ(pm->kap->transform().position().y, 1 - 30);
    EXPECT_TRUE(pm->isShattering);
    EXPECT_EQ(pm->currentSubstanceIndex, 3);
    EXPECT_FLOAT_EQ(PresserY(), 23);
}

TEST_F(ShatterTest, PathIsRebuiltFromItsNodesAfterItsRefresh) {
    // Without explicit points the path is taken from its child nodes, which is what makes moving a
    // node matter.
    spline->SetPoints({});
    engine::SceneObject& start = Make("NodeA", &spline->object());
    start.transform().SetLocalPosition({-5, 2, 0});
    Make("NodeB", &spline->object()).transform().SetLocalPosition({5, 2, 0});
    spline->Rebuild();
    start.transform().SetLocalPosition({-5, 7, 0}); // moved after the path was built
    // Shows that moving a node does not change the built path by itself, so the new position found
    // at the end must come from the refresh.
    ASSERT_TRUE(Near(spline->PointAt(0), {-5, 2, 0}));
    pm->currentSubstanceIndex = 2;
    PressLayer();
    Seconds(0.2f);
    EXPECT_TRUE(Near(spline->PointAt(0), {-5, 7, 0}));
}

// Pairs a number of layers to press with what must have happened after three presses: whether the
// shatter group shows and whether the vessel drops.
struct CountCase {
    const char* name;
    int total;
    bool groupShown;
    bool vesselDrops;
};

class ShatterCountTest : public ShatterTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ShatterCountTest, ShatterGroupFollowsTheLayersAndTheDropFollowsTheCount) {
    const CountCase& c = GetParam();
    pm->totalProcessAmount = c.total;
    for (int i = 0; i < kLayers; ++i) {
        PressLayer();
    }
    // Leaves time for the path's refresh and the 1 s drop after the last press, so a vessel still
    // at height 1 has really been left standing.
    Seconds(1.1f);
    EXPECT_EQ(shatterGroup->activeSelf(), c.groupShown);
    EXPECT_EQ(pm->isShattering, c.vesselDrops);
    EXPECT_FLOAT_EQ(pm->kap->transform().position().y, c.vesselDrops ? -29.0f : 1.0f);
}

// With a count of 5 all three layers are pressed, so the group shows, but the count is not reached
// and the vessel stays at 1. With a count of 2 the third layer is left, so the group stays hidden
// while the vessel drops to -29.
INSTANTIATE_TEST_SUITE_P(Counts, ShatterCountTest,
                         ::testing::Values(CountCase{"AsManyAsLayers", 3, true, true},
                                           CountCase{"MoreThanLayers", 5, true, false},
                                           CountCase{"FewerThanLayers", 2, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the laser's knock-away -------------------------------------------------------------

class LaserImpactTest : public ShatterTest {
protected:
    void SetUp() override {
        ShatterTest::SetUp();
        for (int i = 0; i < kLayers; ++i) {
            // Shown by hand in place of pressing the layers, since the knock does not depend on
            // how the pieces came to be visible.
            Group(i).SetActive(true);
        }
        shatterGroup->SetActive(true);
        beam = &Make("Beam");
        beam->transform().SetPosition({0, -50, 0}); // out of the way until a test moves it
        engine::BoxCollider& box = beam->Add<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {0.5f, 0.5f, 0.5f};
        impact = &beam->Add<LaserImpact>();
        // Gives the impact component its first run while the shatter group is already in place, so
        // the tests find its centre set.
        Frames(1);
    }
    engine::SceneObject* beam = nullptr;
    LaserImpact* impact = nullptr;
};

TEST_F(LaserImpactTest, CentreIsTheShatterGroup) {
    EXPECT_TRUE(Near(impact->centerPos, {0, 2, 0}));
}

struct KnockCase {
    const char* name;
    engine::Vec3 at;
    engine::Vec3 away; // unit, from the centre (0, 2, 0)
};

class LaserKnockTest : public LaserImpactTest, public ::testing::WithParamInterface<KnockCase> {};

TEST_P(LaserKnockTest, PieceFliesAwayFromTheCentreOnItsOwn) {
    const KnockCase& c = GetParam();
    engine::SceneObject& piece = Piece(Group(0), c.at);
    // Lets the new piece enter the physics world before the beam reaches it.
    Frames(1);
    beam->transform().SetPosition(c.at);
    Frames(2);
    // A knocked piece leaves its group and loses its collider, so nothing that later happens to
    // the group or touches it holds the piece back.
    EXPECT_EQ(piece.parent(), nullptr);
    EXPECT_FALSE(piece.Get<engine::BoxCollider>()->enabled());
    const engine::RigidBody& body = *piece.Get<engine::RigidBody>();
    EXPECT_FALSE(body.isKinematic);
    // 1000 N on 1 kg over a 0.02 s step: 20 m/s outwards (gravity adds a little downwards).
    EXPECT_GT(glm::dot(body.velocity(), c.away), 15.0f);
    EXPECT_GT(glm::length(body.angularVelocity()), 1.0f);
}

// Each direction is the position minus the centre, made unit length: (3, 2, 0) less (0, 2, 0) is
// (3, 0, 0), hence (1, 0, 0).
INSTANTIATE_TEST_SUITE_P(Ways, LaserKnockTest,
                         ::testing::Values(KnockCase{"Sideways", {3, 2, 0}, {1, 0, 0}},
                                           KnockCase{"Upwards", {0, 5, 0}, {0, 1, 0}},
                                           KnockCase{"Backwards", {0, 2, -4}, {0, 0, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the way from the centre has zero length, and normalising it would divide by zero. The piece
// must still be freed, with finite speed and gravity as its sole motion.
TEST_F(LaserImpactTest, PieceAtTheVeryCentreOnlyFalls) {
    engine::SceneObject& piece = Piece(Group(0), {0, 2, 0});
    Frames(1);
    beam->transform().SetPosition({0, 2, 0});
    Frames(2);
    const engine::Vec3 v = piece.Get<engine::RigidBody>()->velocity();
    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_LT(v.y, 0);
}

TEST_F(LaserImpactTest, PieceIsHitOnceAndOtherTagsAreIgnored) {
    engine::SceneObject& piece = Piece(Group(0), {3, 9, 0});
    engine::SceneObject& other = Piece(Group(0), {3.2f, 9, 0}, "Untagged");
    Frames(1);
    // Placed between the two pieces so that the beam touches both; their difference in tag alone
    // decides which one is knocked.
    beam->transform().SetPosition({3.1f, 9, 0});
    Frames(2);
    ASSERT_EQ(piece.parent(), nullptr);
    // Put the piece back as it was: the beam passing again leaves it alone.
    piece.transform().SetParent(&Group(0).transform(), true);
    piece.transform().SetPosition({3, 9, 0});
    piece.Get<engine::RigidBody>()->isKinematic = true;
    // Takes the beam away for two frames so that its return is a new contact and not the old one
    // going on.
    beam->transform().SetPosition({0, -50, 0});
    Frames(2);
    beam->transform().SetPosition({3.1f, 9, 0});
    Frames(2);
    EXPECT_EQ(piece.parent(), &Group(0));
    EXPECT_TRUE(piece.Get<engine::RigidBody>()->isKinematic);

    EXPECT_EQ(other.parent(), &Group(0));
    EXPECT_TRUE(other.Get<engine::BoxCollider>()->enabled());
    EXPECT_TRUE(other.Get<engine::RigidBody>()->isKinematic);
    EXPECT_TRUE(Near(other.transform().position(), {3.2f, 9, 0}));
}

// ---- the end of the laser's path --------------------------------------------------------

class ShatterEndTest : public LaserImpactTest {
protected:
    /// Puts the beam on the laser and lays pieces on and off its path (y = 2 across x).
    void SetUp() override {
        LaserImpactTest::SetUp();
        // As a child at the laser's origin the beam rides along the path, so its contacts come
        // from the laser's own movement.
        beam->transform().SetParent(&laser->transform(), false);
        beam->transform().SetLocalPosition({0, 0, 0});
        // The beam passes x = 2 at height 2, straight through this piece and 4 units below the
        // other.
        onPath = &Piece(Group(1), {2, 2, 0});
        offPath = &Piece(Group(1), {2, 6, 0});
        laser->onEndReached.AddListener(
            [this](double percent) { pm->OnShatterCompleted(percent); });
        // Puts the level into the laser stage directly, without pressing layers or dropping the
        // vessel.
        pm->isShattering = true;
        Frames(1);
    }
    /// Holds the finger down until the laser has travelled its whole path.
    void RunLaser() {
        pm->OnPress();
        // Half a second more than the 2 s the path takes, so the end is reached while the finger
        // is still down.
        Seconds(2.5f);
        pm->OnRelease();
    }
    engine::SceneObject* onPath = nullptr;
    engine::SceneObject* offPath = nullptr;
};

TEST_F(ShatterEndTest, LaserKnocksWhatItMeetsAndAtTheEndEveryPieceFallsFree) {
    RunLaser();
    EXPECT_TRUE(pm->isShattered);
    EXPECT_EQ(onPath->parent(), nullptr);
    EXPECT_EQ(offPath->parent(), &Group(1));
    // What the beam missed is freed in place: it keeps its group, but turns into a solid body that
    // gravity moves. That sets it apart from a knocked piece, which has no parent.
    EXPECT_FALSE(offPath->Get<engine::RigidBody>()->isKinematic);
    EXPECT_FALSE(offPath->Get<engine::BoxCollider>()->isTrigger);
    for (int i = 0; i < kLayers; ++i) {
        // The child count is read after the run, so the loop covers the pieces still in their
        // groups; the knocked ones have left.
        for (int k = 0; k < Group(i).childCount(); ++k) {
            EXPECT_FALSE(Group(i).child(k).Get<engine::RigidBody>()->isKinematic);
        }
    }
    EXPECT_FALSE(shatterGroup->child(0).activeSelf());
    EXPECT_FALSE(laser->object().activeSelf());
    Seconds(1.05f);
    EXPECT_TRUE(Near(rig->transform().position(), {0, 1.9f, 1.3f}));
    // A press now changes nothing.
    pm->OnPress();
    EXPECT_FALSE(laser->object().activeSelf());
}

struct JudgeCase {
    const char* name;
    std::vector<int> required;
    bool success;
};

class ShatterJudgeTest : public ShatterEndTest, public ::testing::WithParamInterface<JudgeCase> {};

TEST_P(ShatterJudgeTest, WithoutObjectsToPlaceTheLevelIsJudgedAtTheEnd) {
    pm->chosenColors = {2, 0, 1};
    pm->requiredColors = GetParam().required;
    Seconds(1);
    // Time alone must not bring a judgement; it has to wait for the end of the laser's path.
    EXPECT_EQ(CountTraced("\"event\":\"level_end\""), 0);
    RunLaser();
    EXPECT_TRUE(Judged(GetParam().success));
    EXPECT_EQ(CountTraced("\"event\":\"level_end\""), 1);
}

// Layers and required colours are compared place by place: in the second case layer 1 holds 0
// where 1 is required. A fourth required colour has no pressed layer to go with it and is left
// out.
INSTANTIATE_TEST_SUITE_P(Colours, ShatterJudgeTest,
                         ::testing::Values(JudgeCase{"Same", {2, 0, 1}, true},
                                           JudgeCase{"OneDiffers", {2, 1, 1}, false},
                                           JudgeCase{"FourthPlaysNoPart", {2, 0, 1, 2}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShatterEndTest, ObjectsToPlaceAreShownWithTheirPlacesAndJudgingWaits) {
    engine::SceneObject& objects = Make("Draggables");
    std::vector<engine::SceneObject*> places;
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject& place = Make("Place");
        // Hidden like the group of objects, so that showing both can be traced to the end of the
        // laser's run.
        place.SetActive(false);
        places.push_back(&place);
        Make("Object", &objects).Add<DraggableObject>().dragPlace = &place;
    }
    objects.SetActive(false);
    pm->draggableObjects = &objects;
    pm->draggableObjectAmount = 2;
    RunLaser();
    EXPECT_TRUE(objects.activeSelf());
    for (engine::SceneObject* place : places) {
        EXPECT_TRUE(place->activeSelf());
    }
    // With objects still to be placed the level is not finished, so the end of the path must leave
    // the judgement open.
    EXPECT_EQ(CountTraced("\"event\":\"level_end\""), 0);
}

TEST_F(ShatterEndTest, EmptyGroupOfObjectsToPlaceIsJudgedAtOnce) {
    pm->draggableObjects = &Make("Draggables");
    RunLaser();
    // A group without objects leaves nothing to wait for. Success follows from SetUp, where the
    // required colours equal the default choices of 0.
    EXPECT_TRUE(Judged(true));
}

} // namespace

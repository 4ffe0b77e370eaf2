// The one-piece crushing of a one-big-sand level: the crush button, the presser's trip down
// and up for each of the three layers, the colour choice coming back between layers, and after
// the third the vessel dropping away and the painted block carried to the cutting position in
// the cutting materials.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/image/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "game/level/FlagPart.h"
#include "game/level/LevelPartsFixture.h"
#include "game/shell/CameraManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"
#include "game/slicing/Katana.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"

namespace {

using level_testing::Near;

// Drives the crush sequence on a scene built by hand and checks it against simulated time. SetUp
// builds the shell, the vessel with its layers and the cutting set; a test then lands the current
// layer, taps crush and steps frames of 0.05 s, comparing heights, flags and traced sounds with
// the expected moment. The layer in play is the one at currentSubstanceIndex, which moves on once
// the presser is back up, so the order is land, tap, wait. Past index 2 the vessel's drop and the
// block's carry follow, about a second each.
const engine::Color kRed{1, 0, 0, 1};
const engine::Color kBlue{0, 0, 1, 1};

// The UI, level and camera managers are added but disabled, so their per-frame work does not mix
// with the sequence under test; the tests reach them through direct calls and fields. The plain
// pointers below refer to objects and components of the scene and own nothing.
class CrushTest : public level_testing::LevelPartsFixture {
protected:
    void SetUp() override {
        LevelPartsFixture::SetUp();
        BuildShell();
        BuildVessel(3);
        BuildCuttingSet();
        Frames(1); // first runs: the layers hide at the end of this frame
        // Cleared so that a later true can come only from the end of a crush, which is what the
        // layer tests check.
        pm->canPickColor = false;
    }

    void BuildShell() {
        engine::SceneObject& uiObject = Make("UI");
        ui = &uiObject.Add<BriskTemplate::UIManager>();
        ui->SetEnabled(false);
        pm->um = ui;
        crushButton = &Make("CrushButton", &uiObject);
        // The sequence shows and hides the button through this layout's object, so the tests read
        // the result from the active flag of crushButton. The colour panel below is wired the same
        // way.
        ui->smashOneBigBG = &crushButton->Add<engine::RectLayout>();
        crushButton->SetActive(false);
        colourPanel = &Make("ColorsBG", &uiObject);
        ui->colorsBG = &colourPanel->Add<engine::RectLayout>();
        colourPanel->SetActive(false);

        tutorialObject = &Make("TutorialPanel", &uiObject);
        tutorialObject->Add<engine::RectLayout>();
        tutorialObject->Add<engine::CanvasGroup>();
        ui->tutorialPanel = &tutorialObject->Add<BriskTemplate::TutorialPanel>();
        engine::SceneObject& text = Make("Instruction", tutorialObject);
        text.Add<engine::RectLayout>();
        ui->tutorialPanel->instruction = &text.Add<engine::Text>();
        tutorialObject->SetActive(false);

        game = &Make("GameManager").Add<BriskTemplate::GameManager>();
        // The slicing hint depends on the level number: with level 1 the tutorial panel must come
        // on when the block sets off.
        game->level = 1;
        engine::SceneObject& levelObject = Make("LevelManager");
        levelManager = &levelObject.Add<BriskTemplate::LevelManager>();
        levelManager->SetEnabled(false); // its first run would build a level template
        // The two outside materials differ in colour so that the colour the block ends up wearing
        // tells which platform's material was taken.
        outside.SetColor(kRed);
        outsideIOS.SetColor(kBlue);
        levelManager->sandCuttingOut = &outside;
        levelManager->sandCuttingOutIOS = &outsideIOS;
        levelManager->sandCuttingIn = &cutFaces;
        levelManager->sandCuttingInIOS = &cutFacesIOS;
        rig = &Make("CameraRig").Add<BriskTemplate::CameraManager>();
        // The follow stays off so that camera movement during the carry comes from the sequence
        // itself; the camera test turns it on afterwards to see whether it agrees with the place
        // reached.
        rig->SetEnabled(false);
    }

    /// The vessel with its `layers` skinned layers, the presser above and the block inside.
    void BuildVessel(int layers) {
        engine::SceneObject& presser = Make("Presser");
        // Height 23 is the presser's rest position. The timings below start from it, and each
        // crush must bring the presser back to it.
        presser.transform().SetLocalPosition({0, 23, 6});
        Sound(presser, Clip("sounds/press"));
        pm->presser = &presser;

        engine::SceneObject& vessel = Make("Kap");
        vessel.transform().SetPosition({0, 1, 6});
        pm->kap = &vessel;
        // The group is an object of its own and not a child of the vessel, so the vessel's drop
        // moves neither the layers nor the block. That is why the block can be expected at its old
        // world position while the vessel falls.
        engine::SceneObject& layerGroup = Make("Layers");
        layerGroup.transform().SetPosition({0, 2, 6});
        for (int i = 0; i < layers; ++i) {
            engine::SceneObject& o = Make("Layer", &layerGroup);
            Skinned(o);
            Sound(o);
            FlagPart& f = o.Add<FlagPart>();
            // Each layer gets a clip name of its own, so a traced sound shows which layer was
            // crushed.
            f.CrushSound = Clip("sounds/crush-" + std::to_string(i));
            // The place in this list is the layer's index: currentSubstanceIndex counts through
            // it, so the layers must be added in crushing order.
            pm->flagParts.push_back(&f);
        }

        engine::SceneObject& blockObject = Make("OneBigBlock", &layerGroup);
        // With the group at (0, 2, 6) the block stands at (0, 2.25, 6), turned by 30 degrees. Both
        // differ from the cutting position, so the carry has to change place and rotation for its
        // checks to pass.
        blockObject.transform().SetLocalPosition({0, 0.25f, 0});
        blockObject.transform().SetLocalEulerAngles({0, 30, 0});
        blockPainted.SetMainTexture(&paintedLayers);
        block = &blockObject.Add<engine::MeshRenderer>();
        block->SetSharedMaterial(&blockPainted);
        block->material(); // the painter works on the block's own copy
        // Hidden inside the vessel until the carry, which is expected to turn the renderer on.
        block->SetEnabled(false);
        pm->oneBigSliceable = block;

        engine::SceneObject& inside = Make("InsidePaint", &layerGroup);
        insidePainted.SetMainTexture(&paintedInside);
        engine::MeshRenderer& insideRenderer = inside.Add<engine::MeshRenderer>();
        insideRenderer.SetSharedMaterial(&insidePainted);
        // The texture on this helper is the one that has to turn up on the cut faces once the
        // block is carried off.
        pm->insidePaintHelper = &insideRenderer;
    }

    void BuildCuttingSet() {
        cutObjects = &Make("CutObjects");
        // The set waits 20 units to the side and has to slide to x = 0 while the block travels.
        // Its children move along, so the block's destination is itself in motion.
        cutObjects->transform().SetPosition({20, 0, 0});
        cutObjects->SetActive(false);
        pm->cutObjects = cutObjects;
        finalObjects = &Make("FinalObjects", cutObjects);
        pm->finalObjects = finalObjects;
        cutTarget = &Make("CameraCutTarget", finalObjects);
        // Relative to the set, so the block's final world position is (0, 3, 2) once the set has
        // reached x = 0.
        cutTarget->transform().SetLocalPosition({0, 3, 2});
        cutTarget->transform().SetLocalEulerAngles({0, 180, 0});
        pm->cameraCutTarget = cutTarget;
        pm->oneBigSliceableFinalScale = {0.6f, 0.6f, 0.6f};
        finalObject = &Make("FinalObject", finalObjects);
        // Stays off during the carry; its coming on marks the block's arrival.
        finalObject->SetActive(false);
        pm->finalObject = finalObject;
        cameraTarget = &Make("RealCameraTarget");
        pm->realCameraTarget = cameraTarget;
    }

    /// The layer of the current index has landed (its colour was chosen and it fell).
    void LandCurrentLayer() {
        // Indexes the list directly, so call this only while currentSubstanceIndex is below the
        // number of layers. With the three layers of SetUp it is 3 after the last crush, one past
        // the end.
        const auto i = static_cast<size_t>(pm->currentSubstanceIndex);
        // The layers hide themselves on their first run, and the colour choice and the fall are
        // skipped here, so the layer has to be shown by hand.
        pm->flagParts[i]->object().SetActive(true);
        pm->ActivateOneBigCrushing();
    }
    /// A tap on the crush button, through the level manager it is wired to.
    void TapCrush() { levelManager->CrushOneBig(); }
    /// One whole crush of the current layer, from the landing until the presser is back up.
    void CrushCurrentLayer() {
        LandCurrentLayer();
        TapCrush();
        // Covers 1 s down, about 1.5 s of crushing and 1 s back up. With the two frames after it a
        // crush takes 3.6 s in all.
        Seconds(3.5f);
        Frames(2); // the hand-overs between tweens each wait for the next tween update
    }

    float PresserHeight() const { return pm->presser->transform().localPosition().y; }
    // Reads each layer's own active flag, whatever its parents are set to. An empty list counts as
    // hidden.
    bool LayersAllHidden() const {
        for (const engine::Ref<FlagPart>& f : pm->flagParts) {
            if (f->object().activeSelf()) {
                return false;
            }
        }
        return true;
    }

    BriskTemplate::UIManager* ui = nullptr;
    BriskTemplate::GameManager* game = nullptr;
    BriskTemplate::LevelManager* levelManager = nullptr;
    BriskTemplate::CameraManager* rig = nullptr;
    engine::SceneObject* crushButton = nullptr;
    engine::SceneObject* colourPanel = nullptr;
    engine::SceneObject* tutorialObject = nullptr;
    engine::MeshRenderer* block = nullptr;
    engine::SceneObject* cutObjects = nullptr;
    engine::SceneObject* finalObjects = nullptr;
    engine::SceneObject* cutTarget = nullptr;
    engine::SceneObject* finalObject = nullptr;
    engine::SceneObject* cameraTarget = nullptr;

    // Told apart by address alone: the material checks compare texture pointers, and the pixels
    // play no part.
    engine::Texture paintedLayers{2, 2};
    engine::Texture paintedInside{2, 2};
    engine::Material blockPainted;
    engine::Material insidePainted;
    engine::Material outside, outsideIOS, cutFaces, cutFacesIOS;
};

// ---- the crush button --------------------------------------------------------------------------

TEST_F(CrushTest, ALandingShowsTheCrushButtonAndTheTapHidesIt) {
    EXPECT_FALSE(crushButton->activeSelf());
    LandCurrentLayer();
    EXPECT_TRUE(crushButton->activeSelf());
    TapCrush();
    EXPECT_FALSE(crushButton->activeSelf());
}

// ---- one crush
// -----------------------------------------------------------------------------------

TEST_F(CrushTest, OneCrushFollowsThePresserDownTheCrushAndThePresserBackUp) {
    // The frames are 0.05 s, so the times noted in this test add up exactly: 0.05 s for the first
    // frame, then 0.9 s, then 0.05 s to reach the 1 s of the descent.
    LandCurrentLayer();
    TapCrush();
    Frames(1);
    EXPECT_EQ(CountTraced("sounds/press"), 1) << "the presser's sound plays as it sets off";

    Seconds(0.9f); // 0.95 s since the tap
    // From 23 down to 2 is 21 units in 1 s, so at 0.95 s the presser stands at 3.05 and has not
    // touched the layer yet.
    EXPECT_NEAR(PresserHeight(), 23 - 21 * 0.95f, 1e-3f) << "a linear descent";
    EXPECT_FALSE(pm->flagParts[0]->isCrushing);
    Frames(1); // 1 s: down on the layer, which starts to crush
    EXPECT_NEAR(PresserHeight(), 2, 1e-4f);
    EXPECT_TRUE(pm->flagParts[0]->isCrushing);

    Frames(2);
    EXPECT_EQ(CountTraced("sounds/crush-0"), 1);
    EXPECT_LT(PresserHeight(), 2) << "the presser sinks with the sand";
    Seconds(1.35f); // 2.45 s
    // While the layer crushes the presser sinks a further 1.7, from 2 to 0.3. At 2.45 s it is at
    // the bottom, but the crush has not been reported as complete.
    EXPECT_NEAR(PresserHeight(), 2 - 1.7f, 1e-3f);
    EXPECT_EQ(CountTraced("CompleteCrushingOneBig"), 0);
    Frames(3); // 2.6 s: the crush is over, the presser rises
    EXPECT_EQ(CountTraced("CompleteCrushingOneBig"), 1);
    EXPECT_GT(PresserHeight(), 2 - 1.7f);
    // The index moves when the presser is back at the top and not when the crush completes. Were
    // it to move earlier, the next colour could be picked with the presser still in the vessel.
    EXPECT_EQ(pm->currentSubstanceIndex, 0) << "the next layer waits for the presser";
    EXPECT_FALSE(colourPanel->activeSelf());

    Seconds(1); // 3.6 s
    EXPECT_NEAR(PresserHeight(), 23, 1e-4f);
    EXPECT_EQ(pm->currentSubstanceIndex, 1);
    EXPECT_TRUE(pm->canPickColor);
    EXPECT_TRUE(colourPanel->activeSelf());
}

// Taps once during the descent and once during the rise, at 2.6 s. A restarted descent would miss
// height 2 at the 1 s mark, and a second crush would show in the sound count, the completion count
// or the index.
TEST_F(CrushTest, ASecondTapDuringACrushChangesNothing) {
    LandCurrentLayer();
    TapCrush();
    Seconds(0.5f);
    TapCrush();
    Seconds(0.5f);
    EXPECT_NEAR(PresserHeight(), 2, 0.05f) << "the descent keeps its timing";
    Seconds(1.6f);
    TapCrush(); // while the presser rises
    Seconds(1.5f);

    EXPECT_EQ(CountTraced("sounds/press"), 1);
    EXPECT_EQ(CountTraced("CompleteCrushingOneBig"), 1);
    EXPECT_EQ(pm->currentSubstanceIndex, 1);
    EXPECT_NEAR(PresserHeight(), 23, 1e-4f);
}

// ---- the three layers
// ------------------------------------------------------------------------------

TEST_F(CrushTest, TheThreeLayersAreCrushedInOrderFromHigherPresserHeights) {
    for (int i = 0; i < 3; ++i) {
        // Puts back by hand what the end of the previous crush switched on, so that the checks at
        // the end of this round see a fresh change.
        colourPanel->SetActive(false); // the colour choice hides it
        pm->canPickColor = false;
        LandCurrentLayer();
        TapCrush();
        Seconds(1);
        // The layers are stacked 3 units apart, so the presser stops at 2, 5 and 8 for the three
        // layers, each time after the same 1 s.
        EXPECT_NEAR(PresserHeight(), 3.0f * static_cast<float>(i) + 2, 1e-4f) << "layer " << i;
        Frames(2);
        for (int j = 0; j < 3; ++j) {
            // The flag stays set once a layer has been crushed. During crush 1 layers 0 and 1
            // therefore both report true, and layer 2 still reports false.
            EXPECT_EQ(pm->flagParts[static_cast<size_t>(j)]->isCrushing, j <= i)
                << "layer " << j << " during crush " << i;
        }
        Seconds(2.5f);
        EXPECT_EQ(pm->currentSubstanceIndex, i + 1);
        // After crushes 0 and 1 another colour has to be picked. After crush 2 the colour choice
        // must stay closed, because the cutting stage follows.
        const bool moreToCome = i < 2;
        EXPECT_EQ(pm->canPickColor, moreToCome) << "after crush " << i;
        EXPECT_EQ(colourPanel->activeSelf(), moreToCome) << "after crush " << i;
    }
}

TEST_F(CrushTest, AfterTheThirdCrushTheVesselDropsAndTheBlockTravelsToTheCuttingPosition) {
    // Taken before the first crush, since both checks compare with the scene as it was built.
    const engine::Vec3 blockWorld = block->transform().position();
    const float vesselY = pm->kap->transform().position().y;
    CrushCurrentLayer();
    CrushCurrentLayer();
    CrushCurrentLayer();

    EXPECT_EQ(block->transform().parent(), nullptr) << "it leaves the vessel";
    // The block is detached with its world position kept; its place in the vessel must not jump
    // when the parent goes.
    EXPECT_TRUE(Near(block->transform().position(), blockWorld));
    EXPECT_FALSE(cutObjects->activeSelf());
    EXPECT_FALSE(LayersAllHidden());

    Seconds(0.95f); // the vessel's drop ends: the block sets off
    // The drop is 50 units, from height 1 to -49. The carry begins in the next frame, because the
    // hand-over waits for the following tween update.
    EXPECT_NEAR(pm->kap->transform().position().y, vesselY - 50, 1e-3f);
    Frames(1);
    EXPECT_TRUE(LayersAllHidden());
    EXPECT_TRUE(cutObjects->activeSelf());
    EXPECT_TRUE(block->enabled());
    // During the carry the block is a child of the moving target, which lets it travel towards a
    // goal that is sliding in from the side. Its parent changes again on arrival.
    EXPECT_EQ(block->transform().parent(), &cutTarget->transform());
    EXPECT_FALSE(finalObject->activeSelf());
    EXPECT_TRUE(tutorialObject->activeSelf()) << "level 1 shows the slicing hint";

    // A static flag of the class, and canCut is its counterpart on the instance. The two have to
    // swap together at the end of the carry.
    EXPECT_TRUE(PlayerManager::waitCutObjectMoveX) << "the knife waits while the block travels";
    EXPECT_FALSE(pm->canCut);
    Seconds(1.05f);
    EXPECT_FALSE(PlayerManager::waitCutObjectMoveX);
    EXPECT_TRUE(pm->canCut);
    EXPECT_NEAR(cutObjects->transform().position().x, 0, 1e-4f);
    EXPECT_TRUE(Near(block->transform().position(), cutTarget->transform().position()));
    // World scale is compared, so the final scale must hold whatever the new parent's scale adds
    // to it.
    EXPECT_TRUE(Near(block->transform().lossyScale(), {0.6f, 0.6f, 0.6f}));
    EXPECT_LT(glm::length(block->transform().rotation() - cutTarget->transform().rotation()),
              1e-3f);
    EXPECT_TRUE(finalObject->activeSelf());
    EXPECT_EQ(rig->FollowObj.Get(), cameraTarget);
    EXPECT_EQ(block->transform().parent(), &finalObjects->transform())
        << "from here it moves with the objects that step between cuts";
}

TEST_F(CrushTest, TheCameraSwingsRoundWithTheCarriedBlockToWhereItsFollowSettles) {
    // The rig as a one-big-sand level sets it up, and a camera target that travels with the
    // cutting set to where the block arrives.
    rig->offset = {8.54f, 5.3f, -8.34f};
    rig->transform().SetPosition({0, 4, -20.64f});
    rig->transform().SetEulerAngles({5, 0, 0});
    // Attached without keeping the world position, so the target takes its place relative to the
    // set and rides in from x = 20 to x = 0 together with the block.
    cameraTarget->transform().SetParent(&cutObjects->transform(), false);
    cameraTarget->transform().SetLocalPosition({0, 3, 2});
    CrushCurrentLayer();
    CrushCurrentLayer();
    CrushCurrentLayer();
    Seconds(0.95f);
    Frames(1); // the carry begins

    float worst = 0; // degrees between the camera's view and the block
    // Samples 61 frames, about 3 s, which covers the carry and a stretch after it. The worst angle
    // is kept, so one bad frame on the way fails the test even when the end position is right.
    for (int i = 0; i < 61; ++i) {
        Frames(1);
        const engine::Vec3 view = rig->transform().rotation() * engine::Vec3(0, 0, 1);
        const engine::Vec3 toBlock =
            glm::normalize(block->worldBounds().center() - rig->transform().position());
        // The dot product is capped at 1 because rounding can push it slightly above, where acos
        // gives no number.
        worst = std::max(worst, glm::degrees(std::acos(std::min(1.0f, glm::dot(view, toBlock)))));
    }
    // A portrait picture at 45 degrees reaches some 13 degrees to either side.
    EXPECT_LT(worst, 6.0f) << "the block stays near the middle of the picture";
    const engine::Vec3 target = cameraTarget->transform().position();
    EXPECT_TRUE(Near(target, {0, 3, 2}));
    EXPECT_TRUE(Near(rig->transform().position(), target + rig->offset, 1e-3f));
    // The camera sits at the target plus the offset, so looking along the negative offset means
    // looking straight at the target.
    EXPECT_LT(engine::AngleBetween(rig->transform().rotation(), engine::LookRotation(-rig->offset)),
              0.05f);

    // The follow, which takes over now, finds the camera where it would settle.
    ASSERT_EQ(rig->FollowObj.Get(), cameraTarget);
    const engine::Vec3 arrived = rig->transform().position();
    const engine::Quat facing = rig->transform().rotation();
    // With the follow running for a second, any difference between the end of the swing and the
    // follow's own goal would show as drift.
    rig->SetEnabled(true);
    Seconds(1);
    EXPECT_TRUE(Near(rig->transform().position(), arrived, 1e-3f));
    EXPECT_LT(engine::AngleBetween(rig->transform().rotation(), facing), 0.05f);
}

// A fourth layer stands at index 3, so a stage that ran to the end of the list would ask for
// another colour here. It must stop after three crushes and hide the fourth layer with the others.
TEST_F(CrushTest, TheStageEndsAfterThreeCrushesEvenWithMoreLayersListed) {
    engine::SceneObject& extra = Make("Layer3");
    Skinned(extra);
    pm->flagParts.push_back(&extra.Add<FlagPart>());
    Frames(1);
    CrushCurrentLayer();
    CrushCurrentLayer();
    CrushCurrentLayer();
    Seconds(1.1f);

    EXPECT_TRUE(cutObjects->activeSelf());
    EXPECT_TRUE(LayersAllHidden());
    TapCrush(); // a fourth tap finds nothing left to crush
    Seconds(1);
    EXPECT_FALSE(pm->flagParts[3]->isCrushing);
    EXPECT_NEAR(PresserHeight(), 23, 1e-4f);
}

// ---- the cutting materials ----------------------------------------------------------------------

TEST_F(CrushTest, TheBlockWearsThePlatformsCuttingMaterialsAndKeepsItsPaintedOutside) {
    struct Case {
        bool ios;
    };
    // Both cases run on one scene, so the second starts with what the first left behind. The cut
    // face materials are written to directly and keep their texture, which is why they are cleared
    // at the start of each case.
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.ios ? "iOS" : "other platforms");
        levelManager->ios = c.ios;
        cutFaces.SetMainTexture(nullptr);
        cutFacesIOS.SetMainTexture(nullptr);
        // Goes straight to the last layer, so a single crush leads on to the drop and the carry.
        pm->currentSubstanceIndex = 2;
        CrushCurrentLayer();
        // Ends shortly after the block has set off: the materials must be on it from the start of
        // the carry and not from its arrival.
        Seconds(1.05f);

        const engine::Material* worn = block->sharedMaterials()[0];
        ASSERT_NE(worn, nullptr);
        EXPECT_EQ(worn->color(), c.ios ? kBlue : kRed);
        EXPECT_EQ(worn->mainTexture(), &paintedLayers) << "the painted layers stay outside";
        EXPECT_EQ(outside.mainTexture(), nullptr) << "on the block's own copy only";
        EXPECT_EQ(outsideIOS.mainTexture(), nullptr);
        EXPECT_EQ((c.ios ? cutFacesIOS : cutFaces).mainTexture(), &paintedInside)
            << "every cut face shows the painted inside";
        EXPECT_EQ((c.ios ? cutFaces : cutFacesIOS).mainTexture(), nullptr);

        // Back to a block in the vessel for the next case.
        pm->flagParts[2]->isCrushing = false;
        // Gives the block a fresh copy of its painted material, because the first case left it
        // wearing a cutting material of its own.
        block->SetSharedMaterial(&blockPainted);
        block->material();
    }
}

// ---- missing pieces
// -------------------------------------------------------------------------------

TEST_F(CrushTest, WithoutAVesselTheBlockGoesOnAtOnce) {
    // With no vessel there is no drop to wait for, so one frame after the crush the cutting set
    // must already be showing, where the full scene needs about another second.
    pm->kap = nullptr;
    pm->currentSubstanceIndex = 2;
    CrushCurrentLayer();
    Frames(1);
    EXPECT_TRUE(cutObjects->activeSelf());
    EXPECT_TRUE(LayersAllHidden());
}

TEST_F(CrushTest, WithoutAPresserTheTapOnlyHidesTheButton) {
    pm->presser = nullptr;
    LandCurrentLayer();
    TapCrush();
    // Longer than the 3.6 s of a whole crush, so a sequence that had started in spite of the
    // missing presser would have moved the index by now.
    Seconds(4);
    EXPECT_FALSE(crushButton->activeSelf());
    EXPECT_FALSE(pm->flagParts[0]->isCrushing);
    EXPECT_EQ(pm->currentSubstanceIndex, 0);
}

} // namespace

// The mesh cut of the cutting stage and the level controller's hand-over between cuts: the
// knife's touch slices the block once, the slice bends with the knife's depth and drops at the
// marker, the block steps through its cut points, and the last cut shows the finished object
// with its accuracy and enters the trophy room.
#include <set>
#include <string>

#include "game/slicing/CutStageFixture.h"

namespace {

using slicing_testing::CutStageFixture;
using slicing_testing::Near;

/// The number of an accuracy label: decimal digits without a leading zero, then "% ACCURATE";
/// -1 for any other text.
int AccuracyNumber(const std::string& text) {
    const std::string suffix = "% ACCURATE";
    // Text no longer than the suffix is turned away first. That keeps the unsigned subtraction
    // from wrapping round and leaves at least one character, so digits[0] can be read. The -1
    // given back lies below the range of 80 to 95 that callers check, so a malformed label fails
    // there.
    if (text.size() <= suffix.size() ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return -1;
    }
    const std::string digits = text.substr(0, text.size() - suffix.size());
    if (digits[0] == '0' || digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(digits);
}

// Drives the mesh cut by hand in the order the stage expects: CutPointAt sets the knife's depth,
// CutBlock opens the cut, frames bend the slice, and ReachMarker ends the cut. The block then
// needs nearly a second to reach its next cut point, which tests of several cuts wait out before
// they cut again.
class CutManagerTest : public CutStageFixture {
protected:
    /// The knife touches the block: one cut opens.
    engine::SceneObject* CutBlock() {
        cm->Cut(*block);
        // The slice exists as soon as Cut returns, with no frame in between. It is null if the
        // touch cut nothing, so tests assert on it before using it.
        return cm->slice();
    }
    /// The knife reaches the marker; the frame after acts on it.
    void ReachMarker() {
        cm->Split = true;
        // This frame is part of the time that runs after the cut, so the waits that follow it are
        // 0.05 s ahead of the seconds they name.
        Frames(1);
    }
    /// Meshes in the scene (the parts made ahead for the cuts wait hidden and do not count).
    int MeshCount() const {
        int n = 0;
        for (engine::SceneObject* root : world->RootObjects()) {
            std::vector<engine::MeshFilter*> filters;
            // Passing false leaves inactive children out, which is what keeps the hidden parts
            // from being counted.
            root->GetAllInChildren(filters, false);
            n += static_cast<int>(filters.size());
        }
        return n;
    }
};

// ---- the touch ------------------------------------------------------------------------------

TEST_F(CutManagerTest, ATouchOfAnythingButTheBlockCutsNothing) {
    engine::SceneObject& other = Make("Obstacle");
    // The obstacle has a collider like any solid thing the knife can meet, so it is turned away
    // for not being the block and not for lacking a shape.
    other.Add<engine::BoxCollider>();
    const int meshes = MeshCount();

    cm->Cut(other);

    EXPECT_FALSE(cm->inProgress());
    EXPECT_EQ(cm->slice(), nullptr);
    EXPECT_EQ(MeshCount(), meshes);
}

TEST_F(CutManagerTest, TheFirstTouchCutsTheSliceRightOfZeroAndASecondTouchInTheSameCutDoesNot) {
    const int meshes = MeshCount();
    engine::SceneObject* slice = CutBlock();

    ASSERT_NE(slice, nullptr);
    EXPECT_TRUE(cm->inProgress());
    // Cutting adds one mesh and not two: the block keeps its own object with a smaller mesh, and
    // only the slice is new.
    EXPECT_EQ(MeshCount(), meshes + 1);
    const engine::Bounds sliceBounds = slice->Get<engine::MeshRenderer>()->worldBounds();
    EXPECT_NEAR(sliceBounds.min.x, 0, 1e-4f);
    EXPECT_NEAR(sliceBounds.max.x, 1, 1e-4f);
    EXPECT_NEAR(block->Get<engine::MeshRenderer>()->worldBounds().max.x, 0, 1e-4f);
    EXPECT_EQ(slice->layer, CutManager::kBendingLayer);
    EXPECT_EQ(slice->Get<engine::Sliceable>(), nullptr) << "a cut-off part is never cut again";
    EXPECT_NE(block->Get<engine::Sliceable>(), nullptr);

    // Touched again in the same frame and then once more a frame later, as happens while the knife
    // passes through. Both must be ignored for as long as the cut is open, or the slice would be
    // replaced while it hangs.
    cm->Cut(*block);
    Frames(1);
    cm->Cut(*block);

    EXPECT_EQ(cm->slice(), slice);
    EXPECT_EQ(MeshCount(), meshes + 1);
}

TEST_F(CutManagerTest, TheSliceHangsFromAPivotWhereTheRayFromBelowMeetsIt) {
    engine::SceneObject* slice = CutBlock();
    ASSERT_NE(slice, nullptr);

    // No frame runs between the cut and this check: the mesh cut places its pivot at once, unlike
    // the slicing cube, which waits for two frame ends.
    engine::BendDeformer* deformer = Deformer();
    ASSERT_NE(deformer, nullptr);
    EXPECT_EQ(slice->parent(), &deformer->object());
    // The ray goes up from (0.5, -10, 0) and meets the slice's bottom face.
    EXPECT_TRUE(Near(deformer->transform().position(), {0.5f, -2, 0}));
    EXPECT_NEAR(slice->Get<engine::MeshRenderer>()->worldBounds().min.x, 0, 1e-4f)
        << "hanging it keeps where it is";
    engine::BendBinding* binding = slice->Get<engine::BendBinding>();
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->deformer(), deformer);
}

TEST_F(CutManagerTest, ARayThatMeetsNothingMakesNoPivotAndTheSliceStillDropsAway) {
    pm->sliceRayPoint->transform().SetPosition({-3, -10, 0}); // under the block, not the slice
    engine::SceneObject* slice = CutBlock();
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(Deformer(), nullptr);
    engine::SceneObject* blockParent = block->parent();
    EXPECT_EQ(slice->parent(), blockParent);

    CutPointAt(1);
    // The second frame puts the open cut through its update with no deformer to bend.
    Frames(2);
    ReachMarker();
    Seconds(6);

    // With no pivot to carry it, the slice itself moves down the 40 units. Moving its parent
    // instead would take the block and everything else in the set along.
    EXPECT_NEAR(slice->transform().position().y, -40, 1e-3f);
    EXPECT_NEAR(blockParent->transform().position().y, 0, 1e-6f) << "the block's set stays";
    EXPECT_EQ(pm->cutIndex, 1);
}

TEST_F(CutManagerTest, EveryMaterialOfTheSliceCarriesTheCentreOfItsMeshBounds) {
    engine::SceneObject* slice = CutBlock();
    ASSERT_NE(slice, nullptr);

    const float cx = slice->Get<engine::MeshFilter>()->mesh().bounds().center().x;
    // The slice spans world x 0..1 and its frame sits at the block's, x = -2.
    EXPECT_NEAR(cx, 2.5f, 1e-4f);
    const std::vector<engine::Material*>& materials =
        slice->Get<engine::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(materials.size(), 2u);
    for (const engine::Material* m : materials) {
        EXPECT_FLOAT_EQ(m->GetFloat("_PointX"), cx);
    }
    EXPECT_FALSE(outside.HasProperty("_PointX")) << "the shared material stays untouched";
}

// ---- the inside of the second layer -------------------------------------------------------

struct InsideCase {
    // The new inside shows once the number of finished cuts reaches secondSandLayerIndex. The
    // second cut has one finished cut behind it, so index 1 shows it and index 4 does not yet;
    // oneBigSand rules it out whatever the index.
    const char* name;
    bool oneBigSand;
    int secondSandLayerIndex;
    bool secondLayerShown; // on the second cut
};

class CutManagerInsideTest : public CutManagerTest,
                             public ::testing::WithParamInterface<InsideCase> {};

TEST_P(CutManagerInsideTest, CutFacesTakeTheSecondLayersInsideFromItsCutOn) {
    const InsideCase& c = GetParam();
    pm->isOneBigSand = c.oneBigSand;
    pm->secondSandLayerIndex = c.secondSandLayerIndex;

    ASSERT_NE(CutBlock(), nullptr);
    const std::vector<engine::Material*>& firstCut =
        block->Get<engine::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(firstCut.size(), 2u);
    EXPECT_NE(firstCut[1]->mainTexture(), &secondLayerTexture) << "the first cut is layer one's";

    ReachMarker();
    // Gives the block time to arrive at its next cut point, so that the second cut has material on
    // both sides.
    Seconds(1);
    engine::SceneObject* slice = CutBlock();
    ASSERT_NE(slice, nullptr);

    const std::vector<engine::Material*>& blockMaterials =
        block->Get<engine::MeshRenderer>()->sharedMaterials();
    const std::vector<engine::Material*>& sliceMaterials =
        slice->Get<engine::MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(blockMaterials.size(), 2u);
    // The second slice lies between two cuts, so it has a cut face on either side and a third
    // material, with the new face's last. The block's earlier face went away with this slice,
    // which leaves it with two materials again.
    ASSERT_EQ(sliceMaterials.size(), 3u);
    EXPECT_EQ(blockMaterials[1]->mainTexture() == &secondLayerTexture, c.secondLayerShown);
    EXPECT_EQ(sliceMaterials[2]->mainTexture() == &secondLayerTexture, c.secondLayerShown);
    // Guards the checks above: if the second layer's own material lacked this texture, a face that
    // took it over could not be told from one that did not.
    EXPECT_EQ(insideSecond.mainTexture(), &secondLayerTexture);
    EXPECT_EQ(insideFirst.mainTexture(), nullptr) << "changes go to the renderers' own copies";
}

INSTANTIATE_TEST_SUITE_P(Levels, CutManagerInsideTest,
                         ::testing::Values(InsideCase{"GlassFromTheSecondCut", false, 1, true},
                                           InsideCase{"GlassDefaultIndex", false, 4, false},
                                           InsideCase{"OneBigSandNever", true, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the bend --------------------------------------------------------------------------------

TEST_F(CutManagerTest, TheFirstFrameOfACutBendsNothingButWakesTheSound) {
    engine::AudioSource& sound = *cm->mainKatanaAS;
    sound.mute = true;
    // Silent and muted at the start, so both the unmuting and the swelling must come from the
    // cut's first frame.
    sound.volume = 0;
    CutPointAt(1);
    ASSERT_NE(CutBlock(), nullptr);
    const int lightTaps = Taps("light");

    Frames(1);

    ASSERT_NE(Deformer(), nullptr);
    EXPECT_EQ(Deformer()->factor(), 0);
    EXPECT_EQ(Deformer()->bottomLimit(), 3);
    EXPECT_FLOAT_EQ(cm->pointY(), 1);
    EXPECT_FALSE(sound.mute);
    EXPECT_EQ(Katana::_Slowly, cm->_CutSlowly);
    EXPECT_EQ(Taps("light"), lightTaps + 1);
    EXPECT_GT(sound.volume, 0.0f) << "the sound swells";
    Frames(5);
    EXPECT_EQ(sound.volume, 0.0f) << "held still, it dies away within a quarter second";
}

TEST_F(CutManagerTest, TheSliceBendsMoreTheDeeperTheKnifeGoesAndStaysWhileItDoesNot) {
    CutPointAt(1.5f);
    ASSERT_NE(CutBlock(), nullptr);
    Frames(1);
    const float speed = levelManager->cutSpeedFactor;

    CutPointAt(1);
    Frames(1);
    // 0.5 units deeper in a 0.05 s frame.
    const float factor = 0.5f * kFrame * 0.33f * speed;
    EXPECT_NEAR(Deformer()->factor(), factor, 1e-6f);
    EXPECT_NEAR(Deformer()->bottomLimit(), 3 - 0.5f * kFrame * speed, 1e-6f);
    EXPECT_EQ(Katana::_Slowly, 1);

    CutPointAt(0);
    Frames(1);
    // The knife goes from 1 to 0, a whole unit after the half unit before, so this step adds two
    // more times the first factor and the sum is three.
    EXPECT_NEAR(Deformer()->factor(), factor * 3, 1e-6f) << "twice as deep, twice the step";
    const float held = Deformer()->factor();
    const float bottom = Deformer()->bottomLimit();

    Frames(3);
    // Raising the knife must not lower the recorded depth. If it did, going back down over the
    // same stretch would bend the slice a second time.
    CutPointAt(0.5f);
    Frames(3);
    EXPECT_EQ(Deformer()->factor(), held) << "held still or raised: no change";
    EXPECT_EQ(Deformer()->bottomLimit(), bottom);
    EXPECT_EQ(Katana::_Slowly, 2);
    EXPECT_FLOAT_EQ(cm->pointY(), 0) << "the lowest point so far";
}

TEST_F(CutManagerTest, TheBendStaysWithinItsLimitsAndThePivotTurnsOnlyAtFullBend) {
    // At this speed each 0.06 step lowers the bottom limit by 0.06 * 0.05 * 20 = 0.06, so it
    // reaches 0 after 50 steps, and adds 0.0198 to the factor, which reaches 1 on the 51st. The 60
    // steps end at y = -1.6, still above the block's bottom at -2.
    levelManager->cutSpeedFactor = 20; // full bend within the block's depth
    CutPointAt(2);
    ASSERT_NE(CutBlock(), nullptr);
    Frames(1);
    engine::SceneObject& pivot = Deformer()->object();

    for (int i = 0; i < 60; ++i) {
        CutPointAt(2 - 0.06f * static_cast<float>(i + 1));
        Frames(1);
        EXPECT_LE(Deformer()->factor(), 1.0f);
        EXPECT_GE(Deformer()->bottomLimit(), 0.0f);
        EXPECT_LE(Deformer()->bottomLimit(), 3.0f);
        if (Deformer()->factor() < 1) {
            EXPECT_NEAR(pivot.transform().eulerAngles().z, 0, 1e-3f);
        }
    }
    ASSERT_EQ(Deformer()->factor(), 1.0f) << "the fixture's depth should reach full bend";
    EXPECT_EQ(Deformer()->bottomLimit(), 0.0f);

    const engine::Quat before = pivot.transform().rotation();
    CutPointAt(cutPoint->transform().position().y - 0.5f);
    // The depth is measured in the slice's frame, which the pivot has already turned.
    const float d =
        cm->pointY() -
        cm->slice()->transform().InverseTransformPoint(cutPoint->transform().position()).y;
    Frames(1);
    // With a frame of 0.05 s and a speed of 20 this is 8 degrees for each unit of depth, so about
    // 4 for a half-unit step.
    const float turn = d * kFrame * 8 * levelManager->cutSpeedFactor;
    EXPECT_NEAR(engine::AngleBetween(before, pivot.transform().rotation()), turn, 1e-3f);
    const engine::Vec3 euler = pivot.transform().eulerAngles();
    // Angles are given from 0 to 360, so a small negative turn reads as a value just under 360.
    EXPECT_GT(euler.z, 180.0f) << "it turns toward negative z angles";

    CutPointAt(cutPoint->transform().position().y + 1);
    const engine::Quat held = pivot.transform().rotation();
    Frames(3);
    EXPECT_NEAR(engine::AngleBetween(held, pivot.transform().rotation()), 0, 1e-4f)
        << "no turn when not deeper";
}

TEST_F(CutManagerTest, EachFallIsTracedWithTheBendReachedAndHowFarThePivotTurned) {
    levelManager->cutSpeedFactor = 20; // full bend within the block's depth
    CutPointAt(2);
    ASSERT_NE(CutBlock(), nullptr);
    Frames(1);
    engine::SceneObject& pivot = Deformer()->object();
    // Each 0.08 step adds 0.0264 to the factor, so full bend comes on the 38th. The last two steps
    // turn the pivot by about 0.64 degrees each, just enough for the check that it turned more
    // than one degree.
    for (int i = 0; i < 40; ++i) {
        CutPointAt(2 - 0.08f * static_cast<float>(i + 1));
        Frames(1);
    }
    const float turned =
        engine::AngleBetween(engine::IdentityRotation(), pivot.transform().rotation());
    ASSERT_GT(turned, 1.0f) << "the fixture's depth should turn the pivot";
    // The knife stays where it is during this frame, so ending the cut adds no turn and the traced
    // angle can be compared with the one just measured.
    ReachMarker();

    // The next cut hardly goes in before it ends.
    Seconds(1.5f);
    CutPointAt(2);
    ASSERT_NE(CutBlock(), nullptr);
    Frames(1);
    // One step of 0.1 gives a factor of 0.1 * 0.05 * 0.33 * 20 = 0.033, far from full bend. The
    // second trace must therefore show this small value and no turn, with nothing left over from
    // the first cut.
    CutPointAt(1.9f);
    Frames(1);
    ReachMarker();

    const std::vector<std::string> falls = Traced("slice_fell");
    ASSERT_EQ(falls.size(), 2u);
    EXPECT_NE(falls[0].find("\"kind\":\"mesh\""), std::string::npos) << falls[0];
    EXPECT_EQ(Field(falls[0], "cut"), 0);
    EXPECT_EQ(Field(falls[0], "factor"), 1);
    EXPECT_EQ(Field(falls[0], "bottom_limit"), 0);
    EXPECT_NEAR(Field(falls[0], "turn_degrees"), turned, 1e-2);
    EXPECT_EQ(Field(falls[1], "cut"), 1);
    EXPECT_NEAR(Field(falls[1], "factor"), 0.1 * kFrame * 0.33 * 20, 1e-5) << falls[1];
    EXPECT_EQ(Field(falls[1], "turn_degrees"), 0) << "each cut counts its own turn";
}

TEST_F(CutManagerTest, ADropOfMoreThanAHundredUnitsInOneFrameBendsNothing) {
    CutPointAt(2);
    ASSERT_NE(CutBlock(), nullptr);
    Frames(1);
    CutPointAt(-200);
    Frames(1);
    EXPECT_EQ(Deformer()->factor(), 0);
    // The drop is left out of the bend but still recorded as the depth, so the next frame is
    // measured from -200 and not from 2.
    EXPECT_FLOAT_EQ(cm->pointY(), -200);
}

// ---- the end of a cut ------------------------------------------------------------------------

TEST_F(CutManagerTest, TheMarkerDropsTheSliceAndMovesTheBlockToTheNextCutPoint) {
    CutPointAt(2);
    engine::SceneObject* slice = CutBlock();
    ASSERT_NE(slice, nullptr);
    Frames(1);
    CutPointAt(1);
    Frames(1);
    // Kept from before the marker, because Deformer() is null afterwards while the pivot's object
    // lives on and falls.
    engine::SceneObject& pivot = Deformer()->object();
    const float pivotY = pivot.transform().position().y;
    const int mediumTaps = Taps("medium");

    ReachMarker();

    EXPECT_FALSE(cm->inProgress());
    EXPECT_FALSE(cm->Split);
    EXPECT_EQ(slice->tag, "Untagged");
    EXPECT_TRUE(slice->Get<engine::Collider>()->isTrigger);
    EXPECT_EQ(slice->layer, 0);
    EXPECT_EQ(Deformer(), nullptr);
    EXPECT_EQ(Katana::_Slowly, 1);
    EXPECT_EQ(pm->cutIndex, 1);
    EXPECT_TRUE(PlayerManager::waitCutObjectMoveX);
    EXPECT_TRUE(pm->katanaAS->mute);
    EXPECT_EQ(Taps("medium"), mediumTaps + 1);
    EXPECT_NEAR(pm->lastCutPoint->transform().position().y, 0.5f, 1e-5f) << "child 1's height";
    EXPECT_NEAR(pm->lastCutPoint->transform().position().x, 4, 1e-5f);

    Seconds(0.45f); // the frame of the cut's end counts
    // The marker's own frame and these 0.45 s make exactly half a second, the last moment at which
    // the set has not yet moved. It then goes one unit, from -2 to -1, within the next half
    // second.
    EXPECT_NEAR(pm->finalObjects->transform().position().x, -2, 1e-5f) << "waits half a second";
    EXPECT_TRUE(PlayerManager::waitCutObjectMoveX);
    Seconds(0.5f);
    EXPECT_NEAR(pm->finalObjects->transform().position().x, -1, 1e-5f);
    EXPECT_FALSE(PlayerManager::waitCutObjectMoveX) << "the knife is free again";
    EXPECT_TRUE(pm->canCut);

    // Brings the time since the marker to six seconds: 0.05 + 0.45 + 0.5 + 5. By then the pivot
    // has come to rest 40 units down.
    Seconds(5);
    EXPECT_NEAR(pivot.transform().position().y, pivotY - 40, 1e-3f);
    EXPECT_EQ(slice->parent(), &pivot) << "the slice goes with its pivot and stays in the scene";
}

TEST_F(CutManagerTest, SplitIsLookedAtOnlyWhileACutIsOpenAndThenEndsTheNextCutAtOnce) {
    cm->Split = true;
    Frames(3);
    // The flag is neither acted on nor cleared while no cut is open, so it carries over and ends
    // the next cut on its first frame, before the knife has gone any deeper.
    EXPECT_TRUE(cm->Split);
    EXPECT_EQ(pm->cutIndex, 0);

    ASSERT_NE(CutBlock(), nullptr);
    Frames(1);
    EXPECT_FALSE(cm->inProgress());
    EXPECT_EQ(pm->cutIndex, 1);
}

TEST_F(CutManagerTest, TheKnifeSoundFadesOutWhenTheCutEnds) {
    CutPointAt(2);
    ASSERT_NE(CutBlock(), nullptr);
    // Ten frames, all but the first deeper than the one before, let the volume build up. Ending
    // the cut from silence would prove nothing about the fade.
    for (int i = 0; i < 10; ++i) {
        CutPointAt(2 - 0.1f * static_cast<float>(i));
        Frames(1);
    }
    EXPECT_GT(cm->mainKatanaAS->volume, 0.5f);
    ReachMarker();
    Seconds(0.25f);
    EXPECT_NEAR(cm->mainKatanaAS->volume, 0, 1e-5f);
}

// ---- the whole stage ---------------------------------------------------------------------------

TEST_F(CutManagerTest, TheStageMakesOneCutPerCutPointThenShowsTheFinishedObject) {
    for (int cut = 0; cut < 3; ++cut) {
        SCOPED_TRACE(cut);
        ASSERT_NE(CutBlock(), nullptr);
        CutPointAt(1);
        Frames(2);
        ReachMarker();
        EXPECT_EQ(pm->cutIndex, cut + 1);
        // Between cuts this lets the block reach its next cut point; after the third it lets the
        // finished object complete its flight, which the accuracy display waits for.
        Seconds(1);
    }
    EXPECT_EQ(pm->finalObject->parent(), &rig->object());
    EXPECT_EQ(rig->FollowObj, nullptr);
    EXPECT_TRUE(PlayerManager::waitCutObjectMoveX) << "frozen for good";
    EXPECT_TRUE(Near(pm->finalObject->transform().localPosition(), pm->lastObjectPos));
    EXPECT_NEAR(engine::AngleBetween(pm->finalObject->transform().localRotation(),
                                     engine::EulerToQuat(pm->lastObjectEuler)),
                0, 1e-2f);
    EXPECT_NEAR(pm->cutObjects->transform().position().x, -20, 1e-4f);
    // The set starts at -2 and moves one unit after each of the first two cuts, which brings it to
    // 0. A third move after the last cut would show here as 1.
    EXPECT_NEAR(pm->finalObjects->transform().localPosition().x, 0, 1e-4f)
        << "moved only between cuts";

    engine::Text& accuracy = *ui->accuracyText;
    EXPECT_TRUE(accuracy.object().activeSelf());
    const int accuracyShown = AccuracyNumber(accuracy.text());
    EXPECT_GE(accuracyShown, 80) << accuracy.text();
    EXPECT_LE(accuracyShown, 95) << accuracy.text();
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_FALSE(tutorial->object().activeSelf());
}

TEST_F(CutManagerTest, TheAccuracyTextPopsUpFromNothing) {
    // Stands for two finished cuts, so RearrangeKatana counts the third and runs the end of the
    // stage without any mesh being cut.
    pm->cutIndex = 2;
    pm->RearrangeKatana();
    Seconds(1);
    engine::Transform& label = ui->accuracyText->transform();
    EXPECT_TRUE(label.object().activeSelf());
    // After one second the label has just been switched on and its scale is still near zero; a
    // second later it has grown to full size.
    EXPECT_LT(label.localScale().x, 0.2f);
    Seconds(1);
    EXPECT_TRUE(Near(label.localScale(), {1, 1, 1}));
}

TEST_F(CutManagerTest, TheAccuracyIsAlwaysFromEightyToNinetyFive) {
    std::set<int> seen;
    // The range holds 16 values, both ends included. If each is equally likely, the chance that
    // 200 runs miss one of them is about 1 in 25,000.
    for (int run = 0; run < 200; ++run) {
        pm->cutIndex = 2;
        pm->RearrangeKatana();
        Seconds(1);
        const std::string& text = ui->accuracyText->text();
        const int n = AccuracyNumber(text);
        ASSERT_GE(n, 80);
        ASSERT_LE(n, 95);
        seen.insert(n);
        // A run lasts one second but enters the trophy room after three and a half, so the pending
        // call and the running tweens must go before the next run starts, or they would act during
        // it.
        engine::KillAllTweens();
        world->CancelCallLater(*pm, "EnterTrophyRoom");
    }
    EXPECT_EQ(seen.size(), 16u) << "every value turns up";
}

TEST_F(CutManagerTest, TheTrophyRoomIsEnteredThreeAndAHalfSecondsAfterTheLastCut) {
    pm->cutIndex = 2;
    pm->RearrangeKatana();
    // Stops one 0.05 s frame short of 3.5 s, so the single frame that follows pins the entry to
    // the exact frame.
    Seconds(3.45f);
    EXPECT_TRUE(scenes.requested.empty());
    Frames(1);
    ASSERT_EQ(scenes.requested.size(), 1u);
    EXPECT_EQ(scenes.requested[0], 1);
}

TEST_F(CutManagerTest, TheTrophyRoomDoesNotWaitForTheAccuracyDisplay) {
    // The accuracy label appears when the finished object's flight ends. Without the object it
    // never shows, and the room must still be entered on time.
    pm->finalObject.Reset(); // no flight, so no accuracy display
    pm->cutIndex = 2;
    pm->RearrangeKatana();
    Seconds(3.5f);
    EXPECT_EQ(scenes.requested, std::vector<int>{1});
    EXPECT_FALSE(ui->accuracyText->object().activeSelf());
}

TEST_F(CutManagerTest, ACutCountedPastTheLastCutPointMovesNothingAndEntersNoSecondTime) {
    // With three cut points the last valid count is 3, so this call raises it to 4. The count
    // still goes up, but there is no next point to move the marker to, and four seconds are long
    // enough for a second entry to have shown itself.
    pm->cutIndex = 3;
    const engine::Vec3 marker = pm->lastCutPoint->transform().position();
    pm->RearrangeKatana();
    Seconds(4);
    EXPECT_EQ(pm->cutIndex, 4);
    EXPECT_TRUE(Near(pm->lastCutPoint->transform().position(), marker));
    EXPECT_TRUE(scenes.requested.empty());
}

// ---- the tutorial
// --------------------------------------------------------------------------------

TEST_F(CutManagerTest, LevelOneShowsTheSwerveHintWithAHandThatSweepsFourTimesThenGoes) {
    game->level = 1;
    handRect->SetAnchoredPosition({0, 0});
    pm->ShowTutorial();

    EXPECT_TRUE(tutorial->object().activeSelf());
    EXPECT_EQ(tutorial->instruction->text(), "SWERVE TO SLICE");
    Seconds(1.5f);
    const float halfway = handRect->anchoredPosition().y;
    // An out-quad tween has covered three quarters of its way at half time, so a sweep from 0 to
    // -400 stands near -300 here, where a steady one would be at -200.
    EXPECT_LT(halfway, -200.0f) << "out-quad: past half way at half time";
    EXPECT_GT(halfway, -400.0f);
    // 3.05 s in all, just after the three-second sweep has started over, so the hand is back near
    // the top.
    Seconds(1.55f);
    EXPECT_GT(handRect->anchoredPosition().y, halfway) << "the second sweep starts from the top";
    // Four sweeps of three seconds make 12. This wait ends at 11.95 s with the hand still showing,
    // and the next ends at 12.05 s with it gone.
    Seconds(8.9f);
    EXPECT_TRUE(tutorial->hand->object().activeSelf());
    Seconds(0.1f);
    EXPECT_FALSE(tutorial->hand->object().activeSelf());
    EXPECT_TRUE(tutorial->object().activeSelf()) << "the panel stays";
}

TEST_F(CutManagerTest, LevelTwoAndAboveShowNoSwerveHint) {
    // One fixture serves all three levels, so a hint shown by mistake for one of them would also
    // fail the later ones; the level printed first is the one to look at.
    for (int level : {2, 3, 7}) {
        game->level = level;
        pm->ShowTutorial();
        Frames(1);
        EXPECT_FALSE(tutorial->object().activeSelf()) << level;
        EXPECT_NE(tutorial->instruction->text(), "SWERVE TO SLICE");
    }
}

// ---- the knife between cuts -------------------------------------------------------------------

TEST_F(CutManagerTest, TheEndOfACutRewindsTheKnifeAndReadiesItsCube) {
    engine::SceneObject& cubeObject = Make("Cube");
    CubeSlicer& cube = cubeObject.Add<CubeSlicer>();
    // Linked by hand because no frame runs in this test, so the cube's own set-up, which would
    // tell the knife about it and ready it, has no part in the result.
    katana->cubeSlicer = &cube;
    // The cube and the knife both start in the opposite of the state expected, so the checks can
    // pass only if RearrangeKatana changed them.
    cube.canBeSliced = false;
    katana->currentPos = katana->downPos;

    pm->RearrangeKatana();

    EXPECT_TRUE(cube.canBeSliced);
    EXPECT_EQ(katana->currentPos, katana->mainPos);
    EXPECT_EQ(CountTraced(kCutSoundPath), 1) << "the cut sound";
}

} // namespace

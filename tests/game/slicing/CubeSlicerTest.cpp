// The slicing cube: a cut divides it by scaling into the cube and a new sliced part, the part
// hangs from a pivot two frame ends later, bends with the knife's depth and drops away when the
// cut is completed.
#include "game/slicing/CutStageFixture.h"

namespace {

using slicing_testing::CutStageFixture;
using slicing_testing::Near;

// Every test starts from the same cube: a box mesh 12 units long, scaled by 0.5 to span world x -3
// to 3, with its set-up frame already run. Slice divides the cube within the call, but the pivot
// and its deformer need two more frames, so tests of the bend go through CutAndHang first.
class CubeSlicerTest : public CutStageFixture {
protected:
    void SetUp() override {
        CutStageFixture::SetUp();
        holder = &Make("CubeHolder");
        holder->transform().SetPosition({0, 0, 5});
        cubeObject = &Make("Cube", holder);
        cubeObject->tag = "CubeSlicer";
        cubeObject->Add<engine::MeshFilter>().SetMesh(
            engine::MakeBox({{12, 1, 1}, {1, 1, 1}, true}));
        cubeObject->Add<engine::MeshRenderer>().SetSharedMaterial(&outside);
        cubeObject->Add<engine::BoxCollider>().size = {12, 1, 1};
        PlaceCube(0, 0.5f);
        cube = &cubeObject->Add<CubeSlicer>();
        // A slow-down unlike the 1 and 2 that other tests read from Katana::_Slowly, so finding
        // 0.75 there shows that it came from this cube.
        cube->_OnePieceCutSlowly = 0.75f;
        // The ray that finds the pivot starts below x = 2, the middle of the part that a cut at x
        // = 1 leaves (1 to 3). A cut further right than 2 would leave the part out of its way.
        pm->sliceRayPoint->transform().SetPosition({2, -10, 5});
        Frames(1); // the cube's set-up
    }

    /// The cube centred at world x `p` with x scale `s` (half a unit high and deep).
    void PlaceCube(float p, float s) {
        cubeObject->transform().SetPosition({p, 0, 5});
        cubeObject->transform().SetLocalScale({s, 0.5f, 0.5f});
    }
    engine::Bounds BoundsOf(engine::SceneObject& o) const {
        return o.Get<engine::MeshRenderer>()->worldBounds();
    }

    /// Cuts at x = 1 (the cube spans -3..3) and waits for the pivot.
    engine::SceneObject* CutAndHang() {
        // The pivot is placed at the second frame end, so Deformer() is null until both frames
        // have run. The result is null if nothing was cut, which callers assert on.
        cube->Slice({1, 4, 5});
        Frames(2);
        return cube->slicedPart.GetLive();
    }
    /// The knife's cut point at a height in the sliced part's own frame.
    void CutPointAtLocal(float y) {
        // Needs an open cut, since slicedPart is dereferenced. The part is scaled by 0.5 in y, so
        // a local step of 0.1 is 0.05 in the world. The point is worked out afresh on each call
        // because a turning pivot carries the part's frame with it, and a fixed world step would
        // then no longer be a fixed depth step.
        engine::Transform& part = cube->slicedPart->transform();
        cutPoint->transform().SetPosition(part.TransformPoint({0, y, 0}));
    }

    engine::SceneObject* holder = nullptr;
    engine::SceneObject* cubeObject = nullptr;
    CubeSlicer* cube = nullptr;
};

TEST_F(CubeSlicerTest, SetUpReadiesTheCubeAndTellsTheKnifeAndTheLevelManager) {
    EXPECT_TRUE(cube->canBeSliced);
    // The largest finite float stands for "no depth read yet". The first real reading lies far
    // more than a hundred units below it, a drop of the size that bends nothing.
    EXPECT_EQ(cube->pointY(), 3.4028235e38f);
    EXPECT_EQ(katana->cubeSlicer.Get(), cube);
    EXPECT_EQ(levelManager->cutSpeedFactor, 25);
    EXPECT_EQ(cube->rend.Get(), cubeObject->Get<engine::MeshRenderer>());
}

// ---- division by scaling ------------------------------------------------------------------

struct DivisionCase {
    const char* name;
    float p, s; // the cube's centre x and x scale
    float w;    // how far into the cube from its left end the knife is
};

class CubeDivisionTest : public CubeSlicerTest,
                         public ::testing::WithParamInterface<DivisionCase> {};

TEST_P(CubeDivisionTest, TheCubeKeepsTheLeftPartAndTheSlicedPartFillsTheRest) {
    const DivisionCase& c = GetParam();
    // The cube moves after its set-up frame and no frame follows, so Slice must work from where
    // the cube is at the call and not from values kept since set-up.
    PlaceCube(c.p, c.s);
    // The mesh is 12 long, so the cube reaches 6 * s to each side of its centre. For
    // NearTheLeftEnd (p 2, s 1, w 0.25) that gives left -4, right 8 and a knife at -3.75, so the
    // cube keeps 0.25 and the part gets 11.75.
    const float left = c.p - 6 * c.s, right = c.p + 6 * c.s;
    const float k = left + c.w;

    cube->Slice({k, 7, -3}); // only x counts

    engine::SceneObject* part = cube->slicedPart.GetLive();
    ASSERT_NE(part, nullptr);
    const engine::Bounds cubeBounds = BoundsOf(*cubeObject), partBounds = BoundsOf(*part);
    EXPECT_NEAR(cubeBounds.min.x, left, 1e-4f);
    EXPECT_NEAR(cubeBounds.max.x, k, 1e-4f);
    EXPECT_NEAR(partBounds.min.x, k, 1e-4f);
    EXPECT_NEAR(partBounds.max.x, right, 1e-4f);
    EXPECT_NEAR(cubeBounds.size().x, c.w, 1e-4f);
    EXPECT_NEAR(partBounds.size().x, 12 * c.s - c.w, 1e-4f);
    EXPECT_NEAR(cubeBounds.size().x + partBounds.size().x, 12 * c.s, 1e-4f);
    EXPECT_TRUE(Near(part->transform().position(), {(k + right) / 2, 0, 5}));
    // Dividing a length by the mesh's 12 gives the x scale that shows it. In the Middle case the
    // part runs from 0 to 3, so its scale is 3 / 12 = 0.25; y and z keep the cube's 0.5.
    EXPECT_TRUE(Near(part->transform().localScale(), {(right - k) / 12, 0.5f, 0.5f}));
    EXPECT_TRUE(Near(partBounds.min, {k, cubeBounds.min.y, cubeBounds.min.z}));
    EXPECT_EQ(cubeObject->parent(), holder) << "back under its parent";
    EXPECT_EQ(part->layer, CutManager::kBendingLayer);
    EXPECT_FALSE(cube->canBeSliced);
}

INSTANTIATE_TEST_SUITE_P(Cuts, CubeDivisionTest,
                         ::testing::Values(DivisionCase{"Middle", 0, 0.5f, 3},
                                           DivisionCase{"NearTheLeftEnd", 2, 1, 0.25f},
                                           DivisionCase{"NearTheRightEnd", -1, 0.25f, 2.9f},
                                           DivisionCase{"WideCube", 10, 2, 7.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CubeSlicerTest, TheSlicedPartShowsTheCubesOwnMaterial) {
    cube->Slice({1, 0, 0});
    engine::MeshRenderer* cubeRenderer = cubeObject->Get<engine::MeshRenderer>();
    engine::Material* shown = cube->slicedPart->Get<engine::MeshRenderer>()->sharedMaterial();
    EXPECT_EQ(shown, cubeRenderer->sharedMaterial());
    EXPECT_NE(shown, &outside);
    // The part shows the very instance that the cube's renderer owns, not a second copy, so a
    // change to that material shows on both pieces.
    EXPECT_TRUE(cubeRenderer->OwnsCopy(shown));
}

TEST_F(CubeSlicerTest, ASecondContactBeforeTheNextCutIsReadiedChangesNothing) {
    cube->Slice({1, 0, 0});
    engine::SceneObject* part = cube->slicedPart.GetLive();
    const engine::Vec3 scale = cubeObject->transform().localScale();
    const engine::Vec3 position = cubeObject->transform().position();
    const size_t objects = world->objectCount();

    // x = -1 still lies inside what is left of the cube (-3 to 1), so the span check would let
    // this cut through; canBeSliced, cleared by the first cut, is what refuses it.
    cube->Slice({-1, 0, 0});

    EXPECT_EQ(cube->slicedPart.Get(), part);
    EXPECT_TRUE(Near(cubeObject->transform().localScale(), scale));
    EXPECT_TRUE(Near(cubeObject->transform().position(), position));
    EXPECT_EQ(world->objectCount(), objects);
}

TEST_F(CubeSlicerTest, AKnifeOutsideTheCubesSpanCutsNothing) {
    // The first two values are the exact ends of the cube: they count as outside, since a cut
    // there would leave a piece of no length. The flag must stay true after each refusal, or the
    // later values would be turned away for the wrong reason.
    for (float k : {-3.0f, 3.0f, 5.0f, -8.0f}) {
        cube->Slice({k, 0, 0});
        EXPECT_EQ(cube->slicedPart, nullptr) << k;
        EXPECT_TRUE(cube->canBeSliced) << k;
    }
    EXPECT_TRUE(Near(cubeObject->transform().localScale(), {0.5f, 0.5f, 0.5f}));
}

// ---- the pivot ------------------------------------------------------------------------------

TEST_F(CubeSlicerTest, TheKnifeIsFrozenForTwoFrameEndsThenThePartHangsFromItsPivot) {
    cube->Slice({1, 0, 0});
    engine::SceneObject* part = cube->slicedPart.GetLive();
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(PlayerManager::waitCutObjectMoveX);
    Frames(1);
    // One frame end is not enough: the knife is still frozen and no deformer exists until the
    // second.
    EXPECT_TRUE(PlayerManager::waitCutObjectMoveX);
    EXPECT_EQ(Deformer(), nullptr);

    Frames(1);

    EXPECT_FALSE(PlayerManager::waitCutObjectMoveX);
    engine::BendDeformer* deformer = Deformer();
    ASSERT_NE(deformer, nullptr);
    EXPECT_EQ(part->parent(), &deformer->object());
    // The ray goes up from (2, -10, 5) to the part's bottom face, half a scaled unit down.
    EXPECT_TRUE(Near(deformer->transform().position(), {2, -0.25f, 5}));
    EXPECT_TRUE(Near(part->transform().position(), {2, 0, 5})) << "hanging it keeps where it is";
    ASSERT_NE(part->Get<engine::BendBinding>(), nullptr);
    EXPECT_EQ(part->Get<engine::BendBinding>()->deformer(), deformer);
}

TEST_F(CubeSlicerTest, ACutCompletedBeforeItsPivotIsPlacedHangsNothingAndLeavesTheKnifeFrozen) {
    cube->Slice({1, 0, 0});
    engine::SceneObject* part = cube->slicedPart.GetLive();
    // Completing here clears slicedPart while the pivot step is still waiting for its frame ends,
    // so that step has to notice that its cut is over. If it went on, it would hang a part that
    // was already dropped and unfreeze the knife while the block is moving.
    cube->CompleteSlicing();
    Frames(3);
    EXPECT_EQ(Deformer(), nullptr);
    EXPECT_EQ(part->parent(), nullptr);
    EXPECT_TRUE(PlayerManager::waitCutObjectMoveX)
        << "the block is being moved to its next cut point";
}

// ---- the bend --------------------------------------------------------------------------------

TEST_F(CubeSlicerTest, TheFirstFrameOfACutBendsNothingButSlowsTheKnifeAndWakesTheSound) {
    // Muted beforehand so that the later check proves the cut's first frame turned the sound on.
    pm->katanaAS->mute = true;
    ASSERT_NE(CutAndHang(), nullptr);
    const int lightTaps = Taps("light");
    CutPointAtLocal(0.5f);
    Frames(1);

    EXPECT_EQ(Deformer()->factor(), 0);
    EXPECT_EQ(Deformer()->bottomLimit(), 3);
    EXPECT_NEAR(cube->pointY(), 0.5f, 1e-5f);
    EXPECT_FALSE(pm->katanaAS->mute);
    EXPECT_EQ(Katana::_Slowly, 0.75f);
    EXPECT_EQ(Taps("light"), lightTaps + 1);
    Frames(1);
    EXPECT_GT(pm->katanaAS->volume, 0);
}

TEST_F(CubeSlicerTest, TheBendFollowsTheDepthWithinItsLimitsAndTurnsThePivotOnlyAtFullBend) {
    ASSERT_NE(CutAndHang(), nullptr);
    CutPointAtLocal(0.5f);
    Frames(1);

    CutPointAtLocal(0.4f);
    Frames(1);
    // Depth gained times frame time times the speed factor: 0.1 * 0.05 * 25 = 0.125. The bend
    // grows by a third of that, about 0.041, and the bottom limit falls by all of it, from 3 to
    // 2.875.
    const float step = 0.1f * kFrame * 25;
    EXPECT_NEAR(Deformer()->factor(), step * 0.33f, 1e-5f);
    EXPECT_NEAR(Deformer()->bottomLimit(), 3 - step, 1e-5f);

    engine::SceneObject& pivot = Deformer()->object();
    float y = 0.4f;
    // Forty more steps are enough for both limits. The bottom limit loses 0.125 a step and reaches
    // 0.5 after 20 steps in all, while the factor gains 0.04125 and is capped at 1 on the 25th.
    for (int i = 0; i < 40; ++i) {
        y -= 0.1f;
        CutPointAtLocal(y);
        Frames(1);
        EXPECT_LE(Deformer()->factor(), 1.0f);
        EXPECT_GE(Deformer()->bottomLimit(), 0.5f);
        EXPECT_LE(Deformer()->bottomLimit(), 3.5f);
        if (Deformer()->factor() < 1) {
            EXPECT_NEAR(pivot.transform().eulerAngles().z, 0, 1e-3f);
        }
    }
    ASSERT_EQ(Deformer()->factor(), 1.0f);
    EXPECT_EQ(Deformer()->bottomLimit(), 0.5f);

    const engine::Quat before = pivot.transform().rotation();
    CutPointAtLocal(y - 0.1f);
    Frames(1);
    // At full bend further depth turns the pivot instead: 0.1 * 0.05 * 15 * 25 = 1.875 degrees for
    // this step.
    EXPECT_NEAR(engine::AngleBetween(before, pivot.transform().rotation()), 0.1f * kFrame * 15 * 25,
                1e-2f);

    const engine::Quat held = pivot.transform().rotation();
    CutPointAtLocal(y + 1);
    Frames(2);
    EXPECT_NEAR(engine::AngleBetween(held, pivot.transform().rotation()), 0, 1e-4f)
        << "no turn when not deeper";
}

TEST_F(CubeSlicerTest,
       WhileTheKnifeHoldsStillTheSoundFadesWithinAQuarterSecondAndTheKnifeSpeedsUp) {
    ASSERT_NE(CutAndHang(), nullptr);
    for (int i = 0; i < 10; ++i) {
        CutPointAtLocal(0.5f - 0.05f * static_cast<float>(i));
        Frames(1);
    }
    EXPECT_GT(pm->katanaAS->volume, 0.5f);
    const float factor = Deformer()->factor();

    // A quarter second is five frames in which the cut point does not move. Each of them counts as
    // holding still, so the volume runs down to 0 while the bend keeps its value.
    Seconds(0.25f);

    EXPECT_NEAR(pm->katanaAS->volume, 0, 1e-5f);
    EXPECT_EQ(Katana::_Slowly, 2);
    EXPECT_EQ(Deformer()->factor(), factor);
}

TEST_F(CubeSlicerTest, ADropOfMoreThanAHundredUnitsInOneFrameBendsNothing) {
    ASSERT_NE(CutAndHang(), nullptr);
    // This frame gives the cut a real depth to compare with. Without it the next reading would be
    // the cut's first, which bends nothing at any depth.
    CutPointAtLocal(0.5f);
    Frames(1);
    CutPointAtLocal(-150);
    Frames(1);
    EXPECT_EQ(Deformer()->factor(), 0);
}

// ---- falling away ------------------------------------------------------------------------------

TEST_F(CubeSlicerTest, CompletingTheCutDropsThePartAndReadiesTheNextCut) {
    engine::SceneObject* part = CutAndHang();
    ASSERT_NE(part, nullptr);
    CutPointAtLocal(0.5f);
    Frames(1);
    CutPointAtLocal(0.2f);
    Frames(1);
    // Taken while the deformer still exists: completing the cut removes it, but its object stays
    // in the scene and carries the part down.
    engine::SceneObject& pivot = Deformer()->object();
    const float pivotY = pivot.transform().position().y;

    cube->CompleteSlicing();

    EXPECT_EQ(cube->slicedPart, nullptr);
    EXPECT_EQ(cube->pointY(), 3.4028235e38f);
    EXPECT_EQ(part->tag, "Untagged");
    EXPECT_TRUE(part->Get<engine::Collider>()->isTrigger);
    EXPECT_EQ(part->layer, 0);
    EXPECT_EQ(Deformer(), nullptr);
    EXPECT_EQ(Katana::_Slowly, 1);
    EXPECT_EQ(pm->cutIndex, 1);
    EXPECT_TRUE(cube->canBeSliced) << "the level controller readies the knife's cube";
    EXPECT_TRUE(PlayerManager::waitCutObjectMoveX);

    Seconds(2);
    EXPECT_GT(engine::AngleBetween(pivot.transform().rotation(), engine::IdentityRotation()), 10.0f)
        << "it spins as it drops";
    Seconds(4);
    EXPECT_NEAR(pivot.transform().position().y, pivotY - 40, 1e-3f);
    EXPECT_EQ(part->parent(), &pivot);
    Seconds(0.25f);
    EXPECT_NEAR(pm->katanaAS->volume, 0, 1e-5f);
}

TEST_F(CubeSlicerTest, TheFallIsTracedWithTheBendReachedAndHowFarThePivotTurned) {
    ASSERT_NE(CutAndHang(), nullptr);
    engine::SceneObject& pivot = Deformer()->object();
    // The first pass only sets the depth. Of the 29 deeper steps, 25 bring the factor to 1, and
    // the last four turn the pivot by 1.875 degrees each.
    for (int i = 0; i < 30; ++i) {
        CutPointAtLocal(0.5f - 0.1f * static_cast<float>(i));
        Frames(1);
    }
    // Measured before the cut is completed, because the fall spins the pivot and would add to the
    // angle.
    const float turned =
        engine::AngleBetween(engine::IdentityRotation(), pivot.transform().rotation());
    ASSERT_GT(turned, 1.0f);

    cube->CompleteSlicing();

    const std::vector<std::string> falls = Traced("slice_fell");
    ASSERT_EQ(falls.size(), 1u);
    EXPECT_NE(falls[0].find("\"kind\":\"cube\""), std::string::npos) << falls[0];
    EXPECT_EQ(Field(falls[0], "cut"), 0);
    EXPECT_EQ(Field(falls[0], "factor"), 1);
    EXPECT_EQ(Field(falls[0], "bottom_limit"), 0.5);
    EXPECT_NEAR(Field(falls[0], "turn_degrees"), turned, 1e-2);
}

TEST_F(CubeSlicerTest, CompletingWithNoCutInProgressChangesNothing) {
    const int taps = Taps("medium");
    cube->CompleteSlicing();
    Frames(1);
    EXPECT_EQ(pm->cutIndex, 0);
    EXPECT_EQ(Taps("medium"), taps);
    EXPECT_EQ(cube->pointY(), 3.4028235e38f);
    EXPECT_FALSE(PlayerManager::waitCutObjectMoveX);
}

TEST_F(CubeSlicerTest, TheNextCutStartsAfreshFromTheNewRightEnd) {
    ASSERT_NE(CutAndHang(), nullptr);
    cube->CompleteSlicing();
    Seconds(1);
    ASSERT_TRUE(cube->canBeSliced);
    // The cube now spans -3..1: the next cut divides what is left.
    const engine::Bounds before = BoundsOf(*cubeObject);
    // The cube is 4 long here, so a knife one unit from its left end leaves it 1 and gives the
    // part the other 3. The part's right end must be the one the first cut made, not the original
    // end at 3.
    cube->Slice({before.min.x + 1, 0, 0});
    engine::SceneObject* part = cube->slicedPart.GetLive();
    ASSERT_NE(part, nullptr);
    EXPECT_NEAR(BoundsOf(*cubeObject).size().x, 1, 1e-4f);
    EXPECT_NEAR(BoundsOf(*part).max.x, before.max.x, 1e-4f);
}

} // namespace

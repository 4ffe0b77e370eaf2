// The knife's blade: its first run, how it follows the finger's vertical drag between its top
// and bottom and tilts, how the shared speed factor and freeze act on it, the end of a stroke,
// and what its trigger does with what it touches. The test knife moves the same way and cuts
// nothing.
#include <cmath>

#include "engine/physics/RigidBody.h"
#include "game/slicing/CutStageFixture.h"
#include "game/slicing/KatanaTest.h"

namespace {

using slicing_testing::Near;

// Read while the program loads, before any knife or test could have written them.
const float kSlowlyAtLoad = Katana::_Slowly;
const bool kFreezeAtLoad = PlayerManager::waitCutObjectMoveX;

/// Degrees between two rotations.
float AngleBetween(engine::Quat a, engine::Quat b) {
    const float d = std::fabs(glm::dot(a, b));
    return glm::degrees(2.0f * std::acos(std::fmin(1.0f, d)));
}

class KnifeBladeTest : public slicing_testing::CutStageFixture {
protected:
    void SetUp() override {
        CutStageFixture::SetUp();
        // The level's own knife would follow the same drags and end them first; its contacts
        // are still delivered by hand below.
        katana->SetEnabled(false);
        input->onRelease.AddListener([this] { ++releases; });
    }

    /// A knife of our own with its blade, started with `level` as the game's level; its travel
    /// is 0..10 unless a test changes it before the first frame.
    template <class K = Katana> K& NewKnife(int level = 3, float mainPos = 10, float downPos = 0) {
        game->level = level;
        input->input = {0, 0};
        engine::SceneObject& knife = Make("TestKnife");
        blade = &Make("TestBlade", &knife);
        K& k = knife.Add<K>();
        k.mainPos = mainPos;
        k.downPos = downPos;
        return k;
    }

    /// One frame with the finger moving `y` (-1..1) this frame.
    void Drag(float y, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            input->input = {0, y};
            Frames(1);
        }
    }

    float BladeTilt() const {
        return AngleBetween(blade->transform().localRotation(), {1, 0, 0, 0});
    }

    engine::SceneObject* blade = nullptr;
    int releases = 0;
};

// ---- the shared values and the first run ---------------------------------------------------

TEST_F(KnifeBladeTest, TheSharedValuesHoldTheirDefaultsFromTheStart) {
    EXPECT_FLOAT_EQ(kSlowlyAtLoad, 2);
    EXPECT_FALSE(kFreezeAtLoad);
}

TEST_F(KnifeBladeTest, FirstRunResetsTheSharedValuesPutsTheTargetAtTheTopAndTakesTheBlade) {
    Katana& k = NewKnife(3, 4, 0);
    k.currentPos = 0.5f;
    Katana::_Slowly = 1;
    PlayerManager::waitCutObjectMoveX = true;

    Frames(1);

    EXPECT_FLOAT_EQ(Katana::_Slowly, 2);
    EXPECT_FALSE(PlayerManager::waitCutObjectMoveX);
    EXPECT_FLOAT_EQ(k.currentPos, 4);
    EXPECT_EQ(k.katana.Get(), blade);
    EXPECT_EQ(pm->katana.Get(), &k.object());
}

TEST_F(KnifeBladeTest, TheBaseSpeedFactorRisesFromLevelFour) {
    struct Case {
        int level;
        float baseFactor;
    };
    for (const Case c : {Case{1, 2}, Case{3, 2}, Case{4, 2.5f}, Case{9, 2.5f}}) {
        Katana& k = NewKnife(c.level);
        Frames(1);
        EXPECT_FLOAT_EQ(k.baseFactor, c.baseFactor) << "level " << c.level;
        world->Destroy(&k.object());
    }
}

// ---- following the drag ---------------------------------------------------------------------

TEST_F(KnifeBladeTest, TheTargetMovesByTheDragTimesPrecisionSpeedFactorAndBaseFactor) {
    // One frame of 0.05 s with the default precision 2.
    struct Case {
        int level;
        float slowly;
        float dragY;
        float change;
    };
    for (const Case c :
         {Case{3, 2, -0.5f, -0.2f}, Case{3, 1, -0.5f, -0.1f}, Case{4, 2, -0.5f, -0.25f},
          Case{3, 2, -1, -0.4f}, Case{4, 1, -1, -0.25f}}) {
        Katana& k = NewKnife(c.level);
        Frames(1); // first run
        Katana::_Slowly = c.slowly;
        Drag(c.dragY);
        EXPECT_NEAR(k.currentPos, 10 + c.change, 1e-5f)
            << "level " << c.level << ", _Slowly " << c.slowly << ", drag " << c.dragY;
        world->Destroy(&k.object());
    }
}

TEST_F(KnifeBladeTest, TheBladeEasesHalfWayPerFrameTowardsItsTargetOnTheKnifesAxisAndTilts) {
    Katana& k = NewKnife(3, 2, -2);
    blade->transform().SetLocalPosition({1, 0, 2});

    Frames(1); // target 2, at the top

    EXPECT_TRUE(Near(blade->transform().localPosition(), {0.5f, 1, 1}));
    // 10 degrees at a height equal to the travel of 4: 5 degrees at height 2, about x.
    EXPECT_LT(AngleBetween(blade->transform().localRotation(), engine::EulerToQuat({5, 0, 0})),
              0.01f);
    Frames(1);
    EXPECT_TRUE(Near(blade->transform().localPosition(), {0.25f, 1.5f, 0.5f}));

    k.rotFactor = 20;
    Frames(1);
    EXPECT_NEAR(BladeTilt(), 10, 0.01f);
}

TEST_F(KnifeBladeTest, ALongFrameBringsTheBladeRightOntoItsTargetAndNoFurther) {
    NewKnife(3, 2, 0);
    Frames(1);
    world->time.SetTimeScale(3); // frames of 0.15 s: 1.5 of the way, limited to all of it
    blade->transform().SetLocalPosition({0, 0, 0});
    Frames(1);
    EXPECT_TRUE(Near(blade->transform().localPosition(), {0, 2, 0}));
}

TEST_F(KnifeBladeTest, ADragUpPastTheTopKeepsTheTargetAtTheTop) {
    Katana& k = NewKnife(3, 1, 0);
    Frames(1);
    Drag(1, 5);
    EXPECT_FLOAT_EQ(k.currentPos, 1);
    EXPECT_EQ(releases, 0);
    EXPECT_NEAR(BladeTilt(), 10, 0.01f);
}

TEST_F(KnifeBladeTest, AStrokeThatReachesTheBottomSendsTheTargetBackUpAndEndsTheDrag) {
    Katana& k = NewKnife(3, 1, 0);
    Frames(1);
    Drag(-1, 2); // 1 → 0.6 → 0.2
    EXPECT_NEAR(k.currentPos, 0.2f, 1e-5f);
    EXPECT_EQ(releases, 0);
    const float low = blade->transform().localPosition().y;

    Drag(-1); // would reach -0.2: clamped to the bottom, then back to the top at once

    EXPECT_FLOAT_EQ(k.currentPos, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(input->input, engine::Vec2(0, 0)) << "the drag is over: no more input";
    Frames(10);
    EXPECT_FLOAT_EQ(k.currentPos, 1) << "nothing moves it until the next press";
    EXPECT_GT(blade->transform().localPosition().y, low);
    EXPECT_NEAR(blade->transform().localPosition().y, 1, 1e-2f);
    EXPECT_EQ(releases, 1);
}

TEST_F(KnifeBladeTest, WhileFrozenTheDragIsIgnoredButTheBladeStillEasesToItsTarget) {
    Katana& k = NewKnife(3, 1, 0);
    Frames(1);
    PlayerManager::waitCutObjectMoveX = true;
    blade->transform().SetLocalPosition({0, 0, 0});

    Drag(-1);
    EXPECT_FLOAT_EQ(k.currentPos, 1);
    EXPECT_NEAR(blade->transform().localPosition().y, 0.5f, 1e-5f);
    Drag(-1, 5);
    EXPECT_FLOAT_EQ(k.currentPos, 1);
    EXPECT_EQ(releases, 0);

    PlayerManager::waitCutObjectMoveX = false;
    Drag(-1);
    EXPECT_NEAR(k.currentPos, 0.6f, 1e-5f);
}

TEST_F(KnifeBladeTest, RewindPutsTheTargetBackAtTheTopAndEndsTheDrag) {
    Katana& k = NewKnife(3, 1, 0);
    Frames(1);
    Drag(-0.5f);
    ASSERT_LT(k.currentPos, 1);
    input->input = {0, -0.5f};

    k.Rewind();

    EXPECT_FLOAT_EQ(k.currentPos, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(input->input, engine::Vec2(0, 0));
}

// ---- the test knife ------------------------------------------------------------------------

TEST_F(KnifeBladeTest, TheTestKnifeMovesByPrecisionAloneAndLeavesTheSharedValuesAlone) {
    KatanaTest& k = NewKnife<KatanaTest>(9, 1, 0);
    Katana::_Slowly = 1;
    PlayerManager::waitCutObjectMoveX = true;
    Frames(1);
    EXPECT_FLOAT_EQ(k.currentPos, 1);
    EXPECT_EQ(k.katana.Get(), blade);
    EXPECT_EQ(pm->katana.Get(), &k.object());
    EXPECT_FLOAT_EQ(Katana::_Slowly, 1);
    EXPECT_TRUE(PlayerManager::waitCutObjectMoveX);

    Drag(-0.5f); // 0.5 × 0.05 s × 2, frozen or not
    EXPECT_NEAR(k.currentPos, 0.95f, 1e-5f);

    Drag(-1, 10); // 0.05 left after 9 frames; the tenth reaches the bottom
    EXPECT_FLOAT_EQ(k.currentPos, 1);
    EXPECT_EQ(releases, 1);
}

// ---- what the trigger touches -----------------------------------------------------------------

class KnifeContactTest : public KnifeBladeTest {
protected:
    void SetUp() override {
        KnifeBladeTest::SetUp();
        cube = &Make("Cube").Add<CubeSlicer>();
        Frames(1);
        // The cube's first run hands itself to the level's knife; a level without one has none.
        katana->cubeSlicer.Reset();
    }
    engine::BoxCollider& Thing(const char* name, const char* tag = "Untagged") {
        engine::SceneObject& o = Make(name);
        o.tag = tag;
        return o.Add<engine::BoxCollider>();
    }
    /// A sliced part of an open cube cut, as the cube's Slice leaves it.
    void OpenCubeCut() { cube->slicedPart = &Make("OpenPart"); }

    CubeSlicer* cube = nullptr;
};

TEST_F(KnifeContactTest, TheLastCutMarkerEndsTheMeshCutInALevelWithoutACube) {
    cm->Split = false;
    katana->OnTriggerBegin(Thing("LastCutPos"));
    EXPECT_TRUE(cm->Split);
    EXPECT_EQ(pm->cutIndex, 0);
}

TEST_F(KnifeContactTest, TheLastCutMarkerEndsTheCubeCutAndLeavesSplitAlone) {
    struct Case {
        const char* tag;
    };
    // Also tagged as the cube, the marker is still only the marker: no new cube cut starts.
    for (const Case c : {Case{"Untagged"}, Case{"CubeSlicer"}}) {
        katana->cubeSlicer = cube;
        cm->Split = false;
        OpenCubeCut();
        const int cuts = pm->cutIndex;

        katana->OnTriggerBegin(Thing("LastCutPos", c.tag));

        EXPECT_FALSE(cm->Split) << c.tag;
        EXPECT_EQ(cube->slicedPart.Get(), nullptr)
            << c.tag << ": the cube's cut is over, and no new one began";
        EXPECT_EQ(pm->cutIndex, cuts + 1) << c.tag;
        PlayerManager::waitCutObjectMoveX = false;
    }
}

TEST_F(KnifeContactTest, TheCubeIsCutAtTheKnifesOwnPositionNotTheBlades) {
    katana->cubeSlicer = cube;
    katana->transform().SetPosition({1.5f, 0, 0});
    katana->katana->transform().SetPosition({-3, 0, 0});

    katana->OnTriggerBegin(Thing("Face", "CubeSlicer"));

    ASSERT_NE(cube->slicedPart.Get(), nullptr);
    EXPECT_FALSE(cube->canBeSliced);
    // The cube spans x -6..6: the part right of the cut at 1.5 reaches 6.
    EXPECT_NEAR(cube->slicedPart->transform().position().x, (1.5f + 6) / 2, 1e-4f);
}

TEST_F(KnifeContactTest, ACubeTagWithoutACubeAndAnUnknownObjectChangeNothing) {
    cm->Split = false;
    katana->OnTriggerBegin(Thing("Face", "CubeSlicer"));
    katana->OnTriggerBegin(Thing("Wall"));
    EXPECT_FALSE(cm->Split);
    EXPECT_FALSE(cm->inProgress());
    EXPECT_EQ(pm->cutIndex, 0);
}

TEST_F(KnifeContactTest, EveryTouchIsOfferedToTheCutManagerFirst) {
    // The block itself named as the marker: it is cut, and then the marker's rule applies.
    block->name = "LastCutPos";
    cm->Split = false;
    katana->OnTriggerBegin(*block->Get<engine::BoxCollider>());
    EXPECT_TRUE(cm->inProgress());
    EXPECT_NE(cm->slice(), nullptr);
    EXPECT_TRUE(cm->Split);
}

TEST_F(KnifeContactTest, LeavingAColliderTaggedCutClearsSplitAndLeavingAnythingElseDoesNot) {
    cm->Split = true;
    katana->OnTriggerEnd(Thing("Wall"));
    EXPECT_TRUE(cm->Split);
    katana->OnTriggerEnd(Thing("Block2", "Cut"));
    EXPECT_FALSE(cm->Split);
}

TEST_F(KnifeContactTest, TheBladesTriggerReachesTheMarkerAsTheKnifeSinks) {
    // A knife as the templates build it: the body on the knife, the trigger on its blade.
    Katana& k = NewKnife(3, 3, -2);
    engine::SceneObject& knife = k.object();
    knife.transform().SetPosition({10, 1, 0});
    engine::RigidBody& body = knife.Add<engine::RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    engine::BoxCollider& edge = blade->Add<engine::BoxCollider>();
    edge.isTrigger = true;
    edge.size = {0.2f, 0.6f, 1};
    engine::BoxCollider& marker = Thing("LastCutPos");
    marker.size = {1, 0.1f, 1};
    marker.isTrigger = true;
    marker.transform().SetPosition({10, 1, 0});
    Frames(1);
    cm->Split = false;

    for (int i = 0; i < 12 && !cm->Split; ++i) {
        Drag(-1);
    }

    EXPECT_TRUE(cm->Split);
}

} // namespace

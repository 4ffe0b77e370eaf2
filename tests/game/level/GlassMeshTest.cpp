/*
 * Checks how a glass filling grows and fills as the presser comes down. A press is the
 * controller's onPressed event, which every listening filling answers by raising its blend shape
 * weight by 12.5 up to 100 and, until it is full size, by scaling along its three curves. The
 * tests run a frame first so that the filling can take its sounds, mesh and texture and start
 * listening, and most then call Disappear for the small, empty starting state. Fill level and
 * growth are separate: Disappear clears the weight but keeps crushAmount.
 */
#include <gtest/gtest.h>

#include "engine/geometry_components/PaintableTexture.h"
#include "game/level/GlassMesh.h"
#include "game/level/LevelPartsFixture.h"

namespace {

using level_testing::Near;

class GlassMeshTest : public level_testing::LevelPartsFixture {
protected:
    void SetUp() override {
        LevelPartsFixture::SetUp();
        // The hit sound sits on the presser, not on a filling, and fillings reach it through the
        // controller's presserNew.
        presser = &Make("Presser");
        hit = &Sound(*presser, Clip("sounds/press-hit"));
        pm->presserNew = presser;
    }

    /// A filling at height `y` with its mesh, paintable texture and (for the first filling)
    /// the crushing sound; listed in the controller's fillings.
    GlassMesh& Filling(float y = 2, bool withSmashSound = true) {
        engine::SceneObject& o = Make("Filling");
        o.transform().SetPosition({1, y, -3});
        // Renderers are kept in order of creation, so mesh[0] belongs to the first filling and
        // mesh.back() to the newest.
        mesh.push_back(&Skinned(o));
        o.Add<engine::PaintableTexture>();
        if (withSmashSound) {
            smash = &Sound(o, Clip("sounds/smash"));
        }
        GlassMesh& g = o.Add<GlassMesh>();
        // Curves that grow each axis differently, reaching 1 at the eighth step (1.4).
        g.xScale = engine::AnimationCurve::Linear(0, 0, 1.4f, 1);
        g.yScale = engine::AnimationCurve::Linear(0, 0.5f, 1.4f, 1);
        g.zScale = engine::AnimationCurve::Linear(0, 0.25f, 1.4f, 1);
        pm->glassMeshes.push_back(&g);
        return g;
    }

    /// One press of the glass presser, then long enough for its fill to finish.
    void Press() {
        // Invoking the event reaches all fillings that listen, so with two of them one press fills
        // both.
        pm->onPressed.Invoke();
        Seconds(GlassMesh::kFillSeconds);
    }

    engine::SceneObject* presser = nullptr;
    engine::AudioSource* hit = nullptr;
    engine::AudioSource* smash = nullptr;
    std::vector<engine::SkinnedMeshRenderer*> mesh;
};

TEST_F(GlassMeshTest, FirstRunTakesTheSoundsTheMeshAndListensToPresses) {
    GlassMesh& g = Filling();
    engine::AudioSource& designerSound = Sound(Make("Elsewhere"));
    g._hitSound = &designerSound;
    Frames(1);

    EXPECT_EQ(g._hitSound.Get(), hit) << "the presser's sound replaces the designer's";
    EXPECT_EQ(g._smashSound.Get(), smash);
    EXPECT_EQ(g.smr.Get(), mesh[0]);
    EXPECT_EQ(g.paintableTexture.Get(), g.object().Get<engine::PaintableTexture>());
    Press();
    EXPECT_FLOAT_EQ(mesh[0]->GetBlendShapeWeight(0), 12.5f);
}

TEST_F(GlassMeshTest, DisappearMakesTheFillingSmallHiddenAndUnpainted) {
    struct Case {
        float scaleFactor;
        float hiddenScale;
    };
    // The hidden scale is 0.05 times scaleFactor, which gives 0.05 for a factor of 1 and 0.1 for a
    // factor of 2.
    for (const Case c : {Case{1, 0.05f}, Case{2, 0.1f}}) {
        SCOPED_TRACE(c.scaleFactor);
        GlassMesh& g = Filling(2);
        g.scaleFactor = c.scaleFactor;
        Frames(1);
        mesh.back()->SetBlendShapeWeight(0, 60);
        // Moves the filling on all three axes; Disappear must restore only the height, 2, and
        // leave x and z at 4 and 5.
        g.transform().SetPosition({4, 7, 5});

        g.Disappear();

        EXPECT_TRUE(Near(g.transform().position(), {4, 2, 5}))
            << "back to the height it was made at";
        EXPECT_TRUE(Near(g.transform().localScale(), engine::Vec3(c.hiddenScale)));
        EXPECT_FLOAT_EQ(mesh.back()->GetBlendShapeWeight(0), 0);
        EXPECT_FALSE(mesh.back()->enabled());
        EXPECT_FALSE(g.object().Get<engine::PaintableTexture>()->enabled());
    }
}

TEST_F(GlassMeshTest, EachPressRaisesTheFillLevelByAnEighthUpToFull) {
    GlassMesh& g = Filling();
    Frames(1);
    g.Disappear();

    // Press 8 reaches 8 * 12.5 = 100. Presses 9 and 10 leave the level there, yet still bring the
    // hit sound, the tap and the unmuted crushing sound.
    for (int press = 1; press <= 10; ++press) {
        SCOPED_TRACE(press);
        pm->onPressed.Invoke();
        EXPECT_TRUE(mesh[0]->enabled()) << "a press shows the filling";
        // One frame into the fill, the crushing sound can be caught unmuted; once the fill is over
        // it must be muted again.
        Frames(1);
        EXPECT_FALSE(smash->mute) << "the crushing sound is heard while the level rises";
        Seconds(GlassMesh::kFillSeconds);
        EXPECT_FLOAT_EQ(mesh[0]->GetBlendShapeWeight(0), std::min(12.5f * press, 100.0f));
        EXPECT_TRUE(smash->mute);
        EXPECT_EQ(CountTraced("\"clip\":\"sounds/press-hit\""), press);
        EXPECT_EQ(Taps("medium"), press);
    }
}

TEST_F(GlassMeshTest, VibrationOffPressesWithoutTaps) {
    data->vibration = false;
    GlassMesh& g = Filling();
    Frames(1);
    g.Disappear();
    Press();
    Press();
    EXPECT_EQ(Taps("medium"), 0);
    EXPECT_EQ(CountTraced("\"clip\":\"sounds/press-hit\""), 2);
    EXPECT_FLOAT_EQ(mesh[0]->GetBlendShapeWeight(0), 25);
}

TEST_F(GlassMeshTest, ScaleFollowsTheCurvesTimesScaleFactor) {
    GlassMesh& g = Filling();
    g.scaleFactor = 2;
    g.crushAmount = 2; // the designer's start value: growth goes on from there
    Frames(1);
    g.Disappear();

    Press();
    EXPECT_EQ(g.crushAmount, 3);
    // The third step is 3/8 of the way along the curves, giving 0.375, 0.6875 and 0.53125, which
    // the factor 2 turns into 0.75, 1.375 and 1.0625.
    const float t = 3 * GlassMesh::kGrowthPerStep;
    EXPECT_TRUE(Near(
        g.transform().localScale(),
        2.0f * engine::Vec3(g.xScale.Evaluate(t), g.yScale.Evaluate(t), g.zScale.Evaluate(t))));
    Press();
    EXPECT_EQ(g.crushAmount, 4) << "Disappear does not reset the growth";
}

TEST_F(GlassMeshTest, AFullSizeFillingStopsGrowingButStillFills) {
    GlassMesh& g = Filling();
    g.scaleFactor = 1.5f;
    Frames(1);
    // A local scale equal to scaleFactor counts as full size. If growth went on, step 4 would set
    // x to 0.5 * 1.5 = 0.75 and shrink the filling, so the scale is compared with zero tolerance.
    g.transform().SetLocalScale(engine::Vec3(1.5f));
    g.crushAmount = 3;

    Press();
    EXPECT_EQ(g.crushAmount, 3);
    EXPECT_TRUE(Near(g.transform().localScale(), engine::Vec3(1.5f), 0));
    EXPECT_FLOAT_EQ(mesh[0]->GetBlendShapeWeight(0), 12.5f);
}

TEST_F(GlassMeshTest, TheEarlierFillingKeepsListeningWhileTheNextOneFills) {
    GlassMesh& first = Filling(1);
    GlassMesh& second = Filling(3, false);
    // Disabled before its first frame, so it does not yet listen and the eight presses below reach
    // only the first filling.
    second.SetEnabled(false); // the second layer's filling waits for its layer
    Frames(1);
    first.Disappear();
    for (int i = 0; i < 8; ++i) {
        Press();
    }
    ASSERT_FLOAT_EQ(mesh[0]->GetBlendShapeWeight(0), 100);
    ASSERT_TRUE(Near(first.transform().localScale(), engine::Vec3(1), 0)) << "full size";
    // Taken after the first eight presses, so that the later difference covers just the two shared
    // ones: 2 presses * 2 fillings = 4 sounds.
    const int hitsBefore = CountTraced("\"clip\":\"sounds/press-hit\"");

    second.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(second._smashSound.Get(), smash) << "every filling shares the first one's sound";
    second.Disappear();
    Press();
    Press();

    EXPECT_FLOAT_EQ(mesh[0]->GetBlendShapeWeight(0), 100);
    // Two steps of 12.5 show that the second filling missed the earlier eight presses; had it
    // heard them, it would be full.
    EXPECT_FLOAT_EQ(mesh[1]->GetBlendShapeWeight(0), 25);
    EXPECT_EQ(CountTraced("\"clip\":\"sounds/press-hit\"") - hitsBefore, 4)
        << "each press is heard by both fillings";
    EXPECT_EQ(first.crushAmount, 8);
    EXPECT_TRUE(Near(first.transform().localScale(), engine::Vec3(1), 0));
    EXPECT_EQ(second.crushAmount, 2);
}

} // namespace

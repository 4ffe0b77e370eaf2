/*
 * Checks how a sand layer falls, is crushed and is pressed flat, by stepping game time and reading
 * transforms, material values, blend shape weights and the trace. A skinned layer takes the path
 * of StartFalling and then Crush, while a plain one works with a separate pressed object through
 * Press or StartFallingOld. The plain path picks its colours in two steps: the current layer index
 * selects an entry of chosenColors, and that entry selects a substance. Each layer needs one frame
 * before it is used, and a skinned one must be activated again afterwards because it hides itself
 * in that frame.
 */
#include <gtest/gtest.h>

#include "engine/math/Easing.h"
#include "game/level/FlagPart.h"
#include "game/level/LevelPartsFixture.h"
#include "game/ui/UIManager.h"

namespace {

using level_testing::Near;

const engine::Color kRed{1, 0, 0, 1};
const engine::Color kTeal{0, 0.5f, 0.5f, 1};

class FlagPartTest : public level_testing::LevelPartsFixture {
protected:
    void SetUp() override {
        LevelPartsFixture::SetUp();
        // The substance table: palette entry k has colours whose red channel tells k and the
        // field apart, so a wrong pick shows.
        for (int k = 0; k < 3; ++k) {
            const float r = static_cast<float>(k) / 10;
            PlayerManager::SubstanceColors c;
            // Red carries the palette entry as 0, 0.1 or 0.2, and green carries the field, from
            // 0.1 to 0.5. A colour of (0.2, 0.5, 0) can thus only be the final ambient colour of
            // entry 2.
            c.initialBaseColor = {r, 0.1f, 0, 1};
            c.initialAmbientColor = {r, 0.2f, 0, 1};
            c.pressedInitialBaseColor = {r, 0.3f, 0, 1};
            c.pressedInitialAmbientColor = {r, 0.4f, 0, 1};
            c.pressedFinalAmbientColor = {r, 0.5f, 0, 1};
            pm->substances.push_back(c);
        }
        // The crush button's background, which a landed layer shows.
        engine::SceneObject& ui = Make("UI");
        pm->um = &ui.Add<BriskTemplate::UIManager>();
        engine::SceneObject& button = Make("CrushButton", &ui);
        pm->um->smashOneBigBG = &button.Add<engine::RectLayout>();
        // Starts hidden, so CrushButtonShown turns true only when a layer has shown it.
        button.SetActive(false);
    }

    /// A one-big-sand layer: skinned mesh with its two shapes and a sound source.
    FlagPart& SkinnedLayer() {
        engine::SceneObject& o = Make("Layer");
        o.transform().SetLocalPosition({0, 8, 0});
        o.transform().SetLocalScale(engine::Vec3(0.2f));
        skinned = &Skinned(o);
        // Switched off here so that the first-frame test can see the layer switch it on.
        skinned->SetEnabled(false);
        source = &Sound(o);
        // Added after the renderer, because the layer takes its renderer at the moment it is made.
        // The fields below are filled in before the first frame.
        FlagPart& f = o.Add<FlagPart>();
        f.FallSound = Clip("sounds/fall");
        f.CrushSound = Clip("sounds/crush");
        f.targetScale = {1, 1.5f, 1};
        f.destY = -3;
        return f;
    }

    /// A shattering-level layer with its pressed substance, a separate object.
    FlagPart& PlainLayer() {
        // Each call points `plain` and `pressed` at the newest layer, so a test that makes several
        // in a loop checks the current one.
        engine::SceneObject& o = Make("Layer");
        plain = &Plain(o);
        engine::SceneObject& flat = Make("Pressed");
        pressed = &Plain(flat);
        // Gives the pressed substance a blue ambient colour and an occlusion of 0.25, known
        // starting values from which the change during a press can be measured.
        pressed->material()->SetColor("_AmbientColor", {0, 0, 1, 1});
        pressed->material()->SetFloat("_Occlusion", 0.25f);
        flat.SetActive(false);
        FlagPart& f = o.Add<FlagPart>();
        f.pressedSubstance = &flat;
        f.pressedMeshRenderer = pressed;
        return f;
    }

    bool CrushButtonShown() const { return pm->um->smashOneBigBG->object().activeSelf(); }
    int Completions() const { return CountTraced("CompleteCrushingOneBig"); }

    engine::SkinnedMeshRenderer* skinned = nullptr;
    engine::AudioSource* source = nullptr;
    engine::MeshRenderer* plain = nullptr;
    engine::MeshRenderer* pressed = nullptr;
};

// The skinned layer finds only a skinned renderer and the plain layer only a mesh renderer, and
// the field for the other kind stays empty. That difference decides which of them hides itself.
TEST_F(FlagPartTest, ASkinnedLayerIsDrawnForItsFirstFrameOnlyAPlainOneStays) {
    FlagPart& s = SkinnedLayer();
    FlagPart& p = PlainLayer();
    EXPECT_EQ(s.smr.Get(), skinned) << "taken when the layer is made";
    Frames(1);

    EXPECT_TRUE(skinned->enabled()) << "switched on for its one frame";
    EXPECT_FALSE(s.object().activeSelf()) << "hidden at the end of that frame";
    EXPECT_EQ(s.pm.Get(), pm);
    EXPECT_FALSE(s.meshRenderer);
    Frames(3);
    EXPECT_TRUE(p.object().activeSelf());
    EXPECT_EQ(p.meshRenderer.Get(), plain);
    EXPECT_FALSE(p.smr);
}

// The fall takes 1 s and the spring after it fits in 0.4 s. The tap belongs to the landing, while
// the sound and the crush button belong to the spring, so the checks at 1 s and at 1.4 s keep the
// two stages apart.
TEST_F(FlagPartTest, StartFallingTintsDropsAndLandsTheLayer) {
    FlagPart& f = SkinnedLayer();
    Frames(1);
    f.object().SetActive(true); // the colour choice shows it again

    f.StartFalling(kTeal);
    EXPECT_EQ(skinned->material()->color(), kTeal);
    EXPECT_NE(material.color(), kTeal) << "the shared material is left alone";
    EXPECT_EQ(source->clip.get(), f.FallSound.get());

    Seconds(0.5f);
    // Halfway through, in-quad easing has covered 0.5 * 0.5 = 0.25 of the 11 units, so the layer
    // is at 8 - 2.75 = 5.25.
    EXPECT_NEAR(f.transform().localPosition().y, 8 + (-3 - 8) * 0.25f, 1e-3f) << "in-quad";
    Seconds(0.5f);
    EXPECT_NEAR(f.transform().localPosition().y, -3, 1e-5f);
    EXPECT_EQ(Taps("medium"), 1) << "the landing bump";
    EXPECT_EQ(CountTraced("sounds/fall"), 0) << "the sound comes with the spring";
    EXPECT_FALSE(CrushButtonShown());

    Seconds(0.4f);
    EXPECT_TRUE(Near(f.transform().localScale(), f.targetScale));
    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(0), 100);
    EXPECT_EQ(CountTraced("sounds/fall"), 1);
    EXPECT_TRUE(CrushButtonShown()) << "a landed layer asks for the crush";
}

TEST_F(FlagPartTest, CrushTurnsTheLandedFormIntoTheCrushedOneWithATapEachFrame) {
    FlagPart& f = SkinnedLayer();
    Frames(1);
    f.object().SetActive(true);
    // Sets the landed shape by hand so that the crush can be tested without running a fall first.
    skinned->SetBlendShapeWeight(0, 100);

    f.Crush(1.5f);
    EXPECT_TRUE(f.isCrushing);
    Seconds(0.75f);
    // The two shapes trade weight linearly: at 0.75 s of 1.5 s both stand at 50, and their sum
    // stays at 100.
    EXPECT_NEAR(skinned->GetBlendShapeWeight(0), 50, 1e-3f);
    EXPECT_NEAR(skinned->GetBlendShapeWeight(1), 50, 1e-3f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(Completions(), 0);
    Seconds(0.75f);

    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(0), 0);
    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(1), 100);
    EXPECT_EQ(Taps("light"), 30) << "one per frame of the 1.5 s";
    EXPECT_EQ(Completions(), 1);
    // The fixture's clips last 10 s, so after 1.5 s the sound can only be silent because the crush
    // stopped it.
    EXPECT_FALSE(source->isPlaying()) << "the crush sound stops with the crush";
}

TEST_F(FlagPartTest, ASecondCrushIsIgnored) {
    FlagPart& f = SkinnedLayer();
    Frames(1);
    f.object().SetActive(true);

    f.Crush(1.5f);
    Seconds(0.5f);
    // This call comes in the middle of the crush and the next one 0.5 s after its end. Neither may
    // restart it, so the taps stay at the 30 frames of one crush.
    f.Crush(1.5f);
    Seconds(1.5f);
    f.Crush(1.5f);
    Seconds(1.5f);

    EXPECT_EQ(Completions(), 1);
    EXPECT_EQ(CountTraced("sounds/crush"), 1);
    EXPECT_EQ(Taps("light"), 30);
}

TEST_F(FlagPartTest, VibrationOffFallsAndCrushesWithoutTaps) {
    data->vibration = false;
    FlagPart& f = SkinnedLayer();
    Frames(1);
    f.object().SetActive(true);
    f.StartFalling(kRed);
    // Covers the 1 s fall and the 0.4 s spring, so the layer has fully landed before it is
    // crushed.
    Seconds(1.4f);
    f.Crush(1.5f);
    Seconds(1.5f);

    EXPECT_EQ(Taps("medium") + Taps("light"), 0);
    EXPECT_EQ(CountTraced("sounds/fall"), 1);
    EXPECT_EQ(CountTraced("sounds/crush"), 1);
    EXPECT_TRUE(CrushButtonShown());
    EXPECT_EQ(Completions(), 1);
    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(1), 100);
}

TEST_F(FlagPartTest, PressSendsThePressedSubstanceToItsLayersStep) {
    struct Case {
        int layer;
        engine::Vec3 rest;
    };
    // The resting heights rise by 2.4 per layer: -1.5, 0.9, 3.3.
    for (const Case c : {Case{0, {0, -1.5f, 10}}, Case{1, {0, 0.9f, 10}}, Case{2, {0, 3.3f, 10}}}) {
        SCOPED_TRACE(c.layer);
        pm->currentSubstanceIndex = c.layer;
        FlagPart& f = PlainLayer();
        Frames(1);
        f.Press();
        EXPECT_TRUE(f.pressedSubstance->activeSelf()) << "shown at once";
        Seconds(1);
        EXPECT_TRUE(Near(f.pressedSubstance->transform().localPosition(), c.rest));
        EXPECT_TRUE(Near(f.pressedSubstance->transform().localScale(), {1.35f, 0.75f, 0.6f}));
    }
}

TEST_F(FlagPartTest, PressFlattensTheLayerAndHidesItWhenItsFinsAreGone) {
    // Layer 1 maps to entry 2, so using the layer index directly as a palette index would give a
    // red of 0.1 instead of 0.2.
    pm->chosenColors = {0, 2, 1};
    pm->currentSubstanceIndex = 1; // palette entry 2
    FlagPart& f = PlainLayer();
    Frames(1);
    f.Press();

    // Half of the 1 s press. The ambient colour has already arrived, while fin lengths, occlusion
    // and height are midway; occlusion, for example, is at 0.25 + 0.2 = 0.45.
    Seconds(0.5f);
    const engine::Color finalAmbient = pm->substances[2].pressedFinalAmbientColor;
    EXPECT_EQ(pressed->material()->GetColor("_AmbientColor"), finalAmbient)
        << "the ambient colour takes half the time";
    EXPECT_NEAR(plain->material()->GetFloat("_FinLength"), 0.75f, 1e-4f);
    EXPECT_NEAR(pressed->material()->GetFloat("_FinLength"), 0.5f, 1e-4f);
    EXPECT_NEAR(pressed->material()->GetFloat("_Occlusion"), 0.25f + (0.65f - 0.25f) / 2, 1e-4f);
    EXPECT_NEAR(f.transform().localScale().y, 0.5f, 1e-4f);

    // The remaining 0.5 s is ten frames, split as nine and one to pin the frame in which the layer
    // is hidden.
    Frames(9);
    EXPECT_TRUE(f.object().activeSelf()) << "still there a frame before the end";
    Frames(1);
    EXPECT_FALSE(f.object().activeSelf()) << "gone exactly when the fins are";
    EXPECT_TRUE(f.pressedSubstance->activeSelf());
    EXPECT_NEAR(plain->material()->GetFloat("_FinLength"), 0.5f, 1e-5f);
    EXPECT_NEAR(pressed->material()->GetFloat("_FinLength"), 0, 1e-5f);
    EXPECT_NEAR(pressed->material()->GetFloat("_Occlusion"), 0.65f, 1e-5f);
    EXPECT_NEAR(f.transform().localScale().y, 0, 1e-5f);
    EXPECT_EQ(pressed->material()->GetColor("_AmbientColor"), finalAmbient);
}

TEST_F(FlagPartTest, ArrangeColorsAndStartFallingOldUseTheCurrentLayersSubstance) {
    struct Case {
        int layer;
        float restY;
    };
    // No layer maps to its own index, so mixing up layer and palette entry fails in every case.
    pm->chosenColors = {1, 2, 0};
    for (const Case c : {Case{0, -0.96f}, Case{1, 1.44f}, Case{2, 3.84f}}) {
        SCOPED_TRACE(c.layer);
        pm->currentSubstanceIndex = c.layer;
        FlagPart& f = PlainLayer();
        Frames(1);
        f.StartFallingOld();

        const PlayerManager::SubstanceColors& s =
            pm->substances[static_cast<size_t>(pm->chosenColors[static_cast<size_t>(c.layer)])];
        EXPECT_EQ(plain->material()->GetColor("_BaseColor"), s.initialBaseColor);
        EXPECT_EQ(plain->material()->GetColor("_AmbientColor"), s.initialAmbientColor);
        EXPECT_EQ(pressed->material()->GetColor("_BaseColor"), s.pressedInitialBaseColor);
        EXPECT_EQ(pressed->material()->GetColor("_AmbientColor"), s.pressedInitialAmbientColor);
        EXPECT_FALSE(material.HasProperty("_BaseColor")) << "only the renderers' own copies";

        Seconds(0.5f);
        // The layer starts at height 0 and in-cubic easing gives 0.125 at half time, so layer 0 is
        // expected at -0.96 * 0.125 = -0.12.
        EXPECT_NEAR(f.transform().localPosition().y,
                    c.restY * engine::EaseValue(engine::Ease::InCubic, 0.5f), 1e-4f);
        Seconds(0.5f);
        EXPECT_NEAR(f.transform().localPosition().y, c.restY, 1e-5f);
    }
}

} // namespace

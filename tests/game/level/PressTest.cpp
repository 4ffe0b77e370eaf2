// The pressing stage of a glass level in the real scene 0 (shell, managers, camera rig), with a
// small glass level of our own: a vessel with two fillings, a presser on a turning pivot, the
// painted block and the cutting set. The smash button is held and released through the level
// manager, as the button does.
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Json.h"
#include "engine/content/Template.h"
#include "engine/core/Layers.h"
#include "engine/geometry_components/PaintSphere.h"
#include "engine/geometry_components/PaintableTexture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "game/ShellFixture.h"
#include "game/level/GlassMesh.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"
#include "game/slicing/Katana.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"

namespace {

using BriskTemplate::GameManager;
using BriskTemplate::LevelManager;
using BriskTemplate::UIManager;
using engine::SceneObject;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60; // real seconds; game time is this times the time scale

/// A glass level with everything the pressing stage touches (fixtures/press-glass-level.json);
/// `controller` adds or replaces fields of its PlayerManager.
engine::Template GlassLevel(const std::string& controller = "{}") {
    const std::string path =
        std::string(SANDART_SOURCE_DIR) + "/tests/game/level/fixtures/press-glass-level.json";
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    engine::Result<engine::Value> level = engine::ParseJson(text.str(), path);
    engine::Result<engine::Value> fields = engine::ParseJson(controller, "controller fields");
    EXPECT_TRUE(level.ok() && fields.ok()) << (level.ok() ? fields.error() : level.error());
    engine::Template t;
    t.path = "levels/press-level";
    if (level.ok() && fields.ok()) {
        t.root = std::move(level.value());
        engine::Value& manager = t.root.Find("components")->items().front();
        for (auto& [name, value] : fields.value().members()) {
            manager.Set(name, std::move(value));
        }
    }
    return t;
}

class PressTest : public game_testing::ShellFixture {
protected:
    /// Scene 0 with `json` in place of the shipped level, on game level `gameLevel`.
    PlayerManager& Load(engine::Template json = GlassLevel(), int gameLevel = 1) {
        Start(0);
        if (PlayerManager* shipped = PlayerManager::instance.GetLive()) {
            engine::Destroy(&shipped->object());
            Frames(1);
        }
        GameManager::instance.GetLive()->level = gameLevel;
        LevelManager& lm = *LevelManager::instance.GetLive();
        // Told apart by colour; none has a texture until the stage hands one over.
        cuttingOut.SetColor(engine::Color(1, 0, 0, 1));
        cuttingOutIOS.SetColor(engine::Color(0, 1, 0, 1));
        for (engine::Material* m : {&cuttingOut, &cuttingIn, &cuttingOutIOS, &cuttingInIOS}) {
            m->SetMainTexture(nullptr);
        }
        lm.sandCuttingOut = &cuttingOut;
        lm.sandCuttingIn = &cuttingIn;
        lm.sandCuttingOutIOS = &cuttingOutIOS;
        lm.sandCuttingInIOS = &cuttingInIOS;
        level = std::move(json);
        root = engine::Instantiate(level);
        EXPECT_NE(root, nullptr);
        Frames(1);
        pm = PlayerManager::instance.GetLive();
        EXPECT_NE(pm, nullptr);
        pm->onPressed.AddListener([this] {
            pressTimes.push_back(world->time.time());
            pressHeights.push_back(Presser().transform().position().y);
        });
        pm->onCrushedCompletely.AddListener(
            [this] { crushedAfter.push_back(static_cast<int>(pressTimes.size())); });
        pm->onStopPainting.AddListener([this] { ++stopPaintings; });
        return *pm;
    }

    SceneObject& Find(const std::string& path) {
        SceneObject* o = root ? root->Find(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    SceneObject& Presser() { return Find("Pivot/Presser"); }
    /// The painted block; the stage takes it out of the vessel.
    SceneObject& Block() { return *pm->paintedSliceableMesh.Get(); }
    UIManager& ui() { return *UIManager::instance.GetLive(); }
    bool SmashButtonShown() { return ui().smashBG->object().activeSelf(); }
    void Hold(bool held) { LevelManager::instance.GetLive()->ToggleSmashing(held); }

    /// Runs frames until `done` holds, at most `seconds` of real time; whether it came to hold.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) {
                return true;
            }
            Frames(1);
        }
        return done();
    }

    /// Starts the layer's pressing stage and runs its preparation to the presser's landing.
    void Prepare() {
        pm->StartRoutine(pm->StartPressing());
        ASSERT_TRUE(RunUntil([this] { return SmashButtonShown(); }, 4));
    }
    /// Holds the smash button until the layer's stage has ended.
    void PressThrough() {
        const int layer = pm->currentSandLayer;
        Hold(true);
        ASSERT_TRUE(RunUntil([&] { return pm->currentSandLayer == layer + 1; }, 8));
    }

    engine::Material cuttingOut, cuttingIn, cuttingOutIOS, cuttingInIOS;
    engine::Template level;
    SceneObject* root = nullptr;
    PlayerManager* pm = nullptr;
    std::vector<double> pressTimes;  // game time of each onPressed
    std::vector<float> pressHeights; // presser height at each onPressed (where it landed)
    std::vector<int> crushedAfter;   // presses counted when onCrushedCompletely came
    int stopPaintings = 0;
};

// ---- preparation -------------------------------------------------------------------------------

TEST_F(PressTest, PreparationPaintsTheMostPouredColourAndLowersThePresserOntoTheSand) {
    PlayerManager& p = Load();
    p.pouredAmounts = {2, 5, 5};
    p.canPickColor = true;
    p.StartRoutine(p.StartPressing());
    EXPECT_FALSE(p.canPickColor);

    const engine::Color base = p.colors[1];
    EXPECT_EQ(Find("Vessel/Fillings/Filling0").Get<engine::PaintableTexture>()->fillColor(), base);
    SceneObject& painter = Find("Vessel/Painter");
    EXPECT_TRUE(painter.activeSelf());
    EXPECT_EQ(painter.Get<engine::PaintSphere>()->color, base);
    EXPECT_NEAR(painter.transform().localPosition().y, 1.2f, 1e-5f); // layer 0
    EXPECT_TRUE(engine::ApproxEqual(Presser().transform().localPosition(), Vec3(0.7f, 0, 0)));

    // The preparation takes 1.4 s and three physics steps of game time at 1.25, then the 0.8 s
    // descent at 1: the button must not come before that.
    Frames(static_cast<int>(1.4f / 1.25f / kFrame) - 2);
    EXPECT_FALSE(SmashButtonShown());
    EXPECT_EQ(stopPaintings, 0);
    ASSERT_TRUE(RunUntil([&] { return stopPaintings == 1; }, 0.5f));
    EXPECT_FLOAT_EQ(world->time.timeScale(), 1.0f);
    const double descentFrom = world->time.time();
    ASSERT_TRUE(RunUntil([&] { return SmashButtonShown(); }, 2));
    EXPECT_NEAR(world->time.time() - descentFrom, 0.8, 2.5 * kFrame);
    EXPECT_NEAR(Presser().transform().position().y, 10, 1e-4f);
    EXPECT_EQ(stopPaintings, 1);

    // Back in place and still: the block at its start, out of the vessel, and both bodies held.
    SceneObject& block = Block();
    EXPECT_EQ(block.parent(), nullptr);
    EXPECT_TRUE(engine::ApproxEqual(block.transform().position(), Vec3(1, 2, 3)));
    EXPECT_TRUE(block.Get<engine::RigidBody>()->isKinematic);
    EXPECT_FALSE(block.Get<engine::RigidBody>()->useGravity);
    SceneObject& filling = Find("Vessel/Fillings/Filling0");
    ASSERT_NE(filling.Get<engine::RigidBody>(), nullptr);
    EXPECT_TRUE(filling.Get<engine::RigidBody>()->isKinematic);
    // The filling went small and hidden, at the height it was made at.
    EXPECT_TRUE(engine::ApproxEqual(filling.transform().localScale(), Vec3(0.05f)));
    EXPECT_NEAR(filling.transform().position().y, 1, 1e-4f);

    SceneObject& inside = p.insidePaintHelper->object();
    EXPECT_FALSE(inside.activeSelf());
    EXPECT_EQ(inside.parent(), nullptr);
    EXPECT_TRUE(p.insidePaintHelper2->object().activeSelf()); // the second layer's comes later

    engine::Animator& dissolve = *p.glassMeshDissolveEffects[0];
    EXPECT_TRUE(dissolve.object().activeSelf());
    EXPECT_EQ(dissolve.speed, 0.0f);
    // The painter has passed the filling and is gone.
    EXPECT_FALSE(painter.activeSelf());
    EXPECT_TRUE(pressTimes.empty()); // nothing is pressed before the button is held
}

TEST_F(PressTest, TheSecondLayersBasePainterSweepsAcrossAtItsHeightAndBack) {
    PlayerManager& p = Load(GlassLevel(R"({ "defaultPainterHeight": 3.5 })"));
    p.currentSandLayer = 1;
    p.currentGlassMesh = p.glassMeshes[1];
    p.pouredAmounts = {0, 0, 1};
    world->time.SetTimeScale(1);
    p.PrearrangeGlassMeshColor();
    EXPECT_EQ(Find("Vessel/Fillings/Filling1").Get<engine::PaintableTexture>()->fillColor(),
              p.colors[2]);
    engine::Transform& painter = Find("Vessel/Painter").transform();
    EXPECT_TRUE(engine::ApproxEqual(painter.localPosition(), Vec3(0, 4.7f, -8)));
    float furthest = -8;
    ASSERT_TRUE(RunUntil(
        [&] {
            furthest = std::max(furthest, painter.localPosition().z);
            return !painter.object().activeSelf();
        },
        1.5f));
    EXPECT_NEAR(furthest, 8, 1e-4f);
    EXPECT_NEAR(painter.localPosition().z, -8, 1e-4f);
    EXPECT_NEAR(painter.localPosition().y, 4.7f, 1e-5f);
}

// ---- pressing ----------------------------------------------------------------------------------

TEST_F(PressTest, HoldingThroughoutGivesTenPressesThreeTenthsOfASecondApartAndThenTheStageEnds) {
    PlayerManager& p = Load();
    Prepare();
    Hold(true);
    ASSERT_TRUE(RunUntil([&] { return pressTimes.size() == 10; }, 5));
    for (size_t i = 1; i < pressTimes.size(); ++i) {
        EXPECT_NEAR(pressTimes[i] - pressTimes[i - 1], 0.3, 1.5 * kFrame) << i;
    }
    EXPECT_EQ(crushedAfter, std::vector<int>{8});
    EXPECT_TRUE(p.pulseEffect->isPlaying());

    // 0.15 s to the end of the tenth cycle, 0.2 s of delay, a 1 s rise to 25, then the end.
    const double tenth = pressTimes.back();
    ASSERT_TRUE(RunUntil([&] { return p.currentSandLayer == 1; }, 3));
    EXPECT_NEAR(world->time.time() - tenth, 1.35, 3 * kFrame);
    EXPECT_EQ(pressTimes.size(), 10u);
    EXPECT_EQ(crushedAfter.size(), 1u);
    EXPECT_FALSE(p.isHolding);
    EXPECT_NEAR(Presser().transform().position().y, 25, 1e-4f);
}

TEST_F(PressTest, EachPressLandsATenthLowerUntilTheSandIsGoneThenStampsFromWhereItStands) {
    // Released after every press so each return completes; the start height is 10.
    Load();
    Prepare();
    std::vector<float> rests;
    for (int press = 0; press < 9; ++press) {
        Hold(true);
        ASSERT_TRUE(
            RunUntil([&] { return pressTimes.size() == static_cast<size_t>(press + 1); }, 1))
            << press;
        Hold(false);
        Frames(30);
        rests.push_back(Presser().transform().position().y);
    }
    const std::vector<float> down = {9.0f, 8.9f, 8.8f, 8.7f, 8.6f, 8.5f, 8.4f, 8.3f, 8.3f};
    const std::vector<float> up = {10.0f, 9.9f, 9.8f, 9.7f, 9.6f, 9.5f, 9.4f, 9.3f, 9.5f};
    for (size_t i = 0; i < down.size(); ++i) {
        EXPECT_NEAR(pressHeights[i], down[i], 1e-4f) << "press " << i;
        EXPECT_NEAR(rests[i], up[i], 1e-4f) << "press " << i;
    }
    Hold(true);
    ASSERT_TRUE(RunUntil([&] { return pressTimes.size() == 10; }, 1));
    EXPECT_NEAR(pressHeights[9], 8.5f, 1e-4f);
}

TEST_F(PressTest, AReleaseHoldsThePresserTheDissolveAndTheTurnUntilTheNextHold) {
    PlayerManager& p = Load();
    Prepare();
    engine::Animator& dissolve = *p.glassMeshDissolveEffects[0];
    engine::Transform& pivot = Find("Pivot").transform();
    Frames(30);
    EXPECT_TRUE(pressTimes.empty()); // shown but not held: nothing happens
    EXPECT_EQ(dissolve.stateTime(), 0.0f);
    EXPECT_TRUE(engine::ApproxEqual(pivot.eulerAngles(), Vec3(0, 0, 0)));

    Hold(true);
    Frames(3);
    EXPECT_EQ(dissolve.speed, 0.55f);
    Hold(false); // the press in progress completes
    ASSERT_TRUE(RunUntil([&] { return pressTimes.size() == 1; }, 0.5f));
    Frames(20);
    const float y = Presser().transform().position().y;
    const float dissolved = dissolve.stateTime();
    const Vec3 turned = pivot.eulerAngles();
    EXPECT_GT(dissolved, 0.0f);
    EXPECT_FALSE(engine::ApproxEqual(turned, Vec3(0, 0, 0))); // it turned after the landing
    Frames(90);
    EXPECT_EQ(pressTimes.size(), 1u);
    EXPECT_EQ(Presser().transform().position().y, y);
    EXPECT_EQ(dissolve.stateTime(), dissolved);
    EXPECT_TRUE(engine::ApproxEqual(pivot.eulerAngles(), turned));

    const double heldAt = world->time.time();
    Hold(true);
    ASSERT_TRUE(RunUntil([&] { return pressTimes.size() == 2; }, 0.5f));
    EXPECT_NEAR(pressTimes[1] - heldAt, 0.15, 2 * kFrame); // the next press comes at once
    EXPECT_GT(dissolve.stateTime(), dissolved);
}

// ---- the end of a layer ------------------------------------------------------------------------

TEST_F(PressTest, AfterTheFirstLayerTheColourChoiceReopensForTheSecond) {
    PlayerManager& p = Load();
    p.pouredAmount = 4;
    p.pouredAmounts = {1, 3, 0};
    ui().colorsBG->object().SetActive(false);
    Prepare();
    EXPECT_FLOAT_EQ(world->time.timeScale(), 1.0f);
    PressThrough();

    EXPECT_FLOAT_EQ(world->time.timeScale(), 1.25f);
    EXPECT_EQ(p.currentSandLayer, 1);
    EXPECT_EQ(p.pouredAmount, 0);
    EXPECT_EQ(p.pouredAmounts, (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(p.canPickColor);
    EXPECT_FALSE(p.isHolding); // the stage lets go of the button for the player
    EXPECT_TRUE(ui().colorsBG->object().activeSelf());
    EXPECT_FALSE(SmashButtonShown());
    EXPECT_TRUE(p.floorColliders[1]->enabled());
    EXPECT_EQ(p.currentGlassMesh.GetLive(), p.glassMeshes[1].GetLive());
    EXPECT_TRUE(p.glassMeshes[1]->enabled());

    // The second filling now hears the presses too, and a new hold presses nothing yet.
    Hold(true);
    Frames(30);
    EXPECT_EQ(pressTimes.size(), 10u);
}

TEST_F(PressTest, BothLayersPressedCarryThePaintedBlockToTheCuttingPosition) {
    struct Case {
        bool ios;
    };
    for (Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.ios ? "ios" : "other");
        TearDown();
        trace.clear();
        pressTimes.clear();
        pressHeights.clear();
        crushedAfter.clear();
        stopPaintings = 0;
        SetUp();
        PlayerManager& p = Load();
        LevelManager::instance.GetLive()->ios = c.ios;
        Prepare();
        PressThrough();
        Hold(false);
        Prepare();
        EXPECT_FALSE(p.insidePaintHelper2->object().activeSelf());
        PressThrough();
        EXPECT_EQ(pressTimes.size(), 20u);
        EXPECT_EQ(crushedAfter, (std::vector<int>{8, 18}));

        SceneObject& block = Block();
        engine::Texture* painted = block.Get<engine::PaintableTexture>()->texture();
        // The second layer's inside: the first layer's was put away before the second was poured.
        engine::Texture* inside =
            p.insidePaintHelper2->object().Get<engine::PaintableTexture>()->texture();
        EXPECT_FALSE(SmashButtonShown());
        EXPECT_EQ(block.layer, engine::kIgnoreRaycastLayer);
        EXPECT_EQ(block.parent(), &Find("Cut/CameraCutTarget"));
        EXPECT_TRUE(Find("Cut").activeSelf());
        EXPECT_EQ(BriskTemplate::CameraManager::instance->FollowObj.Get(),
                  &Find("Cut/RealCameraTarget"));
        EXPECT_TRUE(engine::ApproxEqual(Find("Knife").transform().position(), Vec3(3, 5, 4)));
        EXPECT_TRUE(PlayerManager::waitCutObjectMoveX) << "the knife waits while the block comes";
        EXPECT_TRUE(block.activeSelf());
        EXPECT_TRUE(block.Get<engine::MeshRenderer>()->enabled());
        for (const char* hidden : {"Vessel/Fillings/Filling0", "Vessel/Fillings/Filling1",
                                   "Vessel/Dissolve0", "Vessel/Dissolve1"}) {
            EXPECT_FALSE(Find(hidden).activeSelf()) << hidden;
        }
        // The sand-cutting material for this platform, with the block's own paint; the cut
        // faces show the inside paint that has seen both layers.
        engine::MeshRenderer& renderer = *block.Get<engine::MeshRenderer>();
        engine::Material& outside = c.ios ? cuttingOutIOS : cuttingOut;
        engine::Material& cutFace = c.ios ? cuttingInIOS : cuttingIn;
        engine::Material& otherFace = c.ios ? cuttingIn : cuttingInIOS;
        EXPECT_EQ(renderer.material()->GetColor("_Color"), outside.GetColor("_Color"));
        EXPECT_EQ(renderer.material()->mainTexture(), painted);
        EXPECT_EQ(outside.mainTexture(), nullptr); // the shared material is untouched
        EXPECT_EQ(cutFace.mainTexture(), inside);
        EXPECT_EQ(otherFace.mainTexture(), nullptr);

        ASSERT_TRUE(RunUntil([&] { return p.canCut; }, 1.5f));
        EXPECT_TRUE(p.isCutting);
        EXPECT_FALSE(PlayerManager::waitCutObjectMoveX);
        EXPECT_TRUE(engine::ApproxEqual(block.transform().localPosition(), Vec3(0, 0, 0)));
        // The same turn, whichever Euler angles read it back.
        EXPECT_NEAR(
            std::abs(glm::dot(block.transform().localRotation(), engine::EulerToQuat({0, 180, 0}))),
            1, 1e-4f);
        EXPECT_TRUE(engine::ApproxEqual(block.transform().localScale(), Vec3(0.2f, 0.2f, 0.2f)));
        EXPECT_TRUE(
            engine::ApproxEqual(Find("Cut/LastCutPos").transform().position(), Vec3(1, 3, 2)));
        EXPECT_FALSE(block.activeSelf());
        SceneObject& finalBlock = Find("Cut/FinalBlock");
        EXPECT_TRUE(finalBlock.activeSelf());
        EXPECT_TRUE(Find("Cut/FinalObject").activeSelf());
        EXPECT_EQ(finalBlock.Get<engine::MeshRenderer>()->sharedMaterial(), renderer.material());
        EXPECT_EQ(finalBlock.Get<engine::MeshRenderer>()->material()->mainTexture(), painted);
        Frames(2);
        EXPECT_TRUE(engine::ApproxEqual(Find("Vessel").transform().position(), Vec3(20, -20, 20)));
        EXPECT_FLOAT_EQ(world->time.timeScale(), 1.0f);
        EXPECT_EQ(p.currentSandLayer, 2);
    }
}

TEST_F(PressTest, CuttingStartsFromTheCutPointItHasReached) {
    PlayerManager& p = Load();
    p.currentSandLayer = 1;
    p.cutIndex = 1;
    p.CompleteSmashingStage();
    ASSERT_TRUE(RunUntil([&] { return p.canCut; }, 1.5f));
    EXPECT_NEAR(Find("Cut/LastCutPos").transform().position().y, 2.5f, 1e-4f);
}

TEST_F(PressTest, ALateEndOfStageAfterBothLayersChangesNothing) {
    PlayerManager& p = Load();
    p.currentSandLayer = 2;
    p.canPickColor = false;
    p.CompleteSmashingStage();
    EXPECT_EQ(p.currentSandLayer, 2);
    EXPECT_FALSE(p.canPickColor);
    EXPECT_FALSE(Find("Cut").activeSelf());
}

// ---- hints -------------------------------------------------------------------------------------

TEST_F(PressTest, OnLevelTwoTheHintsSayHowToCrushAndPourAndTheButtonHidesThem) {
    struct Case {
        int level;
        bool hints;
    };
    for (Case c : {Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.level);
        TearDown();
        trace.clear();
        pressTimes.clear();
        SetUp();
        Load(GlassLevel(), c.level);
        BriskTemplate::TutorialPanel& tutorial = *ui().tutorialPanel;
        tutorial.Active(false);
        Prepare();
        EXPECT_EQ(tutorial.object().activeSelf(), c.hints);
        if (c.hints) {
            EXPECT_EQ(tutorial.instruction->text(), "HOLD TO CRUSH");
            EXPECT_FALSE(tutorial.hand->object().activeSelf());
        }
        Hold(true);
        EXPECT_FALSE(tutorial.object().activeSelf());
        PressThrough();
        EXPECT_EQ(tutorial.object().activeSelf(), c.hints);
        if (c.hints) {
            EXPECT_EQ(tutorial.instruction->text(), "HOLD TO POUR");
            Hold(false); // a release hides it as well
            EXPECT_FALSE(tutorial.object().activeSelf());
        }
    }
}

// ---- incomplete levels -------------------------------------------------------------------------

TEST_F(PressTest, WithoutDecorationsTheStageStillRunsToItsEnd) {
    // No dissolve animations, pulse effect, painter or inside paint: the player can still
    // press the layer through.
    PlayerManager& p = Load(GlassLevel(R"({ "glassMeshDissolveEffects": [], "pulseEffect": null,
        "defaultPainter": null, "insidePaintHelper": null, "insidePaintHelper2": null })"));
    Prepare();
    PressThrough();
    EXPECT_EQ(pressTimes.size(), 10u);
    EXPECT_TRUE(p.canPickColor);
}

TEST_F(PressTest, WithoutAPresserThePreparationStopsQuietly) {
    PlayerManager& p = Load(GlassLevel(R"({ "presserNew": null })"));
    p.canPickColor = true;
    p.StartRoutine(p.StartPressing());
    Frames(240);
    EXPECT_FALSE(p.canPickColor);
    EXPECT_FALSE(SmashButtonShown());
    EXPECT_EQ(stopPaintings, 0);
}

} // namespace

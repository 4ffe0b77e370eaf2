// The level controller in the real scene 0 (its shell, managers and camera rig), with a small
// level template of our own in place of the shipped one, so each test shows one rule.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Json.h"
#include "engine/content/Template.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/Tween.h"
#include "engine/tween/ValueTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "game/ShellFixture.h"
#include "game/level/GlassMesh.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/InputManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"

namespace {

using BriskTemplate::CameraManager;
using BriskTemplate::GameManager;
using BriskTemplate::LevelManager;
using BriskTemplate::UIManager;
using engine::SceneObject;

/// A glass level that passes every load-time check; `fields` adds or replaces controller
/// fields (a later key wins), `children` adds objects under the root.
std::string LevelJson(const std::string& fields = "", const std::string& children = "") {
    // The two arguments are pasted into raw text, so a non-empty one must start with its own
    // comma: fields follows finalObjectImage inside the controller, children follows Draggables in
    // the root's list. With an added activeKnifeIndex of 3 the object holds the key twice, first 1
    // and then 3, and the 3 counts.
    return R"({ "name": "Level",
      "components": [{ "type": "PlayerManager",
        "colors": ["#F2545B", "#F7C548", "#3C91E6"],
        "lastObjectColors": ["#FF0000", "#00FF00", "#0000FF"],
        "requiredColors": [2, 0, 1],
        "requiredPourAmounts": [40, 50],
        "glassMeshes": ["/Level/Vessel/Fillings/Filling0"],
        "presserNew": "/Level/Presser",
        "katanaChildAS": "/Level/Knives",
        "cutPoints": "/Level/CutPoints",
        "paintedSliceableMesh": "/Level/Painted",
        "activeKnifeIndex": 1,
        "finalObjectImage": "sprites/star")" +
           fields + R"( }],
      "children": [
        { "name": "Knives", "components": [{ "type": "AudioSource" }], "children": [
          { "name": "A", "children": [{ "name": "a0" }, { "name": "a1" }, { "name": "a2" }] },
          { "name": "B", "children": [{ "name": "b0" }, { "name": "b1" }, { "name": "b2" }] } ] },
        { "name": "CutPoints", "children": [{ "name": "c0" }, { "name": "c1" }] },
        { "name": "Presser", "components": [{ "type": "AudioSource" }] },
        { "name": "Painted", "transform": { "position": [1, 2, 3] } },
        { "name": "Vessel", "children": [
          { "name": "Glass", "components": [
            { "type": "MeshFilter", "mesh": { "primitive": "box" } },
            { "type": "MeshRenderer", "materials": ["materials/runner-foam"] }] },
          { "name": "Fillings", "children": [
            { "name": "Filling0", "components": [{ "type": "GlassMesh" }] }] }] },
        { "name": "Kap", "children": [{ "name": "d0", "active": false }, { "name": "d1", "active": false }] },
        { "name": "Layers", "children": [
          { "name": "L0", "components": [{ "type": "FlagPart" }] },
          { "name": "L1", "components": [{ "type": "FlagPart" }] },
          { "name": "L2", "components": [{ "type": "FlagPart" }] }] },
        { "name": "Path", "components": [{ "type": "Spline", "points": [[0, 0, 0], [0, 0, 10]] }] },
        { "name": "Laser", "active": false, "components": [
          { "type": "SplineFollower", "spline": "/Level/Path", "speed": 1 }] },
        { "name": "Fractured", "children": [{ "name": "f0" }, { "name": "f1" }, { "name": "f2" }, { "name": "f3" }] },
        { "name": "Draggables", "children": [
          { "name": "p0", "components": [{ "type": "DraggableObject" }] },
          { "name": "p1", "components": [{ "type": "DraggableObject" }] },
          { "name": "p2", "components": [{ "type": "DraggableObject" }] }] })" +
           children + R"(
      ] })";
}

/// The fields that make the test level a shattering one.
const std::string kShattering =
    R"(, "laser": "/Level/Laser", "fracturedSubstance": "/Level/Fractured",
        "flagParts": ["/Level/Layers/L0", "/Level/Layers/L1", "/Level/Layers/L2"])";

// Bad JSON is recorded as a test failure but does not stop the test: the caller then gets a
// template with its path and no root content. The path matters to the refusal test below, which
// expects each build error to begin with this template's file.
engine::Template Parse(const std::string& json) {
    engine::Result<engine::Value> value = engine::ParseJson(json, "levels/test-level.json");
    EXPECT_TRUE(value.ok()) << value.error();
    engine::Template t;
    t.path = "levels/test-level";
    if (value.ok()) {
        t.root = std::move(value.value());
    }
    return t;
}

// Runs the controller inside the real scene 0 while a template built from text stands in for the
// level. Load is the usual way in and sets level and root; Find works only after it. BuildError
// needs just a started world, and Fresh lets one test go through several worlds in turn.
class PlayerManagerTest : public game_testing::ShellFixture {
protected:
    /// Scene 0 without its shipped level, then `json` as the level; `before` runs between.
    PlayerManager& Load(const std::string& json, const std::function<void()>& before = {}) {
        // The shipped controller has to be gone before the test level arrives, because a live
        // controller keeps its place as the instance when a second one appears. The frame after
        // the destroy comes before anything new is made.
        Start(0);
        if (PlayerManager* shipped = PlayerManager::instance.GetLive()) {
            engine::Destroy(&shipped->object());
            Frames(1);
        }
        if (before) {
            // At this point the scene's managers exist but the test level's controller does not,
            // so values set on them here are in place when the controller first runs. Setting them
            // after Load would be too late for whatever it reads only in that first frame.
            before();
        }
        level = Parse(json);
        root = engine::Instantiate(level);
        EXPECT_NE(root, nullptr);
        // This frame gives the new controller its first run, so tests see its wiring already done
        // when Load returns.
        Frames(1);
        PlayerManager* p = PlayerManager::instance.GetLive();
        EXPECT_NE(p, nullptr);
        return *p;
    }

    // Paths are relative to the level's root, so a test asks for Knives/A where a template field
    // would say /Level/Knives/A. A missing object fails the test with the path in the message.
    SceneObject& Find(const std::string& path) {
        SceneObject* o = root ? root->Find(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    /// The error text of building `json`, empty when it builds.
    std::string BuildError(const std::string& json) {
        // Building stops short of Load's steps: no controller becomes the test's level and no
        // frame runs. What comes back is therefore the verdict of the load-time checks alone, and
        // many templates can be tried in one world.
        engine::Template t = Parse(json);
        auto built = engine::BuildTemplate(*world, t, {}, *library);
        if (built.ok()) {
            // A template that builds leaves real objects in the world, so they are discarded
            // before the next case is tried.
            for (SceneObject* o : *built) {
                world->Discard(*o);
            }
            return {};
        }
        return built.error();
    }

    /// A new world and store, for each case of a table that loads a level.
    void Fresh() {
        // The order counts: the old world ends first, then the trace is emptied, so lines written
        // during the teardown do not reach the next case, and only then does a new world start.
        // The next Load sets root again; until then it must not be used.
        TearDown();
        trace.clear();
        SetUp();
    }

    // Both accessors dereference the live instance, so they may be called only once scene 0 is up,
    // which includes the function handed to Load.
    UIManager& ui() { return *UIManager::instance.GetLive(); }
    LevelManager& levelManager() { return *LevelManager::instance.GetLive(); }

    engine::Template level;
    // Set by Load and null before it. The fixture only points at the object; the world holds it.
    SceneObject* root = nullptr;
};

// ---- first run ---------------------------------------------------------------------------------

TEST_F(PlayerManagerTest, FirstRunWiresTheLevel) {
    PlayerManager& p = Load(LevelJson());
    // Frames are stepped in scaled time from here on: the laser test below counts 1.25/60 of a
    // second for each one.
    EXPECT_FLOAT_EQ(world->time.timeScale(), 1.25f);
    EXPECT_EQ(p.um.GetLive(), &ui());
    // The template sets neither list, so the controller itself sizes them to three zeros. A choice
    // not yet made therefore reads as colour 0, which an index check cannot tell from a real pick
    // of the first colour.
    EXPECT_EQ(p.pouredAmounts, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(p.chosenColors, (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(engine::ApproxEqual(p.paintedSliceableMeshStartPos, engine::Vec3(1, 2, 3)));
    EXPECT_EQ(p.currentGlassMesh.GetLive(), p.glassMeshes[0].GetLive());
    EXPECT_EQ(p.draggableObjectAmount, 0); // draggableObjects is not set

    // The swatches are matched to the palette by child order, so reordering the panel's children
    // would show a player a colour other than the one the button picks.
    const SceneObject& swatches = ui().colorPanel->object().child(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(swatches.child(i).Get<engine::Image>()->color, p.colors[static_cast<size_t>(i)])
            << i;
    }
    EXPECT_EQ(ui().finalObject->object().child(0).Get<engine::Image>()->sprite, p.finalObjectImage);

    SceneObject* container = p.sandContainer.GetLive();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->name, "sand-container");
    EXPECT_EQ(container->parent(), nullptr);
    EXPECT_TRUE(engine::ApproxEqual(container->transform().position(), engine::Vec3(0, 0, 0)));
}

TEST_F(PlayerManagerTest, ASecondControllerLeavesTheFirstInCharge) {
    PlayerManager& first = Load(LevelJson());
    // The second controller neither takes over the instance nor has its object removed. No frame
    // runs after the Add, so this covers only what happens at the moment it joins.
    SceneObject& other = world->CreateObject("Other");
    other.Add<PlayerManager>();
    EXPECT_EQ(PlayerManager::instance.GetLive(), &first);
    EXPECT_TRUE(other.IsLive());
}

TEST_F(PlayerManagerTest, ColourButtonsTakePressesInAGlassLevelAndTapsInAOneBigSandLevel) {
    struct Case {
        bool oneBig;
    };
    for (Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.oneBig ? "one big sand" : "glass");
        Fresh();
        // The one-big-sand case also lists three flagParts, since the load-time check refuses such
        // a level with fewer layers.
        Load(LevelJson(
            c.oneBig
                ? R"(, "isOneBigSand": true, "flagParts": ["/Level/Layers/L0", "/Level/Layers/L1", "/Level/Layers/L2"])"
                : ""));
        // Each button carries two ways to react, a Button and a PointerTrigger, and just one of
        // them may be enabled. With both on, a single touch could be answered twice; with both
        // off, the colour could not be chosen.
        for (engine::Button* b :
             {ui().colorButton0.Get(), ui().colorButton1.Get(), ui().colorButton2.Get()}) {
            EXPECT_EQ(b->enabled(), c.oneBig);
            EXPECT_EQ(b->object().Get<engine::PointerTrigger>()->enabled(), !c.oneBig);
        }
        CameraManager& rig = *CameraManager::instance.GetLive();
        if (c.oneBig) {
            EXPECT_TRUE(engine::ApproxEqual(rig.offset, engine::Vec3(8.54f, 5.3f, -8.34f)));
        }
    }
}

TEST_F(PlayerManagerTest, OneBigSandLevelPlacesTheCameraRigForTheBigBlock) {
    Load(LevelJson(
        R"(, "isOneBigSand": true, "flagParts": ["/Level/Layers/L0", "/Level/Layers/L1", "/Level/Layers/L2"])"));
    CameraManager& rig = *CameraManager::instance.GetLive();
    EXPECT_TRUE(engine::ApproxEqual(rig.offset, engine::Vec3(8.54f, 5.3f, -8.34f)));
    // The rig eases toward its follow target every physics step, so its pose is read before one.
    PlayerManager& p = *PlayerManager::instance.GetLive();
    // Load has already run a frame, so OnStart is called again by hand to put the rig back at its
    // starting pose, and both checks follow before another frame can move it.
    p.OnStart();
    EXPECT_TRUE(engine::ApproxEqual(rig.transform().position(), engine::Vec3(0, 4, -20.64f)));
    EXPECT_TRUE(engine::ApproxEqual(rig.transform().eulerAngles(), engine::Vec3(5, 0, 0)));
}

TEST_F(PlayerManagerTest, ShowsOneKnifeModelOfTheGroupForItsPlatform) {
    struct Case {
        bool ios;
        bool presentation;
        int knifeType;
        const char* shown;
    };
    // Two choices combine: ios picks the group, and the index comes from activeKnifeIndex, or from
    // knifeType in a presentation. In the last row knifeType is 0 while activeKnifeIndex is 1, and
    // b0 is expected: zero is a real choice there, not a sign to fall back.
    const Case cases[] = {
        {false, false, 0, "A/a1"}, // activeKnifeIndex 1
        {true, false, 0, "B/b1"},
        {false, true, 2, "A/a2"}, // the presentation's knife type wins
        {true, true, 0, "B/b0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Fresh();
        Load(LevelJson(), [&] {
            levelManager().ios = c.ios;
            levelManager().isMakingCreativeVideo = c.presentation;
            levelManager().knifeType = static_cast<LevelManager::KnifeType>(c.knifeType);
        });
        EXPECT_EQ(Find("Knives/A").activeSelf(), !c.ios);
        EXPECT_EQ(Find("Knives/B").activeSelf(), c.ios);
        // The flags are each object's own, so a hidden parent does not excuse its children: in the
        // first case a1 is the one model of the six that is on, and b0 to b2 must be off
        // themselves although group B is hidden already.
        for (const char* group : {"A/a", "B/b"}) {
            for (int i = 0; i < 3; ++i) {
                const std::string path = group + std::to_string(i);
                EXPECT_EQ(Find("Knives/" + path).activeSelf(), path == c.shown) << path;
            }
        }
    }
}

TEST_F(PlayerManagerTest, AKnifeTypeThisHolderLacksShowsNoneInsteadOfFailing) {
    Load(LevelJson(), [&] {
        levelManager().isMakingCreativeVideo = true;
        levelManager().knifeType = LevelManager::KnifeType::handSaw; // 5; the holder has 3
    });
    // The load-time check covers activeKnifeIndex, but knifeType comes from the level manager at
    // run time and can lie outside the group. Index 5 of 3 models must not fall back to
    // activeKnifeIndex either, so a1 is expected to be off with the others.
    for (const char* path : {"Knives/A/a0", "Knives/A/a1", "Knives/A/a2"}) {
        EXPECT_FALSE(Find(path).activeSelf()) << path;
    }
}

TEST_F(PlayerManagerTest, VesselDecorationFollowsTheSkyboxIndex) {
    struct Case {
        int skyboxIndex;
        const char* shown;
        const char* hidden;
    };
    // Both decorations start inactive, so the shown one must have been switched on. Index 1 gives
    // d1 while 2 and 7 both give d0; the 7 shows that the index is neither used directly as a
    // child number nor taken by odd and even.
    for (const Case& c :
         {Case{1, "Kap/d1", "Kap/d0"}, Case{2, "Kap/d0", "Kap/d1"}, Case{7, "Kap/d0", "Kap/d1"}}) {
        SCOPED_TRACE(c.skyboxIndex);
        Fresh();
        Load(LevelJson(R"(, "kap": "/Level/Kap")"),
             [&] { levelManager().skyboxIndex = c.skyboxIndex; });
        EXPECT_TRUE(Find(c.shown).activeSelf());
        EXPECT_FALSE(Find(c.hidden).activeSelf());
    }
}

TEST_F(PlayerManagerTest, PresentationWithoutAVesselDecorationTintsTheGlassVessel) {
    const engine::Color cup{0.2f, 0.4f, 0.6f, 1};
    // The template has a Kap object, but the controller's kap field is left unset, and it is the
    // field that decides. The tint is therefore expected on the vessel's glass.
    Load(LevelJson(), [&] {
        levelManager().isMakingCreativeVideo = true;
        levelManager().cupColor = cup;
        levelManager().skyboxColor.bottomColor = {1, 0, 0, 1};
        levelManager().skyboxColor.topColor = {0, 0, 1, 1};
    });
    engine::MeshRenderer* glass = Find("Vessel/Glass").Get<engine::MeshRenderer>();
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->material()->GetColor("_Color"), cup);
    // The shared material is untouched: the tint is on the renderer's own copy.
    EXPECT_NE(library->Get<engine::Material>("materials/runner-foam")->GetColor("_Color"), cup);
    // The skybox is checked only if the content library has that material. Unlike the glass, the
    // sky is the library's own material and not a copy, so its colours stay changed for whoever
    // uses it next; the bottom colour goes to _Color1 and the top to _Color2.
    if (library->Has(PlayerManager::kCustomSkyboxPath)) {
        engine::Material* sky = engine::RenderSettings::Current().skybox;
        ASSERT_EQ(sky, library->Get<engine::Material>(PlayerManager::kCustomSkyboxPath));
        EXPECT_EQ(sky->GetColor("_Color1"), engine::Color(1, 0, 0, 1));
        EXPECT_EQ(sky->GetColor("_Color2"), engine::Color(0, 0, 1, 1));
    }
}

// ---- the level's start -------------------------------------------------------------------------

TEST_F(PlayerManagerTest, StartShowsTheColourChoiceAndOnLevelTwoThePourHint) {
    struct Case {
        int level;
        bool hint;
    };
    for (Case c : {Case{2, true}, Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(c.level);
        Fresh();
        PlayerManager& p =
            Load(LevelJson(), [&] { GameManager::instance.GetLive()->level = c.level; });
        BriskTemplate::TutorialPanel& tutorial = *ui().tutorialPanel;
        const std::string textBefore = tutorial.instruction->text();
        // The panel is switched off first, so finding it active afterwards proves that OnStartGame
        // showed it.
        ui().colorPanel->object().SetActive(false);
        p.OnStartGame();
        EXPECT_TRUE(p.canPickColor);
        EXPECT_TRUE(ui().colorPanel->object().activeSelf());
        if (c.hint) {
            EXPECT_TRUE(tutorial.object().activeSelf());
            EXPECT_FALSE(tutorial.hand->object().activeSelf());
            EXPECT_EQ(tutorial.instruction->text(), "HOLD TO POUR");
            const engine::RectLayout& rect =
                *tutorial.instruction->object().Get<engine::RectLayout>();
            EXPECT_EQ(rect.anchorMin, engine::Vec2(0.5f, 0));
            EXPECT_EQ(rect.anchorMax, engine::Vec2(0.5f, 0));
            EXPECT_EQ(rect.anchoredPosition(), engine::Vec2(0, 540));
            EXPECT_EQ(rect.sizeDelta, engine::Vec2(700, 100));
        } else {
            EXPECT_EQ(tutorial.instruction->text(), textBefore);
        }
    }
}

TEST_F(PlayerManagerTest, TheStartButtonReachesTheControllerThroughTheLevelManager) {
    PlayerManager& p = Load(LevelJson());
    EXPECT_FALSE(p.canPickColor);
    // No frame runs between the call and the check: the level manager has to reach the controller
    // within StartGame itself.
    levelManager().StartGame();
    EXPECT_TRUE(p.canPickColor);
}

// ---- the laser stage ---------------------------------------------------------------------------

class LaserStageTest : public PlayerManagerTest {
protected:
    PlayerManager& LoadShattering() {
        PlayerManager& p = Load(LevelJson(kShattering + R"(, "canBeProcessed": true,
            "shatteredObjectMaterials": ["materials/runner-foam", "materials/runner-crust"])"));
        // These are set after Load's frame has run and before any press. The choices are a mixed
        // order, so a colour taken by layer number instead of by choice would show up as wrong.
        p.isShattering = true;
        p.chosenColors = {2, 0, 1};
        return p;
    }
    // The events are fired directly, with no pointer input and no frame, so their effects can be
    // checked on the very next line.
    void Press() { BriskTemplate::InputManager::instance.GetLive()->onPress.Invoke(); }
    void Release() { BriskTemplate::InputManager::instance.GetLive()->onRelease.Invoke(); }
};

TEST_F(LaserStageTest, FirstPressColoursTheShatteredObjectAndShowsTheLaser) {
    PlayerManager& p = LoadShattering();
    Press();
    EXPECT_TRUE(p.laser->object().activeSelf());
    EXPECT_TRUE(p.laser->follow);
    // Material i takes lastObjectColors at the index chosen for layer i. With choices 2, 0, 1 the
    // first material gets entry 2, the blue #0000FF, and the second gets entry 0, the red #FF0000.
    EXPECT_EQ(library->Get<engine::Material>("materials/runner-foam")->GetColor("_Color"),
              p.lastObjectColors[2]);
    EXPECT_EQ(library->Get<engine::Material>("materials/runner-crust")->GetColor("_Color"),
              p.lastObjectColors[0]);
    Release();
    EXPECT_FALSE(p.laser->follow);
    // The position is compared for exact equality after ten frames: a released laser stands still
    // and does not coast.
    const double stoppedAt = p.laser->position();
    Frames(10);
    EXPECT_EQ(p.laser->position(), stoppedAt);
    Press(); // later presses only let it move on
    EXPECT_TRUE(p.laser->follow);
}

TEST_F(LaserStageTest, OnceTheLaserIsThroughAPressChangesNothing) {
    PlayerManager& p = LoadShattering();
    // The laser is inactive in the template, so it must still be hidden after the press. Without
    // this guard the press would show it and set it moving as in the test above.
    p.isShattered = true;
    Press();
    EXPECT_FALSE(p.laser->object().activeSelf());
    EXPECT_FALSE(p.laser->follow);
}

TEST_F(LaserStageTest, TheCameraShakesWhileTheLaserMovesOnly) {
    PlayerManager& p = LoadShattering();
    Frames(5);
    EXPECT_FLOAT_EQ(p.shakeDuration, 0.1f); // no countdown before the laser moves
    Press();
    // A frame is 1/60 s scaled by 1.25, about 0.0208 s. Two frames take the countdown from 0.1 to
    // about 0.0583, and five add up to 0.104, just past its end.
    const float frame = 1.25f / 60;
    Frames(2);
    EXPECT_NEAR(p.shakeDuration, 0.1f - 2 * frame, 1e-5f);
    Frames(3); // 0.104 s of laser movement: the first shake, and a new interval
    // The length of the new interval is not fixed, so only its range of 0 to 0.2 is checked.
    EXPECT_GE(p.shakeDuration, 0.0f);
    EXPECT_LE(p.shakeDuration, 0.2f);
    Release();
    const float held = p.shakeDuration;
    Frames(5);
    EXPECT_EQ(p.shakeDuration, held);
}

// ---- the judgement -----------------------------------------------------------------------------

TEST_F(PlayerManagerTest, ColourJudgementComparesTheFirstThreeChoices) {
    struct Case {
        std::vector<int> required;
        std::vector<int> chosen;
        bool success;
    };
    const Case cases[] = {
        {{2, 0, 1}, {2, 0, 1}, true},
        {{2, 0, 1}, {2, 0, 0}, false},
        {{2, 0, 1}, {1, 0, 1}, false},
        {{2, 0, 1, 2}, {2, 0, 1}, true}, // a fourth entry plays no part
    };
    for (const Case& c : cases) {
        Fresh();
        PlayerManager& p = Load(LevelJson());
        // The lists are replaced after loading, so the template's own checks do not see them, and
        // the four-entry list reaches the judgement as it is.
        p.requiredColors = c.required;
        p.chosenColors = c.chosen;
        p.CheckSuccess();
        p.CheckSuccess(); // a second judgement changes nothing
        // Fresh emptied the trace for this case, so the count covers both calls above and must be
        // one.
        EXPECT_EQ(CountTraced("\"level_end\""), 1);
        EXPECT_TRUE(Traced(std::string("\"success\":") + (c.success ? "true" : "false")));
    }
}

TEST_F(PlayerManagerTest, TheThirdPlacedObjectOfThreeEndsTheLevel) {
    PlayerManager& p =
        Load(LevelJson(kShattering + R"(, "draggableObjects": "/Level/Draggables")"));
    // The amount is counted from the group's children; without the field it stays 0, as the
    // first-run test shows.
    EXPECT_EQ(p.draggableObjectAmount, 3);
    // These equal the template's requiredColors, so the level that the third placement ends is
    // judged a success.
    p.chosenColors = {2, 0, 1};
    p.PlaceDraggableObject();
    p.PlaceDraggableObject();
    EXPECT_FALSE(Traced("\"level_end\""));
    p.PlaceDraggableObject();
    EXPECT_TRUE(Traced("\"success\":true"));
}

TEST_F(PlayerManagerTest, EnteringTheTrophyRoomStopsEveryTweenFirst) {
    PlayerManager& p = Load(LevelJson());
    int completed = 0;
    // The tween would need a full second to finish. It must be inactive as soon as EnterTrophyRoom
    // returns, before the scene changes, and its completion must not fire: stopping it is not the
    // same as finishing it, and a late callback could touch objects of the scene being left.
    engine::Tween t = engine::TweenFloat(0, 1, 1, [](float) {}).OnComplete([&] { ++completed; });
    p.EnterTrophyRoom();
    EXPECT_FALSE(t.IsActive());
    Frames(3);
    EXPECT_EQ(world->activeSceneIndex(), 1);
    EXPECT_EQ(completed, 0);
}

// ---- load-time checks --------------------------------------------------------------------------

TEST_F(PlayerManagerTest, ATemplateThatWouldLeaveThePlayerStuckIsRefusedNamingTheField) {
    // One started world serves the whole table, because BuildError discards what it builds and no
    // case loads a level.
    Start(0);
    struct Case {
        const char* what;
        std::string json;
        const char* message;
    };
    const std::string oneBig =
        R"(, "isOneBigSand": true, "flagParts": ["/Level/Layers/L0", "/Level/Layers/L1", "/Level/Layers/L2"])";
    // Each row breaks one rule and keeps the rest intact, so the message can only come from that
    // rule. The small knife holder has two models in group A, which keeps activeKnifeIndex 1 valid
    // and leaves group B as the fault. The fractured row points at Layers, whose three children
    // fall one short of the four needed: a group for each of the three layers and the whole block.
    // Rows whose message is only a field name leave the wording open.
    const Case cases[] = {
        {"pour quota of zero", LevelJson(R"(, "requiredPourAmounts": [40, 0])"),
         "requiredPourAmounts[1]: must be greater than 0, got 0"},
        {"negative pour quota", LevelJson(R"(, "requiredPourAmounts": [-3, 40])"),
         "requiredPourAmounts[0]: must be greater than 0, got -3"},
        {"one quota for two layers", LevelJson(R"(, "requiredPourAmounts": [40])"),
         "requiredPourAmounts: a glass level needs a quota for each of its two layers, got 1"},
        {"cut points without children", LevelJson(R"(, "cutPoints": "/Level/Presser")"),
         "cutPoints: /Level/Presser has no children"},
        {"no cut points", LevelJson(R"(, "cutPoints": null)"),
         "cutPoints: the cutting stage needs its cut points"},
        {"two layers in a one-big-sand level",
         LevelJson(
             R"(, "isOneBigSand": true, "flagParts": ["/Level/Layers/L0", "/Level/Layers/L1"])"),
         "flagParts: a one-big-sand level drops three sand layers, got 2"},
        {"knife index past group A", LevelJson(R"(, "activeKnifeIndex": 3)"),
         "activeKnifeIndex: must name one of the 3 knife models of /Level/Knives/A, got 3"},
        {"negative knife index", LevelJson(oneBig + R"(, "activeKnifeIndex": -1)"),
         "activeKnifeIndex:"},
        {"group B smaller than group A",
         LevelJson(R"(, "katanaChildAS": "/Level/Holder")",
                   R"(, { "name": "Holder", "components": [{ "type": "AudioSource" }], "children": [
                 { "name": "A", "children": [{ "name": "a0" }, { "name": "a1" }] },
                 { "name": "B", "children": [{ "name": "b0" }] }] })"),
         "katanaChildAS: knife group B /Level/Holder/B has 1 models, fewer than group A's 2"},
        {"holder with one group", LevelJson(R"(, "katanaChildAS": "/Level/Presser")"),
         "needs two groups of knife models"},
        {"two colours", LevelJson(R"(, "colors": ["#FF0000", "#00FF00"])"),
         "colors: the three colour buttons need three colours"},
        {"required colour outside the palette", LevelJson(R"(, "requiredColors": [0, 1, 5])"),
         "requiredColors: 5 is not an index of colors"},
        {"no filling", LevelJson(R"(, "glassMeshes": [])"),
         "glassMeshes: needs at least one filling"},
        {"more layer presses than layers", LevelJson(kShattering + R"(, "totalProcessAmount": 4)"),
         "totalProcessAmount: must be between 1 and the 3 layers of flagParts, got 4"},
        {"no layer press at all", LevelJson(kShattering + R"(, "totalProcessAmount": 0)"),
         "totalProcessAmount:"},
        {"fractured block without its whole",
         LevelJson(kShattering + R"(, "fracturedSubstance": "/Level/Layers")"),
         "fracturedSubstance: needs a group of pieces per layer and the whole block"},
        {"an object to place that cannot be placed",
         LevelJson(kShattering + R"(, "draggableObjects": "/Level/Fractured")"),
         "draggableObjects: /Level/Fractured/f0 has no DraggableObject"},
    };
    for (const Case& c : cases) {
        // Two things are asked of an error: it names the file, the object and the component, and
        // it names the field. Someone editing content can then find the place without a debugger.
        const std::string error = BuildError(c.json);
        EXPECT_NE(error.find("content/levels/test-level.json: /Level: PlayerManager: "),
                  std::string::npos)
            << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    // What each kind does not use is not asked of it.
    EXPECT_EQ(BuildError(LevelJson(oneBig + R"(, "requiredPourAmounts": [])")), "");
    // A shattering level neither pours into a glass nor reaches the cutting stage, so empty quotas
    // and null cut points must both pass.
    EXPECT_EQ(
        BuildError(LevelJson(kShattering + R"(, "requiredPourAmounts": [], "cutPoints": null)")),
        "");
    // The unchanged template has to build, or the refusals above would prove nothing about the
    // fields they alter.
    EXPECT_EQ(BuildError(LevelJson()), "");
}

TEST_F(PlayerManagerTest, EveryLevelOfTheCycleNeedsItsTemplates) {
    Start(0);
    const auto managers = [](int levelCount) {
        return R"({ "name": "Managers", "components": [{ "type": "GameManager", "levelCount": )" +
               std::to_string(levelCount) + R"(, "levelLoopFrom": 1 }] })";
    };
    // Ten levels are shipped, so a count of 10 finds a template for each, while 11 asks for
    // levels/level-11 and is refused at load time and not when a player gets there.
    EXPECT_EQ(BuildError(managers(10)), "");
    const std::string error = BuildError(managers(11));
    EXPECT_NE(error.find("GameManager: levelCount: level 11 needs the template "
                         "\"levels/level-11\", which is missing"),
              std::string::npos)
        << error;
}

TEST_F(PlayerManagerTest, EveryShippedLevelLoadsAndRunsItsFirstFrame) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        Fresh();
        Start(0);
        // The first start has already built a level for the save's own number. The new number
        // takes effect only when a level is built again, hence the second load of scene 0.
        GameManager::instance.GetLive()->level = n;
        ASSERT_TRUE(world->LoadSceneNow(0));
        Frames(2);
        PlayerManager* p = PlayerManager::instance.GetLive();
        ASSERT_NE(p, nullptr);
        // The trace was emptied by Fresh, so a match here belongs to this level's run, and a
        // missing asset fails the level even though its controller came up.
        EXPECT_FALSE(Traced("file not found"));
        EXPECT_FALSE(Traced("diagnostic"));
    }
}

} // namespace

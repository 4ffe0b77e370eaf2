// A headless world for the cutting stage: every module registered as the executable does, the
// shell's managers added by hand (their own start-up left out), a level controller whose fields
// a test fills in, the knife, and the three pivot and part templates written here. Frames are
// 0.05 s of game time at time scale 1, so the stage's durations are whole frame counts.
//
// The stage laid out: the block is a 6 x 4 x 2 box under `finalObjects`, spanning y -2..2; the
// cut points step it right by one unit per cut, so each cut at x = 0 takes a one-unit slice;
// the ray point sits under x = 0.5, where every slice is.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Registration.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Json.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry_components/BendBinding.h"
#include "engine/geometry_components/BendDeformer.h"
#include "engine/geometry_components/Sliceable.h"
#include "engine/image/Texture.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"
#include "game/shell/DataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/InputManager.h"
#include "game/shell/LevelManager.h"
#include "game/slicing/CubeSlicer.h"
#include "game/slicing/CutManager.h"
#include "game/slicing/Katana.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"

namespace slicing_testing {

/// Remembers which scenes were asked for and builds none of them.
class RecordingScenes final : public engine::SceneSource {
public:
    // Each request is appended in order, repeats included, and then refused with false, so a test
    // can read `requested` without a scene taking the place of the stage.
    bool PrepareScene(int index) override {
        requested.push_back(index);
        return false;
    }
    void BuildScene(engine::World&, int) override {}
    int FindScene(std::string_view) override { return -1; }
    std::string SceneName(int) override { return {}; }
    std::vector<int> requested;
};

// The world owns the objects and components, and tests reach them through the raw pointers set by
// BuildShell and BuildLevel. A derived fixture calls this SetUp first, since those pointers are
// null before it, and must not use them once TearDown has reset the world.
class CutStageFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.05f;
    static constexpr const char* kCutSoundPath = "sounds/test-cut";

    void SetUp() override {
        // The sink is global and captures this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        engine::trace::SetSink([this](std::string_view line) { trace.emplace_back(line); });
        engine::SetQuietLog(true);
        store =
            std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreBackend>(saves));
        // The store and library are made current before the world exists, so code run by
        // registration or by a component's first frame finds them.
        engine::Store::SetCurrent(store.get());
        library =
            std::make_unique<engine::AssetLibrary>(std::string(SANDART_SOURCE_DIR) + "/content");
        engine::AssetLibrary::SetCurrent(library.get());
        world = std::make_unique<engine::World>(1);
        app::Options options;
        options.headless = true;
        app::RegisterEverything(*library, *world, options);
        world->SetSceneSource(&scenes);
        AddTemplates();
        // The shell comes before the level because BuildLevel hands `ui` to the player manager.
        BuildShell();
        BuildLevel();
        Frames(1); // first runs: the cut manager and the knife take their references
    }

    // The order matters. Tweens are stopped while the objects they may be moving still exist, and
    // the world goes while the library and store are still current, so a component being destroyed
    // can still reach both.
    void TearDown() override {
        engine::KillAllTweens();
        world.reset();
        engine::AssetLibrary::SetCurrent(nullptr);
        engine::Store::SetCurrent(nullptr);
        engine::trace::SetSink(nullptr);
        engine::SetQuietLog(false);
        // These two are static and outlive the world. Without the reset, a test that froze the
        // knife or changed its speed factor would pass that on to the next test in the same
        // process.
        PlayerManager::waitCutObjectMoveX = false;
        Katana::_Slowly = 2;
    }

    // ---- running ------------------------------------------------------------------------

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->Frame(kFrame);
        }
    }
    // Rounds to the nearest frame instead of cutting off, so a quotient that lands just under a
    // whole number does not lose a frame. Seconds(0.5f) runs 10 frames, 0.12 s is 2.4 frames and
    // runs 2, and less than half a frame runs none.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    int CountTraced(const std::string& part) const {
        int n = 0;
        for (const std::string& line : trace) {
            // Counts lines, not occurrences: a line holding `part` twice adds one, and an empty
            // `part` matches every line.
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    /// The traced lines of one event, in order.
    std::vector<std::string> Traced(const std::string& event) const {
        std::vector<std::string> lines;
        for (const std::string& line : trace) {
            // The closing quote is part of the search, so asking for "slice" does not also return
            // "slice_fell" lines.
            if (line.find("\"event\":\"" + event + "\"") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    /// The number after `"key":` in a traced line (NaN when it has none).
    static double Field(const std::string& line, const std::string& key) {
        const size_t at = line.find("\"" + key + "\":");
        // The 3 skips the two quotes and the colon: for "factor" the number starts 6 + 3 = 9
        // characters after the match. Only the first match is read, and a value that is text gives
        // 0, not NaN, because strtod finds no number there.
        return at == std::string::npos ? std::nan("")
                                       : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
    }
    int Taps(const char* kind) const {
        // The match needs the kind to follow directly after the haptic event's name in the line,
        // so a field traced between them would make this count 0.
        return CountTraced(std::string("\"haptic\",\"kind\":\"") + kind + "\"");
    }

    // ---- content --------------------------------------------------------------------------

    /// A template from JSON text, added to the library under `path`.
    void AddTemplate(const std::string& path, const std::string& json) {
        engine::Result<engine::Value> value = engine::ParseJson(json, path + ".json");
        // A failed ASSERT leaves only this function. SetUp carries on without the template, so the
        // first failure reported is the one to look at.
        ASSERT_TRUE(value.ok()) << value.error();
        auto t = std::make_unique<engine::Template>();
        t->path = path;
        t->root = std::move(value.value());
        ASSERT_TRUE(library->Add(path, std::move(t)));
    }

    void AddTemplates() {
        // Both pivots are made from this one text and start at factor 0; a slice counts as fully
        // bent at factor 1.
        const std::string deformer = R"({ "name": "Pivot", "components": [{ "type": "BendDeformer",
            "angle": -90, "factor": 0, "axis": "y", "bottomLimit": 3, "topLimit": 10,
            "limitMode": "limited" }] })";
        // The paths come from the classes under test, so the templates stay findable if a path
        // constant changes.
        AddTemplate(CutManager::kSliceBendDeformerPath, deformer);
        AddTemplate(CubeSlicer::kSlicedCubeBendDeformerPath, deformer);
        // Mesh and collider share one size. The box is 12 long about its centre, so a cube at the
        // origin spans x -6..6, and a cut at 1.5 leaves a right-hand part centred at (1.5 + 6) / 2
        // = 3.75.
        AddTemplate(CubeSlicer::kSlicedCubePath, R"({ "name": "SlicedCube", "components": [
            { "type": "MeshFilter", "mesh": { "primitive": "box", "size": [12, 1, 1] } },
            { "type": "MeshRenderer" },
            { "type": "BoxCollider", "size": [12, 1, 1] }] })");
    }

    void BuildShell() {
        data = &world->CreateObject("DataManager").Add<BriskTemplate::DataManager>();
        game = &world->CreateObject("GameManager").Add<BriskTemplate::GameManager>();
        // The knife's base speed factor is 2 at this level and 2.5 from level 4, so distances
        // worked out for the default stage rely on this 3.
        game->level = 3;
        levelManager = &Disabled<BriskTemplate::LevelManager>("LevelManager");
        input = &Disabled<BriskTemplate::InputManager>("InputManager");
        ui = &Disabled<BriskTemplate::UIManager>("UIManager");

        engine::SceneObject& label = world->CreateObject("AccuracyText");
        label.SetActive(false);
        label.Add<engine::RectLayout>();
        ui->accuracyText = &label.Add<engine::Text>();

        engine::SceneObject& panel = world->CreateObject("TutorialPanel");
        panel.Add<engine::RectLayout>();
        panel.Add<engine::CanvasGroup>();
        tutorial = &panel.Add<BriskTemplate::TutorialPanel>();
        panel.SetActive(false);
        engine::SceneObject& text = world->CreateObject("Instruction", &panel);
        text.Add<engine::RectLayout>();
        tutorial->instruction = &text.Add<engine::Text>();
        engine::SceneObject& hand = world->CreateObject("Hand", &panel);
        handRect = &hand.Add<engine::RectLayout>();
        tutorial->hand = &hand.Add<engine::Image>();
        ui->tutorialPanel = tutorial;

        engine::SceneObject& rigObject = world->CreateObject("CameraRig");
        rig = &rigObject.Add<BriskTemplate::CameraManager>();
        rig->SetEnabled(false);
        engine::SceneObject& confetti = world->CreateObject("Confetti", &rigObject);
        burst = &confetti.Add<engine::ParticleSystem>();
        // With the burst neither starting by itself nor already running, a burst seen playing in a
        // test was started by the code being tested.
        burst->playOnAwake = false;
        burst->Stop(true);
    }

    void BuildLevel() {
        engine::SceneObject& levelObject = world->CreateObject("Level");
        pm = &levelObject.Add<PlayerManager>();
        // Disabled before the first frame, so the controller does not run its own stage over the
        // values set below.
        pm->SetEnabled(false);
        pm->um = ui;

        engine::SceneObject& knife = Make("Knife", &levelObject);
        pm->katanaAS = &Sound(knife);
        // The knife takes this child as its blade on its first run, so it must exist before
        // SetUp's closing frame.
        engine::SceneObject& blade = Make("Blade", &knife);
        (void)blade;
        katana = &knife.Add<Katana>();
        // The knife's first run also writes this field, so a second knife made by a test replaces
        // this one here.
        pm->katana = &knife;
        engine::SceneObject& holder = Make("KnifeHolder", &levelObject);
        pm->katanaChildAS = &Sound(holder);
        auto clip =
            std::make_unique<engine::AudioClip>(std::vector<int16_t>(10000, 0), 1000); // 10 s
        // The raw pointer is taken before the move, which leaves `clip` empty; the library owns
        // the same clip afterwards. Of the three sound sources in the level, only this one gets a
        // clip here.
        pm->katanaChildAS->clip = clip.get();
        library->Add(kCutSoundPath, std::move(clip));
        cutPoint = &Make("KatanaCutPoint", &levelObject);
        // One unit above the block's top at y 2, so the knife starts clear of it, and in the
        // middle of the slice at x 0..1.
        cutPoint->transform().SetPosition({0.5f, 3, 0});

        engine::SceneObject& points = Make("CutPoints", &levelObject);
        for (int i = 0; i < 3; ++i) {
            engine::SceneObject& p = Make(("c" + std::to_string(i)).c_str(), &points);
            // Gives (-2, 1), (-1, 0.5) and (0, 0). The first x is where `finalObjects` already
            // stands, and each later one is a slice's width further right.
            p.transform().SetPosition(
                {-2.0f + static_cast<float>(i), 1.0f - 0.5f * static_cast<float>(i), 0});
        }
        pm->cutPoints = &points;
        // The knife knows the last-cut marker by this object name. No collider is added here, so
        // contact tests bring their own object of the same name.
        engine::SceneObject& marker = Make("LastCutPos", &levelObject);
        marker.transform().SetPosition({4, 1, 0});
        pm->lastCutPoint = &marker;
        engine::SceneObject& rayPoint = Make("SliceRayPoint", &levelObject);
        rayPoint.transform().SetPosition({0.5f, -10, 0});
        pm->sliceRayPoint = &rayPoint;

        engine::SceneObject& cutObjects = Make("CutObjects", &levelObject);
        pm->cutObjects = &cutObjects;
        engine::SceneObject& finalObjects = Make("FinalObjects", &cutObjects);
        // At x -2 the block, 6 wide, spans -5..1, so the cut at x = 0 parts off 0..1. What remains
        // ends at 0, and one step right brings its end back to 1 for the next cut.
        finalObjects.transform().SetPosition({-2, 0, 0});
        pm->finalObjects = &finalObjects;
        block = &Make("Block", &finalObjects);
        // The knife goes by this tag: leaving a collider tagged "Cut" clears the cut manager's
        // Split.
        block->tag = "Cut";
        engine::MeshFilter& filter = block->Add<engine::MeshFilter>();
        filter.SetMesh(engine::MakeBox({{6, 4, 2}, {1, 1, 1}, true}));
        engine::MeshRenderer& renderer = block->Add<engine::MeshRenderer>();
        outside.SetColor(engine::Color(1, 0.5f, 0.2f, 1));
        renderer.SetSharedMaterial(&outside);
        block->Add<engine::Sliceable>().SetCutFaceMaterial(&insideFirst);
        // The same size as the mesh, so the knife meets the collider exactly where there is
        // something to cut.
        block->Add<engine::BoxCollider>().size = {6, 4, 2};
        pm->finalPaintedSliceableMesh = block;
        engine::SceneObject& shown = Make("FinalObject", &levelObject);
        shown.transform().SetPosition({0, 5, 10});
        pm->finalObject = &shown;
        // Deliberately different from the (0, 5, 10) where `shown` starts, so moving it to its
        // last place is visible to a test.
        pm->lastObjectPos = {0, -1, 6};
        pm->lastObjectEuler = {0, 90, 0};

        engine::SceneObject& helper = Make("InsidePaintHelper2", &levelObject);
        engine::MeshRenderer& helperRenderer = helper.Add<engine::MeshRenderer>();
        // Of the fixture's three materials only this one has a main texture, which tells the
        // second inside layer from the first.
        insideSecond.SetMainTexture(&secondLayerTexture);
        helperRenderer.SetSharedMaterial(&insideSecond);
        pm->insidePaintHelper2 = &helperRenderer;

        engine::SceneObject& cuts = Make("CutManager", &levelObject);
        cm = &cuts.Add<CutManager>();
        cm->mainKatanaAS = &Sound(cuts);
        cm->_katanaCutPoint = cutPoint;
    }

    // ---- helpers ------------------------------------------------------------------------

    template <class T> T& Disabled(const char* name) {
        T& c = world->CreateObject(name).Add<T>();
        // Switched off in the same call that adds it, before a frame can run, which is what keeps
        // the manager's start-up out.
        c.SetEnabled(false);
        return c;
    }
    engine::SceneObject& Make(const char* name, engine::SceneObject* parent = nullptr) {
        return world->CreateObject(name, parent);
    }
    engine::AudioSource& Sound(engine::SceneObject& o) {
        engine::AudioSource& s = o.Add<engine::AudioSource>();
        // Keeps sources silent until something plays them, so a playing source is evidence of a
        // call.
        s.playOnAwake = false;
        return s;
    }

    /// Puts the knife's cut point at world height `y` (x stays inside the slice).
    void CutPointAt(float y) { cutPoint->transform().SetPosition({0.5f, y, 0}); }

    /// The deformer bending the open cut, or null.
    engine::BendDeformer* Deformer() const { return pm->sliceBendDeformer.GetLive(); }

    // Declared ahead of `store`, whose backend is built from it, so it is destroyed later.
    engine::MemorySaves saves;
    std::unique_ptr<engine::Store> store;
    std::unique_ptr<engine::AssetLibrary> library;
    std::unique_ptr<engine::World> world;
    RecordingScenes scenes;
    std::vector<std::string> trace;

    // Renderers in the world point at these members. They are declared after `world` and so would
    // be destroyed before it, which is why TearDown resets the world explicitly.
    engine::Material outside;
    engine::Material insideFirst;
    engine::Material insideSecond;
    engine::Texture secondLayerTexture{2, 2};

    BriskTemplate::DataManager* data = nullptr;
    BriskTemplate::GameManager* game = nullptr;
    BriskTemplate::LevelManager* levelManager = nullptr;
    BriskTemplate::InputManager* input = nullptr;
    BriskTemplate::UIManager* ui = nullptr;
    BriskTemplate::TutorialPanel* tutorial = nullptr;
    engine::RectLayout* handRect = nullptr;
    BriskTemplate::CameraManager* rig = nullptr;
    engine::ParticleSystem* burst = nullptr;
    PlayerManager* pm = nullptr;
    Katana* katana = nullptr;
    engine::SceneObject* cutPoint = nullptr;
    engine::SceneObject* block = nullptr;
    CutManager* cm = nullptr;
};

inline ::testing::AssertionResult Near(engine::Vec3 actual, engine::Vec3 expected,
                                       float tolerance = 1e-4f) {
    // Compares straight-line distance, not each axis: being off by 0.00008 on two axes is about
    // 0.00011 and fails the default tolerance. A NaN coordinate fails as well, because the
    // comparison is then false.
    if (glm::length(actual - expected) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

} // namespace slicing_testing

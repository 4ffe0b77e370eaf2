// A bare headless world for the level's parts: tweens and audio, a store in memory, the
// player's saved switches, and a level controller whose fields a test fills in by hand. Frames
// are 0.05 s of game time at time scale 1, so the parts' durations are whole frame counts.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/store/Store.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "game/level/PlayerManager.h"
#include "game/shell/DataManager.h"

namespace level_testing {

class LevelPartsFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.05f;

    void SetUp() override {
        engine::trace::SetSink([this](std::string_view line) { trace.emplace_back(line); });
        engine::SetQuietLog(true);
        store =
            std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreBackend>(saves));
        engine::Store::SetCurrent(store.get());
        library =
            std::make_unique<engine::AssetLibrary>(std::string(SANDART_SOURCE_DIR) + "/content");
        engine::AssetLibrary::SetCurrent(library.get());
        world = std::make_unique<engine::World>(1);
        world->AddSystem(std::make_unique<engine::TweenSystem>(*world), 0);
        world->AddSystem(std::make_unique<engine::AudioSystem>(), 900);

        data = &world->CreateObject("DataManager").Add<BriskTemplate::DataManager>();
        // The controller's first run wires a whole level; these parts only read its fields.
        engine::SceneObject& level = world->CreateObject("Level");
        pm = &level.Add<PlayerManager>();
        pm->SetEnabled(false);
        pm->chosenColors.assign(3, 0);
        // A level director a test adds reaches the controller the way the game's registration
        // connects it.
        PlayerManager::ConnectLevelButtons();
        material.SetColor(engine::Color(1, 1, 1, 1));
    }

    void TearDown() override {
        engine::KillAllTweens();
        world.reset();
        engine::AssetLibrary::SetCurrent(nullptr);
        engine::Store::SetCurrent(nullptr);
        engine::trace::SetSink(nullptr);
        engine::SetQuietLog(false);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->Frame(kFrame);
        }
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    engine::SceneObject& Make(const char* name, engine::SceneObject* parent = nullptr) {
        return world->CreateObject(name, parent);
    }

    /// A sound named `path` (the trace names what plays by its clip's path).
    engine::AudioClip* Clip(const std::string& path) {
        auto clip =
            std::make_unique<engine::AudioClip>(std::vector<int16_t>(10000, 0), 1000); // 10 s
        engine::AudioClip* raw = clip.get();
        library->Add(path, std::move(clip));
        return raw;
    }
    engine::AudioSource& Sound(engine::SceneObject& o, engine::AudioClip* clip = nullptr) {
        engine::AudioSource& s = o.Add<engine::AudioSource>();
        s.playOnAwake = false;
        s.clip = clip;
        return s;
    }

    /// A one-triangle skinned mesh with two blend shapes, drawn with the fixture's material.
    engine::SkinnedMeshRenderer& Skinned(engine::SceneObject& o) {
        engine::Mesh mesh;
        mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh.subMeshes = {{0, 1, 2}};
        mesh.blendShapes = {{"landed", {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {}},
                            {"crushed", {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}}, {}}};
        engine::SkinnedMeshRenderer& r = o.Add<engine::SkinnedMeshRenderer>();
        r.SetSharedMesh(std::move(mesh));
        r.SetSharedMaterial(&material);
        return r;
    }
    engine::MeshRenderer& Plain(engine::SceneObject& o) {
        engine::MeshRenderer& r = o.Add<engine::MeshRenderer>();
        r.SetSharedMaterial(&material);
        return r;
    }

    int CountTraced(const std::string& part) const {
        int n = 0;
        for (const std::string& line : trace) {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    int Taps(const char* kind) const {
        return CountTraced(std::string("\"haptic\",\"kind\":\"") + kind + "\"");
    }

    engine::MemorySaves saves;
    std::unique_ptr<engine::Store> store;
    std::unique_ptr<engine::AssetLibrary> library;
    std::unique_ptr<engine::World> world;
    std::vector<std::string> trace;
    engine::Material material; // shared by the test's renderers; each change goes to a copy
    BriskTemplate::DataManager* data = nullptr;
    PlayerManager* pm = nullptr;
};

inline ::testing::AssertionResult Near(engine::Vec3 actual, engine::Vec3 expected,
                                       float tolerance = 1e-4f) {
    if (glm::length(actual - expected) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

} // namespace level_testing

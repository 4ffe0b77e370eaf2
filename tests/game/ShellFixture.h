// The game's real scenes in a headless world: the shipped content, every module registered as
// the executable does, a store in memory, and helpers to run frames and press the screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Registration.h"
#include "engine/content/ContentScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/store/Store.h"
#include "platform/device/RunningPlatform.h"

namespace game_testing {

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::Current().width = 1080;
        engine::Screen::Current().height = 1920;
        platform::RunningPlatform::Set(platform::Platform::Other);
        engine::trace::SetSink([this](std::string_view line) { trace.emplace_back(line); });
        OpenStore();
        world = std::make_unique<engine::World>(1);
        library =
            std::make_unique<engine::AssetLibrary>(std::string(SANDART_SOURCE_DIR) + "/content");
        engine::AssetLibrary::SetCurrent(library.get());
        app::Options options;
        options.headless = true;
        app::RegisterEverything(*library, *world, options);
        scenes = std::make_unique<engine::ContentScenes>(*library);
        world->SetSceneSource(scenes.get());
        engine::SetQuietLog(true);
    }

    void TearDown() override {
        world.reset();
        engine::AssetLibrary::SetCurrent(nullptr);
        engine::Store::SetCurrent(nullptr);
        engine::trace::SetSink(nullptr);
        engine::SetQuietLog(false);
    }

    /// (Re)opens the store over the same saved values, as a restarted process would.
    void OpenStore() {
        store =
            std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreBackend>(saves));
        engine::Store::SetCurrent(store.get());
    }

    /// Scene 0 first (its managers), then `scene`, as the executable starts.
    void Start(int scene = 0) {
        ASSERT_TRUE(world->LoadSceneNow(0));
        if (scene != 0) {
            ASSERT_TRUE(world->LoadSceneNow(scene));
        }
        Frames(2);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->Frame(1.0f / 60);
        }
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    /// A tap at reference-screen pixels (origin bottom left), pressed for one frame.
    void Tap(float x, float y) {
        engine::Input::Current().QueuePointer({engine::PointerAction::Kind::Down, 0, {x, y}, true});
        Frames(1);
        engine::Input::Current().QueuePointer({engine::PointerAction::Kind::Up, 0, {x, y}, true});
        Frames(1);
    }

    bool Traced(const std::string& part) const {
        for (const std::string& line : trace) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    int CountTraced(const std::string& part) const {
        int n = 0;
        for (const std::string& line : trace) {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    engine::MemorySaves saves;
    std::unique_ptr<engine::Store> store;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::AssetLibrary> library;
    std::unique_ptr<engine::ContentScenes> scenes;
    std::vector<std::string> trace;
};

} // namespace game_testing

// Frames of play take nothing from the heap: the autoplay bot plays shipped levels of each kind
// headless and the frames of the cutting stage are counted. What a cut makes (its part, its
// pivot, the part's materials, the slicer's buffers) is made while the level loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "app/Game.h"
#include "game/level/PlayerManager.h"
#include "support/UniqueDir.h"

namespace {

namespace fs = std::filesystem;

/// Frames after the one that builds a scene that still belong to its load: its components'
/// first step, then that of the level template they instantiate.
constexpr uint64_t kSettleFrames = 2;

/// The stage counted here: the cutting of a glass or cube level.
bool Counted(const PlayerManager* pm) {
    return pm && pm->isCutting;
}

struct Allocating {
    uint64_t frame;
    size_t allocations;
};

struct LevelCase {
    int level;
    const char* kind;
};

class PlayAllocationTest : public testing::TestWithParam<LevelCase> {};

TEST_P(PlayAllocationTest, NoFrameOfTheCuttingStageAllocates) {
    const fs::path dir = testing_support::UniqueDir("sandart-play-allocations");
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.cycles = 1;
    options.level = GetParam().level;
    options.contentDir = std::string(SANDART_SOURCE_DIR) + "/content";
    options.dataDir = dir.string();
    app::Game game(options);
    ASSERT_EQ(game.Start(), 0);
    engine::World& world = game.world();

    uint64_t loads = world.sceneLoadCount();
    uint64_t loadFrame = world.time.frameCount();
    uint64_t played = 0;
    std::vector<Allocating> allocating;
    // The level's scene is the first; the run is over for this test when it hands over.
    while (!game.quitRequested() && world.activeSceneIndex() == 0 &&
           world.time.frameCount() < 20000) {
        const bool loading = world.time.frameCount() - loadFrame < kSettleFrames;
        const bool counted = Counted(PlayerManager::instance.GetLive());
        testing_alloc::StartCounting();
        game.Frame(app::Game::kHeadlessFrameSeconds);
        const size_t allocations = testing_alloc::StopCounting();
        if (world.sceneLoadCount() != loads) {
            loads = world.sceneLoadCount();
            loadFrame = world.time.frameCount();
            continue;
        }
        if (loading || !counted || world.activeSceneIndex() != 0) {
            continue;
        }
        ++played;
        if (allocations > 0) {
            allocating.push_back({world.time.frameCount(), allocations});
        }
    }
    EXPECT_NE(world.activeSceneIndex(), 0) << "the level never handed over";
    EXPECT_GT(played, 100u) << "too few frames counted to say anything";
    std::string list;
    for (size_t i = 0; i < allocating.size() && i < 12; ++i) {
        list += " frame " + std::to_string(allocating[i].frame) + ": " +
                std::to_string(allocating[i].allocations) + ";";
    }
    EXPECT_TRUE(allocating.empty())
        << allocating.size() << " of " << played << " frames of play allocated:" << list;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayAllocationTest,
                         testing::Values(LevelCase{1, "level1Glass"}, LevelCase{5, "level5Cube"},
                                         LevelCase{8, "level8Glass"}),
                         [](const testing::TestParamInfo<LevelCase>& info) {
                             return std::string(info.param.kind);
                         });

} // namespace

// Frames of play take nothing from the heap: the autoplay bot plays shipped levels of each kind
// headless and the frames of the cutting stage, of the stages before it (the glass pour and
// press, the one-big-sand layers), and the runner's frames in which its line changes, are
// counted. What a cut makes (its part, its pivot, the part's materials, the slicer's buffers)
// is made while the level loads, as are the press's bodies and the crushed pieces' wobbles;
// what a pickup or a throw makes (an item's copy, its model) while the course does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "app/Game.h"
#include "game/level/PlayerManager.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "support/UniqueDir.h"

namespace {

namespace fs = std::filesystem;

/// Frames after the one that builds a scene that still belong to its load: its components'
/// first step, then that of the level template they instantiate.
constexpr uint64_t kSettleFrames = 2;

/// The scenes of a cycle, by build index.
constexpr int kLevelScene = 0;
constexpr int kRunnerScene = 2;

/// The cutting stage of a glass or cube level; the stages before it (a glass or cube level's
/// pour and press, a one-big-sand level's layers and crushes); or the runner's pickups and
/// throws (the frames in which an item joins its line or leaves it).
enum class Stage { Cutting, PourAndPress, OneBigLayers, RunnerLine };

/// How many items the runner's line has, or -1 outside the runner.
int LineLength(engine::World& world) {
    const engine::SceneObject* stack =
        world.activeSceneIndex() == kRunnerScene ? world.FindObject("Stack") : nullptr;
    return stack ? stack->childCount() : -1;
}

/// The scene the stage is played in: the run is over for the test once it hands over.
int SceneOf(Stage stage) {
    return stage == Stage::RunnerLine ? kRunnerScene : kLevelScene;
}

/// Whether the level scene's frame about to run belongs to `stage`.
bool InLevelStage(engine::World& world, Stage stage) {
    const PlayerManager* pm = PlayerManager::instance.GetLive();
    if (world.activeSceneIndex() != kLevelScene || !pm) {
        return false;
    }
    switch (stage) {
    case Stage::Cutting:
        return pm->isCutting;
    case Stage::PourAndPress:
        return !pm->isCutting && !pm->isOneBigSand && !pm->isShattering;
    case Stage::OneBigLayers:
        return !pm->isCutting && pm->isOneBigSand;
    case Stage::RunnerLine:
        break;
    }
    return false;
}

/// Code listeners on the level's restart button: the game panel adds its own when it starts.
size_t RestartListeners() {
    const BriskTemplate::UIManager* ui = BriskTemplate::UIManager::instance.GetLive();
    const BriskTemplate::GamePanel* panel = ui ? ui->gamePanel.GetLive() : nullptr;
    const engine::Button* button = panel ? panel->restartButton() : nullptr;
    return button ? button->onClick.ListenerCount() : 0;
}

struct Allocating {
    uint64_t frame;
    size_t allocations;
};

struct LevelCase {
    int level;
    Stage stage;
    const char* name;
};

class PlayAllocationTest : public testing::TestWithParam<LevelCase> {};

TEST_P(PlayAllocationTest, NoFrameOfTheStageAllocates) {
    const LevelCase& param = GetParam();
    const fs::path dir = testing_support::UniqueDir("sandart-play-allocations");
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.cycles = 1;
    options.level = param.level;
    options.contentDir = std::string(SANDART_SOURCE_DIR) + "/content";
    options.dataDir = dir.string();
    app::Game game(options);
    ASSERT_EQ(game.Start(), 0);
    engine::World& world = game.world();

    uint64_t loads = world.sceneLoadCount();
    uint64_t loadFrame = world.time.frameCount();
    uint64_t played = 0;
    bool reached = false;
    std::vector<Allocating> allocating;
    while (!game.quitRequested() && world.time.frameCount() < 40000) {
        const bool inScene = world.activeSceneIndex() == SceneOf(param.stage);
        if (reached && !inScene) {
            break; // handed over
        }
        reached = reached || inScene;
        const bool loading = world.time.frameCount() - loadFrame < kSettleFrames;
        const bool inStage = InLevelStage(world, param.stage);
        const int lineBefore = LineLength(world);
        const size_t listenersBefore = RestartListeners();
        testing_alloc::StartCounting();
        game.Frame(app::Game::kHeadlessFrameSeconds);
        const size_t allocations = testing_alloc::StopCounting();
        const int lineAfter = LineLength(world);
        // The game panel's start is the panel's own (held to zero with the runner's panel),
        // not the stage's: its frame is left out.
        const bool panelStarted = RestartListeners() > listenersBefore;
        const bool counted = param.stage == Stage::RunnerLine
                                 ? lineBefore >= 0 && lineAfter >= 0 && lineBefore != lineAfter
                                 : inStage && !panelStarted;
        if (world.sceneLoadCount() != loads) {
            loads = world.sceneLoadCount();
            loadFrame = world.time.frameCount();
            continue; // this frame built a scene
        }
        if (loading || !counted) {
            continue;
        }
        ++played;
        if (allocations > 0) {
            allocating.push_back({world.time.frameCount(), allocations});
        }
    }
    EXPECT_TRUE(reached && world.activeSceneIndex() != SceneOf(param.stage))
        << "the stage's scene never handed over";
    EXPECT_GT(played, param.stage == Stage::RunnerLine ? 3u : 100u)
        << "too few frames counted to say anything";
    std::string list;
    for (size_t i = 0; i < allocating.size() && i < 12; ++i) {
        list += " frame " + std::to_string(allocating[i].frame) + ": " +
                std::to_string(allocating[i].allocations) + ";";
    }
    EXPECT_TRUE(allocating.empty())
        << allocating.size() << " of " << played << " frames of play allocated:" << list;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PlayAllocationTest,
    testing::Values(LevelCase{1, Stage::Cutting, "level1GlassCutting"},
                    LevelCase{5, Stage::Cutting, "level5CubeCutting"},
                    LevelCase{8, Stage::Cutting, "level8GlassCutting"},
                    // The press's bodies switched on, the block carried to the knife, the
                    // crushed pieces' wobbles (level 8 has the most pieces).
                    LevelCase{1, Stage::PourAndPress, "level1GlassPourAndPress"},
                    LevelCase{5, Stage::PourAndPress, "level5CubePourAndPress"},
                    LevelCase{8, Stage::PourAndPress, "level8GlassPourAndPress"},
                    // The layers' colours, the crushes, the carry and the cuts made while the
                    // block still stands on its layers.
                    LevelCase{3, Stage::OneBigLayers, "level3OneBigLayers"},
                    // Pickups and the finish gates that eat the line; a course with a wall
                    // that throws items off, and thrown items picked up again.
                    LevelCase{1, Stage::RunnerLine, "level1RunnerLine"},
                    LevelCase{10, Stage::RunnerLine, "level10RunnerLine"}),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

} // namespace

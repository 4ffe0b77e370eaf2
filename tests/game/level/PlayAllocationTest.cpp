// Frames of play take nothing from the heap: the autoplay bot plays shipped levels of each kind
// headless and the frames of each stage of a level (the glass pour and press, the one-big-sand
// layers, the laser and placing, the cutting), of the trophy room and of the runner (all of
// them, and those in which its line changes) are counted. What a cut makes (its part, its
// pivot, the part's materials, the slicer's buffers) is made while the level loads, as are the
// press's bodies and the crushed pieces' wobbles; what a pickup or a throw makes (an item's
// copy, its model) while the course does.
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

/// The scenes of a cycle, by build index.
constexpr int kLevelScene = 0;
constexpr int kRoomScene = 1;
constexpr int kRunnerScene = 2;

/// The cutting stage of a glass or cube level; the stages before it (a glass or cube level's
/// pour and press, a one-big-sand level's layers and crushes); or the laser level's stage once
/// its block has shattered (the revealed objects dragged to their places, each joining its
/// place's group); or every frame of the trophy room (the drag, the placement that saves the
/// level and pays, the confetti, the progress picture) or of the runner; or the runner's
/// pickups and throws (the frames in which an item joins its line or leaves it).
enum class Stage {
    Cutting,
    PourAndPress,
    OneBigLayers,
    LaserPlacing,
    TrophyRoom,
    Runner,
    RunnerLine
};

/// How many items the runner's line has, or -1 outside the runner.
int LineLength(engine::World& world) {
    const engine::SceneObject* stack =
        world.activeSceneIndex() == kRunnerScene ? world.FindObject("Stack") : nullptr;
    return stack ? stack->childCount() : -1;
}

/// The scene the stage is played in: the run is over for the test once it hands over.
int SceneOf(Stage stage) {
    switch (stage) {
    case Stage::Cutting:
    case Stage::PourAndPress:
    case Stage::OneBigLayers:
    case Stage::LaserPlacing:
        return kLevelScene;
    case Stage::TrophyRoom:
        return kRoomScene;
    case Stage::RunnerLine:
    case Stage::Runner:
        break;
    }
    return kRunnerScene;
}

/// Whether the frame about to run belongs to a stage that is counted as a whole.
bool InWholeStage(Stage stage, engine::World& world) {
    if (world.activeSceneIndex() != SceneOf(stage)) {
        return false;
    }
    const PlayerManager* pm = PlayerManager::instance.GetLive();
    switch (stage) {
    case Stage::Cutting:
        return pm && pm->isCutting;
    case Stage::PourAndPress:
        return pm && !pm->isCutting && !pm->isOneBigSand && !pm->isShattering;
    case Stage::OneBigLayers:
        return pm && !pm->isCutting && pm->isOneBigSand;
    case Stage::LaserPlacing:
        return pm && pm->isShattering && pm->isShattered && !pm->isCutting;
    case Stage::TrophyRoom:
    case Stage::Runner:
        return true;
    case Stage::RunnerLine:
        break;
    }
    return false;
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
        const bool whole = InWholeStage(param.stage, world);
        const int lineBefore = LineLength(world);
        testing_alloc::StartCounting();
        game.Frame(app::Game::kHeadlessFrameSeconds);
        const size_t allocations = testing_alloc::StopCounting();
        const int lineAfter = LineLength(world);
        const bool counted = param.stage == Stage::RunnerLine
                                 ? lineBefore >= 0 && lineAfter >= 0 && lineBefore != lineAfter
                                 : whole;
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
                    LevelCase{10, Stage::RunnerLine, "level10RunnerLine"},
                    // Two laser levels: the objects revealed, dragged and placed (each placed
                    // one joins its place's group).
                    LevelCase{4, Stage::LaserPlacing, "level4LaserPlacing"},
                    LevelCase{10, Stage::LaserPlacing, "level10LaserPlacing"},
                    // The room and the runner after a level of each kind (glass, one big sand,
                    // laser, cube): their trophies and courses differ. The first level also
                    // shows the drag tutorial; on a fresh save the placement saves the money
                    // for the first time.
                    LevelCase{1, Stage::TrophyRoom, "level1TrophyRoom"},
                    LevelCase{3, Stage::TrophyRoom, "level3TrophyRoom"},
                    LevelCase{4, Stage::TrophyRoom, "level4TrophyRoom"},
                    LevelCase{5, Stage::TrophyRoom, "level5TrophyRoom"},
                    LevelCase{1, Stage::Runner, "level1Runner"},
                    LevelCase{3, Stage::Runner, "level3Runner"},
                    LevelCase{4, Stage::Runner, "level4Runner"},
                    LevelCase{5, Stage::Runner, "level5Runner"}),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

} // namespace

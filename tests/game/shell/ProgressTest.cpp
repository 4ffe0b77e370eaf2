#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/store/Store.h"
#include "game/shell/DataManager.h"
#include "game/shell/GameManager.h"
#include "platform/device/RunningPlatform.h"

namespace {

using namespace engine;
using BriskTemplate::DataManager;
using BriskTemplate::GameManager;

// A first scene's two managers, made the way a scene makes them (data manager first).
struct Managers {
    DataManager* data;
    GameManager* game;
};

Managers MakeManagers(World& world, int designerLevel = -1) {
    SceneObject& dataObject = world.CreateObject("DataManager");
    SceneObject& gameObject = world.CreateObjectForBuild("GameManager", nullptr);
    DataManager& data = dataObject.Add<DataManager>();
    GameManager& game = gameObject.Add<GameManager>();
    game.level = designerLevel;
    world.Awaken(gameObject);
    return {&data, &game};
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<Store>(std::make_unique<MemoryStoreBackend>(saves));
        Store::SetCurrent(store.get());
        platform::RunningPlatform::Set(platform::Platform::Other);
    }
    void TearDown() override {
        Store::SetCurrent(nullptr);
        platform::RunningPlatform::Set(platform::Platform::Other);
    }
    void Reopen() {
        store = std::make_unique<Store>(std::make_unique<MemoryStoreBackend>(saves));
        Store::SetCurrent(store.get());
    }

    MemorySaves saves;
    std::unique_ptr<Store> store;
};

TEST_F(ProgressTest, FirstStartReadsTheDefaults) {
    World world;
    Managers m = MakeManagers(world);
    EXPECT_EQ(m.data->level, 1);
    EXPECT_EQ(m.data->money, 0);
    EXPECT_TRUE(m.data->sound);
    EXPECT_TRUE(m.data->vibration);
    EXPECT_EQ(m.game->level, 1);
    EXPECT_EQ(DataManager::instance.Get(), m.data);
}

TEST_F(ProgressTest, DamagedStoredValuesReadSafely) {
    saves.values = {{"level", -4}, {"sound", 2}, {"vibration", 0}, {"money", 340}};
    Reopen();
    World world;
    Managers m = MakeManagers(world);
    EXPECT_EQ(m.data->level, 1) << "a level below 1 is read as 1";
    EXPECT_FALSE(m.data->sound) << "only 1 counts as on";
    EXPECT_FALSE(m.data->vibration);
    EXPECT_EQ(m.game->money, 340);
}

struct PlatformCase {
    platform::Platform platform;
    int designerLevel;
    int expected;
};

class LevelTakeOverTest : public ProgressTest, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(LevelTakeOverTest, PhonesAlwaysUseTheSavedLevel) {
    saves.values = {{"level", 4}};
    Reopen();
    platform::RunningPlatform::Set(GetParam().platform);
    World world;
    Managers m = MakeManagers(world, GetParam().designerLevel);
    EXPECT_EQ(m.game->level, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelTakeOverTest,
                         ::testing::Values(PlatformCase{platform::Platform::Android, 7, 4},
                                           PlatformCase{platform::Platform::IPhone, 7, 4},
                                           PlatformCase{platform::Platform::Other, 7, 7},
                                           PlatformCase{platform::Platform::Other, -1, 4}));

TEST_F(ProgressTest, LevelUpSavesAndFlushesAtOnce) {
    World world;
    Managers m = MakeManagers(world, 7);
    const size_t commitsBefore = saves.commitSizes.size();
    m.game->LevelUp();
    EXPECT_EQ(m.game->level, 8);
    EXPECT_EQ(saves.values["level"], 8) << "in the backend already: a kill now loses nothing";
    EXPECT_EQ(saves.commitSizes.size(), commitsBefore + 1);
    m.game->AddMoney(5);
    m.game->AddMoney(5);
    EXPECT_EQ(saves.values["money"], 10);
}

TEST_F(ProgressTest, SwitchesSurviveARestart) {
    {
        World world;
        Managers m = MakeManagers(world);
        m.data->SetSound(false);
        m.data->SetVibration(false);
    }
    Reopen();
    World world;
    Managers m = MakeManagers(world);
    EXPECT_FALSE(m.data->sound);
    EXPECT_FALSE(m.data->vibration);
}

TEST_F(ProgressTest, CopiesInAReloadedSceneDestroyThemselvesAndMemoryValuesCarryOver) {
    World world;
    Managers first = MakeManagers(world);
    first.game->level = 5; // raised in memory only, as the next-level button does
    Managers second = MakeManagers(world, 9);
    world.Frame(1.0f / 60);
    EXPECT_EQ(GameManager::instance.Get(), first.game);
    EXPECT_EQ(DataManager::instance.Get(), first.data);
    EXPECT_EQ(first.game->level, 5);
    EXPECT_EQ(world.FindObject("GameManager")->Get<GameManager>(), first.game);
    EXPECT_TRUE(first.game->object().persistent());
    (void)second;
}

struct LoopCase {
    int level, count, loopFrom, expected;
};

TEST(LevelLoopRuleTest, CyclesFromLoopStartPastTheLastTemplate) {
    const LoopCase cases[] = {{1, 10, 3, 1},   {10, 10, 3, 10}, {11, 10, 3, 3},  {12, 10, 3, 4},
                              {18, 10, 3, 10}, {19, 10, 3, 3},  {26, 10, 3, 10}, {27, 10, 3, 3},
                              {11, 10, 10, 10}, {500, 10, 10, 10}, {11, 10, 1, 1}, {2000000000, 10, 3, 3 + (2000000000 - 3) % 8}};
    for (const LoopCase& c : cases) {
        EXPECT_EQ(GameManager::TemplateNumber(c.level, c.count, c.loopFrom), c.expected)
            << "level " << c.level;
    }
}

TEST(LevelLoopRuleTest, ContentRejectsLoopStartsThatNeverEnd) {
    const TypeSchema& schema = ComponentType::Of<GameManager>().schema;
    GameManager g;
    g.levelCount = 10;
    g.levelLoopFrom = 11;
    ReadContext context;
    schema.Check(&g, context);
    ASSERT_EQ(context.errors.size(), 1u);
    EXPECT_NE(context.errors[0].find("levelLoopFrom"), std::string::npos);
    g.levelLoopFrom = 0;
    ReadContext zero;
    schema.Check(&g, zero);
    EXPECT_FALSE(zero.errors.empty());
}

} // namespace

/*
 * Checks how level, money and the two switches travel between the saved values, the data manager
 * and the game manager, and which template a level number leads to. The fixture keeps the saved
 * values in memory, apart from the store that reads them, so Reopen stands for a new start of the
 * app on the same save. MakeManagers then builds the pair in a world in the order they depend on.
 * Tests therefore set the saved values, reopen, and only then make the managers.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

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

// The game object is made in build mode and woken by hand, because its level has to be in place
// before the manager wakes and chooses between it and the saved one. The default of -1 stands for
// no designer level, which lets the saved level through.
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
        // The current store is a plain pointer to the fixture's store, so it is cleared before
        // that store is destroyed.
        Store::SetCurrent(nullptr);
        platform::RunningPlatform::Set(platform::Platform::Other);
    }
    // Values put straight into saves after SetUp reach the managers through a store opened
    // afterwards.
    void Reopen() {
        store = std::make_unique<Store>(std::make_unique<MemoryStoreBackend>(saves));
        Store::SetCurrent(store.get());
    }

    // Declared before the store so that it is destroyed after it, as the store's backend works on
    // these values.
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
    // The level is raised to 1 and the value 2 counts as off, yet the money beside them is kept:
    // one bad value does not spoil the rest.
    saves.values = {{"level", -4}, {"sound", 2}, {"vibration", 0}, {"money", 340}};
    Reopen();
    World world;
    Managers m = MakeManagers(world);
    EXPECT_EQ(m.data->level, 1) << "a level below 1 is read as 1";
    EXPECT_FALSE(m.data->sound) << "only 1 counts as on";
    EXPECT_FALSE(m.data->vibration);
    EXPECT_EQ(m.game->money, 340);
}

// Each saved value outside its domain reads as the nearest valid one, with one message that
// names the key; the values in range are kept as saved, and nothing is written back.
struct SavedStateCase {
    const char* name;
    std::map<std::string, int, std::less<>> saved;
    int level, money;
    bool sound, vibration;
    std::vector<std::string> messages; // one each, in this order
};

// Keys missing from a row take the defaults: level 1, money 0 and both switches on. The messages
// are matched as parts of the trace line, so some rows give just the beginning.
const SavedStateCase kSavedStates[] = {
    {"InRange",
     {{"level", 7}, {"money", 12}, {"sound", 0}, {"vibration", 1}},
     7,
     12,
     false,
     true,
     {}},
    {"LevelBelowOne",
     {{"level", 0}},
     1,
     0,
     true,
     true,
     {"saved value \"level\" is 0, outside 1 to 2147483647; it reads as 1"}},
    {"MostNegativeLevel",
     {{"level", std::numeric_limits<int>::min()}, {"money", 5}},
     1,
     5,
     true,
     true,
     {"saved value \"level\" is -2147483648"}},
    {"NegativeMoney",
     {{"level", 3}, {"money", -5}},
     3,
     0,
     true,
     true,
     {"saved value \"money\" is -5, outside 0 to 2147483647; it reads as 0"}},
    {"SwitchesNeitherZeroNorOne",
     {{"sound", 2}, {"vibration", -1}},
     1,
     0,
     false,
     false,
     {"saved switch \"sound\" is 2, neither 0 (off) nor 1 (on); it reads as off",
      "saved switch \"vibration\" is -1"}},
    {"LargestValuesAreValid",
     {{"level", std::numeric_limits<int>::max()}, {"money", std::numeric_limits<int>::max()}},
     std::numeric_limits<int>::max(),
     std::numeric_limits<int>::max(),
     true,
     true,
     {}},
};

class SavedStateTest : public ProgressTest, public ::testing::WithParamInterface<SavedStateCase> {};

TEST_P(SavedStateTest, ReadsTheNearestValidValueWithOneMessageEach) {
    const SavedStateCase& c = GetParam();
    saves.values = c.saved;
    Reopen();
    std::vector<std::string> diagnostics;
    // The sink holds a reference to the local list, so it is taken out again before the checks,
    // where a failed ASSERT could return early.
    trace::SetSink([&](std::string_view line) {
        if (line.find("\"level\":\"diagnostic\"") != std::string_view::npos) {
            std::string text(line); // as JSON: quotes come escaped
            // Removes only the backslash of each escaped quote, so a line with \"level\" in it can
            // be compared with the plain text in the table. The loop ends when no escaped quote is
            // left.
            for (size_t at; (at = text.find("\\\"")) != std::string::npos;) {
                text.erase(at, 1);
            }
            diagnostics.push_back(text);
        }
    });
    SetQuietLog(true);
    World world;
    Managers m = MakeManagers(world);
    SetQuietLog(false);
    trace::SetSink(nullptr);
    EXPECT_EQ(m.data->level, c.level);
    EXPECT_EQ(m.data->money, c.money);
    EXPECT_EQ(m.data->sound, c.sound);
    EXPECT_EQ(m.data->vibration, c.vibration);
    ASSERT_EQ(diagnostics.size(), c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) {
        EXPECT_NE(diagnostics[i].find(c.messages[i]), std::string::npos) << diagnostics[i];
    }
    // The whole map is compared, so a default written for a missing key would fail here as much as
    // a corrected value.
    EXPECT_EQ(saves.values, c.saved) << "reading writes nothing back";
}

INSTANTIATE_TEST_SUITE_P(Table, SavedStateTest, ::testing::ValuesIn(kSavedStates),
                         [](const auto& info) { return std::string(info.param.name); });

// The level and money stop at the largest int: a wrapped level read back as level 1 (all
// progress lost), and the debug build aborted on the overflow.
TEST_F(ProgressTest, LevelAndMoneySaturateInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max();
    saves.values = {{"level", kMax - 1}, {"money", kMax - 10}};
    Reopen();
    World world;
    Managers m = MakeManagers(world);
    m.game->LevelUp();
    // The first call goes from one below the limit to the limit and the second stays there. Money
    // behaves the same way: 10 below the limit plus the largest int stops at the limit.
    m.game->LevelUp();
    EXPECT_EQ(m.game->level, kMax);
    EXPECT_EQ(saves.values.at("level"), kMax);
    m.game->AddMoney(kMax);
    EXPECT_EQ(m.game->money, kMax);
    EXPECT_EQ(saves.values.at("money"), kMax);
    // The largest int plus the smallest is -1, a sum that fits in an int but lies below the
    // allowed range, so it becomes 0.
    m.game->AddMoney(std::numeric_limits<int>::min());
    EXPECT_EQ(m.game->money, 0) << "money never goes below 0";
    EXPECT_EQ(saves.values.at("money"), 0);
    m.data->SetLevel(-3);
    EXPECT_EQ(saves.values.at("level"), 1) << "nothing out of range is ever saved";
    EXPECT_EQ(GameManager::NextLevel(kMax), kMax);
    EXPECT_EQ(GameManager::NextLevel(4), 5);
}

struct PlatformCase {
    platform::Platform platform;
    int designerLevel;
    int expected;
};

class LevelTakeOverTest : public ProgressTest,
                          public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(LevelTakeOverTest, PhonesAlwaysUseTheSavedLevel) {
    saves.values = {{"level", 4}};
    Reopen();
    platform::RunningPlatform::Set(GetParam().platform);
    World world;
    Managers m = MakeManagers(world, GetParam().designerLevel);
    EXPECT_EQ(m.game->level, GetParam().expected);
}

// The saved level is 4 throughout. On the phones a designer level of 7 is ignored; elsewhere 7
// wins, and -1 falls back to 4.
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
    // One more commit, not two: the level goes to the backend in a single write without waiting
    // for a frame or for shutdown.
    EXPECT_EQ(saves.commitSizes.size(), commitsBefore + 1);
    m.game->AddMoney(5);
    m.game->AddMoney(5);
    EXPECT_EQ(saves.values["money"], 10);
}

TEST_F(ProgressTest, SwitchesSurviveARestart) {
    {
        // The inner scope destroys the first world and its managers, so the second pair can know
        // the switches only from the saved values.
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

TEST_F(ProgressTest, StagesMayVibrateOnlyWhileTheSwitchIsOn) {
    // VibrationOn is static and can be asked at any time; without a live data manager the answer
    // is no, both before one exists and after it is destroyed.
    EXPECT_FALSE(DataManager::VibrationOn()) << "no saved switch to ask";
    World world;
    Managers m = MakeManagers(world);
    EXPECT_TRUE(DataManager::VibrationOn());
    m.data->SetVibration(false);
    EXPECT_FALSE(DataManager::VibrationOn());
    m.data->SetVibration(true);
    world.Destroy(m.data);
    // Destroy takes effect by the end of the next frame, so one has to run before the manager
    // counts as gone.
    world.Frame(0.02f);
    m.data = nullptr;
    EXPECT_FALSE(DataManager::VibrationOn()) << "the manager is gone";
}

TEST_F(ProgressTest, CopiesInAReloadedSceneDestroyThemselvesAndMemoryValuesCarryOver) {
    World world;
    Managers first = MakeManagers(world);
    first.game->level = 5; // raised in memory only, as the next-level button does
    // The second pair carries a designer level of 9. If the copy took over, or passed its value
    // on, the level below would be 9 rather than the 5 held in memory.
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
    // Past the last template the number is loopFrom + (level - loopFrom) % (count - loopFrom + 1).
    // Level 12 with 10 templates and a start of 3 gives 3 + 9 % 8 = 4; level 18 gives 3 + 15 % 8 =
    // 10. When the start equals the count, the cycle has one template and stays at 10.
    const LoopCase cases[] = {
        {1, 10, 3, 1},     {10, 10, 3, 10}, {11, 10, 3, 3},
        {12, 10, 3, 4},    {18, 10, 3, 10}, {19, 10, 3, 3},
        {26, 10, 3, 10},   {27, 10, 3, 3},  {11, 10, 10, 10},
        {500, 10, 10, 10}, {11, 10, 1, 1},  {2000000000, 10, 3, 3 + (2000000000 - 3) % 8}};
    for (const LoopCase& c : cases) {
        EXPECT_EQ(GameManager::TemplateNumber(c.level, c.count, c.loopFrom), c.expected)
            << "level " << c.level;
    }
}

TEST(LevelLoopRuleTest, ContentRejectsLoopStartsThatNeverEnd) {
    const TypeSchema& schema = ComponentType::Of<GameManager>().schema;
    GameManager g;
    g.levelCount = 10;
    // A loop start must lie within 1 to levelCount. With 11 of 10 the cycle length would be 0, and
    // 0 names no template.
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

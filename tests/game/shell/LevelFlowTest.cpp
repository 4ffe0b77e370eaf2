/*
 * Runs the game's real scenes through the shell fixture and checks how a level starts, ends and
 * leads to the next scene. Tests put saved values in place, call Start with a scene index, then
 * act through the managers' live instances or by tapping the screen, and let frames pass before
 * they look. Results are read from the world, the panels, the saved values and the trace text.
 * Scene loads create new level and panel objects, so an instance has to be fetched again after
 * one.
 */
#include "game/ShellFixture.h"

#include <utility>

#include "engine/render/RenderSettings.h"
#include "engine/tween/Tween.h"
#include "engine/tween/ValueTweens.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace {

using namespace BriskTemplate;
using game_testing::ShellFixture;

class LevelFlowTest : public ShellFixture {};

struct RouteCase {
    const char* name;
    int from;
    int expected;
    // A plain function pointer, so the actions in the table cannot capture state and reach the
    // managers through their instances.
    void (*press)(engine::World&);
};

class SceneRoutingTest : public ShellFixture, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(SceneRoutingTest, LoadsTheSceneOfTheRoutingTable) {
    const RouteCase& c = GetParam();
    Start(c.from);
    ASSERT_EQ(world->activeSceneIndex(), c.from);
    c.press(*world);
    // The press only asks for the scene; the frames give the load time to happen before the index
    // is read.
    Frames(2);
    EXPECT_EQ(world->activeSceneIndex(), c.expected);
}

void PressEndPanelButton(engine::World&) {
    UIManager::instance->endPanel->OnPressRestart();
}
void PressRestartButton(engine::World&) {
    UIManager::instance->gamePanel->OnClickRestartButton();
}
void RestartScene(engine::World&) {
    GameManager::instance->RestartScene();
}
void OpenByName(engine::World&) {
    GameManager::instance->OpenScene(std::string("Runner"));
}

// Scenes are 0 for the level, 1 for the trophy room and 2 for the runner. The end panel leads on
// from 1 to 2 and from 2 to 0, the restart button stays in its scene, and RestartScene goes to 0
// even from 1. The case names become test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneRoutingTest,
    ::testing::Values(RouteCase{"EndPanelInTrophyRoom", 1, 2, PressEndPanelButton},
                      RouteCase{"EndPanelInRunner", 2, 0, PressEndPanelButton},
                      RouteCase{"EndPanelInLevelDoesNothing", 0, 0, PressEndPanelButton},
                      RouteCase{"RestartButtonInLevel", 0, 0, PressRestartButton},
                      RouteCase{"RestartButtonInTrophyRoom", 1, 1, PressRestartButton},
                      RouteCase{"RestartButtonInRunner", 2, 2, PressRestartButton},
                      RouteCase{"RestartSceneFromTrophyRoom", 1, 0, RestartScene},
                      RouteCase{"OpenSceneByName", 0, 2, OpenByName}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST_F(LevelFlowTest, RestartSceneKillsRunningTweensWithoutCompleting) {
    Start(1);
    bool completed = false;
    // The tween is linked to the game manager's object, which is persistent and outlives the
    // scene. The restart therefore has to end the tween itself, as the link would not do it.
    engine::TweenFloat(0, 1, 5, [](float) {})
        .SetLink(GameManager::instance->object())
        .OnComplete([&] { completed = true; });
    Frames(1);
    GameManager::instance->RestartScene();
    Frames(400);
    EXPECT_FALSE(completed);
    EXPECT_EQ(world->activeSceneIndex(), 0);
}

TEST_F(LevelFlowTest, StartNextLevelRaisesTheLevelInMemoryOnly) {
    saves.values["level"] = 4;
    // The saved values must be in the store before Start, because the managers read them as the
    // scene comes up.
    OpenStore();
    Start(0);
    LevelManager::instance->StartNextLevel();
    Frames(2);
    EXPECT_EQ(world->activeSceneIndex(), 0);
    EXPECT_EQ(GameManager::instance->level, 5);
    // StartNextLevel goes from 4 to 5 in the game manager alone; the save still says 4, unlike
    // after LevelUp, which writes through.
    EXPECT_EQ(saves.values["level"], 4);
    EXPECT_TRUE(Traced("\"message\":\"Burada\""));
    EXPECT_TRUE(Traced("\"template_instantiated\",\"path\":\"levels/level-5\""))
        << "the new scene builds level 5's template";
}

TEST_F(LevelFlowTest, TheLevelEndsOnceAndOnlyAFailMovesThePicture) {
    Start(0);
    LevelManager& level = *LevelManager::instance;
    std::vector<bool> ends;
    level.endGameEvent.AddListener([&](bool success) { ends.push_back(success); });
    engine::RectLayout& picture = *UIManager::instance->finalObject;
    engine::SceneObject* parentBefore = picture.object().parent();
    level.Success();
    // The second ending comes too late: it raises no event and must not run the failure steps
    // either, which is why the picture's parent is compared as well.
    level.Fail();
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(picture.object().parent(), parentBefore);
}

TEST_F(LevelFlowTest, FailTwiceMovesThePictureIntoTheEndPanelOnce) {
    Start(0);
    LevelManager& level = *LevelManager::instance;
    std::vector<bool> ends;
    level.endGameEvent.AddListener([&](bool success) { ends.push_back(success); });
    // Moving the picture happens inside Fail, so it can be checked with no frame in between; the
    // panel itself appears only after some time, hence the wait further down.
    level.Fail();
    level.Fail();
    EXPECT_EQ(ends, std::vector<bool>{false});
    engine::RectLayout& picture = *UIManager::instance->finalObject;
    EXPECT_EQ(picture.object().parent(), &UIManager::instance->endPanel->object());
    EXPECT_TRUE(engine::ApproxEqual(picture.anchoredPosition(),
                                    LevelManager::instance->failedObjectPosition));
    EXPECT_TRUE(picture.object().activeSelf()) << "the failure panel shows what was asked for";
    Seconds(1);
    EXPECT_TRUE(UIManager::instance->endPanel->object().activeSelf());
    EXPECT_TRUE(Traced("\"variant\":\"fail\""));
}

TEST_F(LevelFlowTest, StartGameActsOncePerSceneAndFreesTimeOnlyInTheRunner) {
    Start(0);
    int starts = 0;
    LevelManager::instance->startEvent.AddListener([&] { ++starts; });
    world->time.SetTimeScale(0.5f);
    LevelManager::instance->StartGame();
    LevelManager::instance->StartGame();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(world->time.timeScale(), 0.5f) << "scene 0 leaves the time scale alone";

    // The new scene has its own level manager that has not started yet, so StartGame acts again.
    // The time scale is set to 0 after the load so that the 1 read below can only come from that
    // call.
    world->LoadSceneNow(2);
    world->time.SetTimeScale(0);
    Frames(2);
    LevelManager::instance->StartGame();
    EXPECT_EQ(world->time.timeScale(), 1.0f);
}

TEST_F(LevelFlowTest, StartPanelShowsLevelAndMoneyAndTheStartButtonStarts) {
    saves.values = {{"level", 12}, {"money", 340}};
    OpenStore();
    Start(0);
    MainPanel& main = *UIManager::instance->mainPanel;
    EXPECT_EQ(main.levelText->text(), "LEVEL 12");
    EXPECT_EQ(main.moneyText->text(), "340");
    EXPECT_FALSE(UIManager::instance->colorPick->object().activeSelf()) << "only at level 1";
    // The start button, in reference pixels: bottom-anchored at y 380, 200 high.
    Tap(540, 480);
    // Start panel and game panel do not swap in the frame of the tap; the wait covers the change.
    Seconds(0.6f);
    EXPECT_FALSE(main.object().activeSelf());
    EXPECT_TRUE(UIManager::instance->gamePanel->object().activeSelf());
}

TEST_F(LevelFlowTest, StartPanelFollowsTheLevelAndTheMoneyWhileItShows) {
    saves.values = {{"level", 4}, {"money", 10}};
    OpenStore();
    Start(0);
    MainPanel& main = *UIManager::instance->mainPanel;
    GameManager::instance->LevelUp();
    GameManager::instance->AddMoney(15);
    // The texts are refreshed as frames run, so one frame must pass after the change before 5 and
    // 10 + 15 = 25 can be read.
    Frames(1);
    EXPECT_EQ(main.levelText->text(), "LEVEL 5");
    EXPECT_EQ(main.moneyText->text(), "25");
}

TEST_F(LevelFlowTest, ColourPickHintOfTheFirstLevelWaitsForTheColourChoice) {
    // Nothing is saved, so the game is at level 1, the one level that offers the colour choice.
    Start(0);
    EXPECT_TRUE(Traced("\"text\":\"LEVEL 1\""));
    EXPECT_FALSE(UIManager::instance->colorPick->object().activeSelf())
        << "not over the start panel";
    Tap(540, 480);
    Frames(1);
    EXPECT_TRUE(UIManager::instance->colorPick->object().activeSelf());
}

TEST_F(LevelFlowTest, TemplatePathsFollowTheLoopRuleAndScene) {
    EXPECT_EQ(LevelManager::TemplatePath(0, 3), "levels/level-3");
    // Level 11 of 10 templates with a loop start of 3 wraps to template 3. Scene 0 uses the bare
    // path, while scene 2 adds its index as a suffix.
    EXPECT_EQ(LevelManager::TemplatePath(2, GameManager::TemplateNumber(11, 10, 3)),
              "levels/level-3-2");
}

TEST_F(LevelFlowTest, SkyboxIndexOutsideTheListLeavesTheSkyAndSaysSo) {
    Start(0);
    engine::Material* sky = engine::RenderSettings::Current().skybox;
    LevelManager& level = *LevelManager::instance;
    // The index is changed after the scene is built, so ConstructLevel is called by hand to read
    // it again. A bad index must leave the current sky in place and report itself instead of
    // reading past the list.
    level.skyboxIndex = 7;
    level.ConstructLevel();
    EXPECT_EQ(engine::RenderSettings::Current().skybox, sky);
    EXPECT_TRUE(Traced("skyboxIndex 7 is outside skyboxMaterials"));
}

} // namespace

namespace {

TEST_F(LevelFlowTest, TheStartButtonOfASceneLoadedAgainStillClicks) {
    Start(0);
    // Loading the scene a second time brings in another sound manager while the first one is still
    // alive. The button in the new scene is bound to the new copy, so the click has to pass
    // through it.
    ASSERT_TRUE(world->LoadSceneNow(0)); // the next level: scene 0 with its own sound manager
    Frames(2);
    trace.clear();
    Tap(540, 480);
    EXPECT_TRUE(Traced("\"clip\":\"sounds/click\""))
        << "the copy hands the click to the one that plays";
    EXPECT_FALSE(Traced("has no operation"));
}

} // namespace

namespace {

TEST_F(LevelFlowTest, TheButtonsOfASceneLoadedAgainReachTheManagersThatLive) {
    Start(0);
    ASSERT_TRUE(world->LoadSceneNow(0)); // the next level: its own copies of the managers
    Frames(2);
    LevelManager::instance->Fail();
    Seconds(1.0f);
    // The trace already holds a load of scene 0 from the setup. Without clearing it, the check for
    // the restart would pass even if the tap did nothing.
    trace.clear();
    Tap(540, 960 - 420); // "TRY AGAIN", bound to the scene's own game manager
    Frames(2);
    EXPECT_TRUE(Traced("\"event\":\"scene_loaded\",\"index\":0")) << "the level restarts";
    EXPECT_FALSE(Traced("has no operation"));
}

} // namespace

namespace {

// The shell's level director reaches the controller and the end panel only through the hooks
// the game's registration sets: unset, its buttons are harmless and the way to the trophy room
// still opens.
TEST_F(LevelFlowTest, WithoutItsHooksTheLevelDirectorStillEndsAndOpensTheTrophyRoom) {
    Start(0);
    ASSERT_TRUE(LevelManager::hooks.chooseColor && LevelManager::hooks.enterTrophyRoom &&
                LevelManager::hooks.showFailedObject)
        << "the registration connects every hook";
    engine::RectLayout* picture = UIManager::instance->finalObject.GetLive();
    ASSERT_NE(picture, nullptr);
    const engine::Transform* parent = picture->transform().parent();
    // Empties the static hooks when the object is made and puts them back in its destructor. The
    // hooks are shared by all tests in the process, so they must return even if the test leaves
    // early through a failed ASSERT.
    struct Unhooked {
        LevelManager::Hooks registered = std::exchange(LevelManager::hooks, {});
        ~Unhooked() { LevelManager::hooks = registered; }
    } unhooked;
    LevelManager& level = *LevelManager::instance;
    level.ChooseColor(0);
    level.StopChoosingColor();
    level.ToggleSmashing(true);
    level.CrushOneBig();
    level.Fail();
    EXPECT_TRUE(level.isGameActive) << "the level still ends";
    EXPECT_EQ(picture->transform().parent(), parent) << "no panel to put the picture on";
    level.EnterTrophyRoom();
    Frames(2);
    EXPECT_EQ(world->activeSceneIndex(), 1);
}

} // namespace

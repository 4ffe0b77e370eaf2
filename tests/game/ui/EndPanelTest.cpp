/*
 * Checks that the end panel's entrances finish where the layout put them and that the continue
 * button leads to the right scene. A test starts a scene by its index, sets off an entrance
 * directly or through the LevelManager, and lets time run. The title's rest position has to be
 * read before that, because an entrance moves the title away at once. The button starts at scale
 * zero, so the tests that tap it wait a second first.
 */
#include "game/ShellFixture.h"

#include "engine/tween/ValueTweens.h"
#include "game/shell/LevelManager.h"
#include "game/ui/EndPanel.h"
#include "game/ui/UIManager.h"

namespace {

using namespace BriskTemplate;

class EndPanelTest : public game_testing::ShellFixture {};

TEST_F(EndPanelTest, FailEntranceSlidesTheTitleDownAndPopsTheButton) {
    Start(0);
    EndPanel& end = *UIManager::instance->endPanel;
    engine::RectLayout& title = *end.fail.title;
    const engine::Vec2 rest = title.anchoredPosition();
    end.Active(true);
    end.Fail();
    EXPECT_TRUE(end.fail.self->object().activeSelf());
    EXPECT_NEAR(title.anchoredPosition().y, rest.y + 1000, 1e-3);
    EXPECT_EQ(end.fail.continueButton->transform().localScale(), engine::Vec3(0, 0, 0));
    float largest = 0;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        // Keeps the peak, because the overshoot has settled back to 1 by the end.
        largest = std::max(largest, end.fail.continueButton->transform().localScale().x);
    }
    EXPECT_GT(largest, 1.0f) << "out-back overshoots";
    Frames(2);
    EXPECT_TRUE(engine::ApproxEqual(title.anchoredPosition(), rest));
    EXPECT_FLOAT_EQ(end.fail.continueButton->transform().localScale().x, 1.0f);
    EXPECT_FALSE(end.success.self->object().activeSelf()) << "the other variant is left alone";
}

TEST_F(EndPanelTest, ASecondEntranceEndsWhereTheFirstDid) {
    Start(1);
    EndPanel& end = *UIManager::instance->endPanel;
    engine::RectLayout& title = *end.success.title;
    const engine::Vec2 rest = title.anchoredPosition();
    LevelManager::instance->Success(); // through the level manager...
    Seconds(0.2f);
    // Restarting halfway must not take the title's current, displaced position as its new rest
    // position.
    end.Success(); // ...and again directly, mid-entrance
    Seconds(1.0f);
    EXPECT_TRUE(engine::ApproxEqual(title.anchoredPosition(), rest));
    EXPECT_FLOAT_EQ(end.success.continueButton->transform().localScale().x, 1.0f);
}

TEST_F(EndPanelTest, SuccessInTheLevelSceneLeadsToTheTrophyRoom) {
    Start(0);
    LevelManager::instance->Success();
    Seconds(1.0f);
    // The way to the room stops every tween first, without completing it.
    int completed = 0;
    // Runs for 5 seconds, far longer than the frames after the tap, so the count could rise only
    // if the scene change completed the tween.
    engine::TweenFloat(0, 1, 5, [](float) {}).OnComplete([&] { ++completed; });
    // The continue button, centred 420 below the middle of the reference screen.
    Tap(540, 960 - 420);
    Frames(2);
    EXPECT_EQ(world->activeSceneIndex(), 1);
    EXPECT_EQ(completed, 0);
}

TEST_F(EndPanelTest, FailureInTheLevelSceneRestartsIt) {
    Start(0);
    LevelManager::instance->Fail();
    Seconds(1.0f);
    Tap(540, 960 - 420);
    Frames(2);
    EXPECT_EQ(world->activeSceneIndex(), 0);
    // The first load comes from Start and the second from the button.
    EXPECT_EQ(CountTraced("\"event\":\"scene_loaded\",\"index\":0"), 2);
}

} // namespace

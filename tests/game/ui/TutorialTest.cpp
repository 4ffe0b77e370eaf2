/*
 * Checks the runner's tutorial hint: when it appears, whether it fits the screen, and how it is
 * counted. The tests load scene 2 and read the tutorial panel, tapping the start button where the
 * run has to begin. The saved tutorial-sample value decides the path: without it the hint shows
 * until the first press, and at 1 the TutorialSample component removes itself.
 */
#include "game/ShellFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/TutorialSample.h"
#include "game/ui/UIManager.h"

namespace {

using namespace BriskTemplate;

class TutorialTest : public game_testing::ShellFixture {};

TEST_F(TutorialTest, FreshInstallShowsTheHintAndTheFirstPressEndsItForGood) {
    Start(2);
    Tap(540, 480); // the start button: the runner holds time still until the run starts
    TutorialPanel& panel = *UIManager::instance->tutorialPanel;
    Seconds(0.6f);
    EXPECT_TRUE(panel.object().activeSelf());
    EXPECT_EQ(panel.instruction->text(), "TAP & HOLD TO CONTROL");
    // The hand taps: up to 1.2, down to 0.8, then a 1.5 s pause, every 2.3 s.
    Seconds(0.3f - 0.6f + 2.3f);
    Tap(540, 1100);
    EXPECT_EQ(saves.values["tutorial-sample"], 1) << "counted and flushed at once";
    // The count is saved on the press itself, but the panel turns inactive only after fading out.
    Seconds(0.6f);
    EXPECT_FALSE(panel.object().activeSelf());
    EXPECT_EQ(world->FindObject("Tutorial")->Get<TutorialSample>(), nullptr);
}

TEST_F(TutorialTest, TheRunnersHintIsOnScreenOnceTheRunStarts) {
    Start(2);
    TutorialPanel& panel = *UIManager::instance->tutorialPanel;
    Tap(540, 480);
    Seconds(0.6f);
    ASSERT_TRUE(panel.object().activeInHierarchy());
    EXPECT_GT(panel.group()->alpha, 0.99f) << "faded in";
    const engine::Vec2 screen(1080, 1920);
    for (const engine::RectLayout* rect : {panel.instruction->object().Get<engine::RectLayout>(),
                                           panel.hand->object().Get<engine::RectLayout>()}) {
        engine::Vec2 corners[4];
        rect->GetWorldCorners(corners);
        SCOPED_TRACE(rect->object().name);
        EXPECT_GE(corners[0].x, 0.0f);
        EXPECT_GE(corners[0].y, 0.0f) << "not below the bottom edge";
        EXPECT_LE(corners[2].x, screen.x);
        EXPECT_LE(corners[2].y, screen.y);
    }
}

TEST_F(TutorialTest, ACountedTutorialRemovesItselfButStillResetsTheHand) {
    saves.values["tutorial-sample"] = 1;
    OpenStore();
    Start(2);
    TutorialPanel& panel = *UIManager::instance->tutorialPanel;
    EXPECT_EQ(world->FindObject("Tutorial")->Get<TutorialSample>(), nullptr);
    EXPECT_FALSE(panel.object().activeSelf());
    // The swerve hint uses the same hand, so it must be left opaque and at scale 1 even when this
    // tutorial does not run.
    EXPECT_EQ(panel.hand->color, engine::Color(1, 1, 1, 1));
    EXPECT_EQ(panel.hand->transform().localScale(), engine::Vec3(1, 1, 1));
}

} // namespace

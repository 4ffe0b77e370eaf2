/*
 * Checks how a panel fades in and out and how a text blinks, by stepping time and reading alpha,
 * active state and callbacks. The panel tests first set a known state with the instant Active,
 * then start ActiveSmooth and sample the fade on both sides of its end.
 */
#include "game/ShellFixture.h"

#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/ui/BlinkText.h"
#include "game/ui/Panel.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"

namespace {

using namespace BriskTemplate;

class PanelTest : public game_testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        Start(0);
        // The level runs scene 0 at 1.25 times real time; these are the panels' own timings.
        world->time.SetTimeScale(1);
        panel = UIManager::instance->tutorialPanel.Get();
    }
    Panel* panel = nullptr;
};

TEST_F(PanelTest, HidingFadesThenDeactivatesThenCallsBack) {
    panel->Active(true);
    bool called = false;
    panel->ActiveSmooth(false, 0.5f, [&] {
        called = true;
        EXPECT_FALSE(panel->object().activeSelf()) << "inactive before the callback";
    });
    Seconds(0.25f);
    EXPECT_TRUE(panel->object().activeSelf());
    EXPECT_GT(panel->group()->alpha, 0.0f);
    EXPECT_LT(panel->group()->alpha, 1.0f);
    // 0.25 + 0.3 = 0.55 s, a little past the 0.5 s fade, so the result does not depend on a frame
    // landing exactly on its end.
    Seconds(0.3f);
    EXPECT_TRUE(called);
    EXPECT_EQ(panel->group()->alpha, 0.0f);
}

TEST_F(PanelTest, ShowingAVisiblePanelStillCallsBackAfterTheDuration) {
    panel->Active(true);
    int calls = 0;
    panel->ActiveSmooth(true, 0.5f, [&] { ++calls; });
    // There is nothing to fade at alpha 1, yet the callback must still wait: 0.4 s is short of the
    // duration, 0.6 s is past it.
    Seconds(0.4f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(panel->group()->alpha, 1.0f);
    Seconds(0.2f);
    EXPECT_EQ(calls, 1);
}

TEST_F(PanelTest, ANewShowStopsARunningHide) {
    panel->Active(true);
    panel->ActiveSmooth(false, 0.5f);
    Seconds(0.2f);
    panel->ActiveSmooth(true, 0.5f); // a hint shown while the previous one fades out
    // Long enough for a hide left running to reach its end at 0.5 s and deactivate the panel.
    Seconds(1.0f);
    EXPECT_TRUE(panel->object().activeSelf());
    EXPECT_FLOAT_EQ(panel->group()->alpha, 1.0f);
}

TEST_F(PanelTest, FadeInAfterAnInstantHideStartsFromZero) {
    panel->Active(false);
    panel->ActiveSmooth(true, 1.0f);
    Frames(1);
    // A fade that began from a leftover alpha of 1 would fail here, one frame in.
    EXPECT_LT(panel->group()->alpha, 0.1f);
}

TEST_F(PanelTest, BlinkTextFadesBetweenFullAnd03WithATwoSecondPeriod) {
    engine::Text* hint = UIManager::instance->colorPick->object().Get<engine::Text>();
    ASSERT_NE(hint, nullptr);
    Frames(1);
    EXPECT_NEAR(hint->color.a, 1.0f, 0.05f);
    Seconds(0.0f);
    engine::SceneObject& label = world->CreateObject("Blink", &UIManager::instance->object());
    label.Add<engine::RectLayout>();
    engine::Text& text = label.Add<engine::Text>();
    // Set before the first frame, in which the component starts; the waits below count from there.
    label.Add<BlinkText>().fadeOut = true;
    Frames(1); // starts
    Seconds(1.0f);
    // One second is half the period, so the alpha is at its low; the next second completes the
    // cycle.
    EXPECT_NEAR(text.color.a, 0.3f, 0.02f);
    Seconds(1.0f);
    EXPECT_NEAR(text.color.a, 1.0f, 0.02f);
}

} // namespace

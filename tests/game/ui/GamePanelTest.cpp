/*
 * Checks the coin panel's money counter through the text it shows while simulated time is stepped.
 * Each test starts in scene 0 with the panel active, changes the amount with SetMoney, AddMoney or
 * ShowMoney, lets Frames or Seconds advance the count, and then reads the panel back.
 */
#include "game/ShellFixture.h"

#include "engine/ui/Text.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"

namespace {

using namespace BriskTemplate;

class GamePanelTest : public game_testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        Start(0);
        panel = UIManager::instance->gamePanel.Get();
        panel->Active(true);
        Frames(1); // its first run shows "0"
    }
    GamePanel* panel = nullptr;
};

TEST_F(GamePanelTest, ANewCountStartsFromTheShownNumberAndEndsExactly) {
    EXPECT_EQ(panel->moneyText()->text(), "0");
    panel->SetMoney(100, 1.0f);
    Seconds(0.5f);
    // Kept for comparison with the next count: one that restarted from 0 would show less than this
    // a frame later.
    const int halfway = std::stoi(panel->moneyText()->text());
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 100);
    panel->SetMoney(250, 1.0f);
    Frames(1);
    EXPECT_GE(std::stoi(panel->moneyText()->text()), halfway);
    Seconds(1.1f);
    EXPECT_EQ(panel->moneyText()->text(), "250");
}

TEST_F(GamePanelTest, TheLastTextIsTheTargetTruncated) {
    panel->SetMoney(99.7f, 0.5f);
    Seconds(0.6f);
    EXPECT_EQ(panel->moneyText()->text(), "99");
}

TEST_F(GamePanelTest, AdditionsKeepARunningTotal) {
    panel->AddMoney(5);
    Seconds(0.4f);
    panel->AddMoney(5);
    Seconds(0.4f);
    EXPECT_EQ(panel->moneyText()->text(), "10");
}

TEST_F(GamePanelTest, AdditionsStopAtTheLargestIntAndEndOnItExactly) {
    // Floats just below 2^31 are 128 apart, so a text made from a float would end on 2147483008.
    panel->ShowMoney(2147483000);
    Seconds(0.4f);
    EXPECT_EQ(panel->moneyText()->text(), "2147483000") << "exact, though no float holds it";
    // 2147483000 + 1000 passes the int limit, so the total has to stop there instead of wrapping
    // to a negative number.
    panel->AddMoney(1000);
    Seconds(0.4f);
    EXPECT_EQ(panel->moneyText()->text(), "2147483647");
    panel->AddMoney(5);
    Seconds(0.4f);
    EXPECT_EQ(panel->moneyText()->text(), "2147483647");
}

TEST_F(GamePanelTest, OverlappingPulsesReturnToTheRestScale) {
    const engine::Vec3 rest = panel->coinPanelRect->transform().localScale();
    // Each change comes while the previous 0.3 s count still runs; a pulse that took the current
    // scale as its rest would leave the panel resized.
    panel->SetMoney(10, 0.3f);
    Seconds(0.1f);
    panel->SetMoney(20, 0.3f);
    Seconds(0.1f);
    panel->SetMoney(30, 0.3f);
    Seconds(0.5f);
    const engine::Vec3 after = panel->coinPanelRect->transform().localScale();
    EXPECT_TRUE(engine::ApproxEqual(after, rest)) << after.x << " vs " << rest.x;
}

} // namespace

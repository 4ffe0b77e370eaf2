// The autoplay bot plays whole cycles of the shipped game through the player's own input.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/Run.h"

namespace {

std::string Content() {
    return std::string(SANDART_SOURCE_DIR) + "/content";
}

TEST(AutoplayTest, OneCycleGoesThroughTheLevelTheTrophyRoomAndTheRunnerToTheNextLevel) {
    const auto dir = e2e::Scratch("autoplay");
    const e2e::RunResult r =
        e2e::Run("--headless --autoplay --cycles 1 --max-frames 40000 --content-dir " + Content() +
                     " --data-dir " + (dir / "data").string(),
                 dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("scenes loaded: Level TrophyRoom Runner Level\n"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("levels ended: success success"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("diagnostics: 0"), std::string::npos) << r.output;
    // The next level was saved on the way: level 2 is what a restarted game would show.
    EXPECT_NE(r.trace.find("\"event\":\"store_write\",\"key\":\"level\",\"value\":2"),
              std::string::npos);
}

struct ReloadCase {
    const char* name;
    int level;
    int frame; // when the restart button is pressed, in the middle of a stage
};

class AutoplayReloadTest : public testing::TestWithParam<ReloadCase> {};

TEST_P(AutoplayReloadTest, ALevelReloadedWhileTheBotWaitsIsPlayedAgainFromItsStart) {
    const ReloadCase& c = GetParam();
    const auto dir = e2e::Scratch(std::string("autoplay-reload-") + c.name);
    std::ofstream(dir / "reload.script")
        << "f" << c.frame << " call /Shell/Canvas/GamePanel GamePanel.OnClickRestartButton\n";
    const e2e::RunResult r =
        e2e::Run("--headless --autoplay --cycles 1 --max-frames 40000 --level " +
                     std::to_string(c.level) + " --content-dir " + Content() + " --data-dir " +
                     (dir / "data").string() + " --script " + (dir / "reload.script").string(),
                 dir);
    // Under the sanitizers a read of the destroyed level would end the run here.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("scenes loaded: Level Level TrophyRoom Runner Level\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("diagnostics: 0"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(" fail"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Stages, AutoplayReloadTest,
                         testing::Values(ReloadCase{"WhilePouring", 1, 200},
                                         ReloadCase{"WhilePressingALayer", 4, 140},
                                         ReloadCase{"WhileCrushing", 3, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

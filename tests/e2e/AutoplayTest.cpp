// The autoplay bot plays whole cycles of the shipped game through the player's own input.
#include <gtest/gtest.h>

#include <string>

#include "e2e/Run.h"

namespace {

std::string Content() { return std::string(SANDART_SOURCE_DIR) + "/content"; }

TEST(AutoplayTest, OneCycleGoesThroughTheLevelTheTrophyRoomAndTheRunnerToTheNextLevel) {
    const auto dir = e2e::Scratch("autoplay");
    const e2e::RunResult r = e2e::Run("--headless --autoplay --cycles 1 --max-frames 40000 --content-dir " +
                                          Content() + " --data-dir " + (dir / "data").string(),
                                      dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("scenes loaded: Level TrophyRoom Runner Level\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("levels ended: success success"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("diagnostics: 0"), std::string::npos) << r.output;
    // The next level was saved on the way: level 2 is what a restarted game would show.
    EXPECT_NE(r.trace.find("\"event\":\"store_write\",\"key\":\"level\",\"value\":2"), std::string::npos);
}

} // namespace

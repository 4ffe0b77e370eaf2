#include <gtest/gtest.h>

#include "app/FrameStats.h"

namespace {

TEST(FrameStatsTest, PercentilesPerSceneInTheOrderTheyRan) {
    app::FrameStats stats;
    // Level: 1..100 ms, out of order and interleaved with a second scene.
    for (int i = 100; i >= 1; --i) {
        stats.Add("Level", i * 1e-3);
        if (i % 25 == 0) {
            stats.Add("Runner", 0.5e-3);
        }
    }
    stats.Add("Runner", 9e-3);
    const std::vector<app::FrameStats::Scene> s = stats.Summary();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].name, "Level");
    EXPECT_EQ(s[0].frames, 100u);
    EXPECT_NEAR(s[0].p50, 50e-3, 1e-6);
    EXPECT_NEAR(s[0].p99, 99e-3, 1e-6);
    EXPECT_NEAR(s[0].max, 100e-3, 1e-6);
    EXPECT_EQ(s[1].name, "Runner");
    EXPECT_EQ(s[1].frames, 5u);
    EXPECT_NEAR(s[1].p50, 0.5e-3, 1e-7);
    EXPECT_NEAR(s[1].p99, 9e-3, 1e-6); // one slow frame in five is past the 99th percentile
}

TEST(FrameStatsTest, NoFramesPrintsNoScenes) {
    app::FrameStats stats;
    EXPECT_TRUE(stats.Summary().empty());
}

} // namespace

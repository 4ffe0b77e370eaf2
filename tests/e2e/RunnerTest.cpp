// The runner scene played by the real executable: held and steered by pointer input through a
// whole course, ended with success, and left through the end panel's button.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/Run.h"

namespace {

std::string Content() {
    return std::string(SANDART_SOURCE_DIR) + "/content";
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Course 3 in headless pixels (1080 x 1920): the start button; a drag to the right for the row
// of gems on the right, one to the left for the row on the left, one back to the middle for the
// gap between the walls; after the finish, the end panel's button.
constexpr const char* kSteeredRun = "f30 down 540 480\nf32 up 540 480\n"
                                    "f60 drag 540 1100 840 1100 20\n"
                                    "f260 drag 840 1100 240 1100 30\n"
                                    "f440 drag 240 1100 540 1100 20\n"
                                    "f1260 down 540 540\nf1262 up 540 540\nf1300 quit\n";
constexpr const char* kHandsOffRun = "f30 down 540 480\nf32 up 540 480\nf1300 quit\n";

e2e::RunResult PlayRunner(const std::string& name, int level, const char* script) {
    const auto dir = e2e::Scratch(name);
    std::ofstream(dir / "play.script") << script;
    return e2e::Run("--headless --scene 2 --level " + std::to_string(level) + " --content-dir " +
                        Content() + " --data-dir " + (dir / "data").string() + " --script " +
                        (dir / "play.script").string(),
                    dir);
}

struct RunnerCase {
    const char* name;
    int level;
};

class RunnerRunTest : public ::testing::TestWithParam<RunnerCase> {};

TEST_P(RunnerRunTest, SteeredThroughCourseThreeToSuccessAndBackToTheSandArtLevel) {
    const e2e::RunResult r = PlayRunner(GetParam().name, GetParam().level, kSteeredRun);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string& t = r.trace;
    const size_t course =
        t.find("\"event\":\"template_instantiated\",\"path\":\"levels/level-3-2\"");
    const size_t frozen = t.find("\"event\":\"time_scale\",\"value\":0");
    const size_t started = t.find("\"event\":\"time_scale\",\"value\":1");
    const size_t won = t.find("\"event\":\"level_end\",\"success\":true,\"scene\":2");
    const size_t endPanel = t.find("\"name\":\"EndPanel\",\"shown\":true");
    const size_t backToLevel = t.find("\"event\":\"scene_loaded\",\"index\":0", endPanel);
    ASSERT_NE(course, std::string::npos) << t;
    ASSERT_NE(frozen, std::string::npos) << t;
    ASSERT_NE(started, std::string::npos) << t;
    ASSERT_NE(won, std::string::npos) << t;
    ASSERT_NE(endPanel, std::string::npos) << t;
    ASSERT_NE(backToLevel, std::string::npos) << t;
    EXPECT_LT(course, frozen);
    EXPECT_LT(frozen, started);
    EXPECT_LT(started, won);
    EXPECT_LT(won, endPanel);
    EXPECT_EQ(Count(t, "\"kind\":\"success_notification\""), 1);
    // Steering reached both side rows of gems (five and four) besides the middle one (four).
    EXPECT_EQ(Count(t, "\"kind\":\"medium\""), 13) << t;
}

// Level 11 is past the last template: the loop rule gives course 3 again.
INSTANTIATE_TEST_SUITE_P(Levels, RunnerRunTest,
                         ::testing::Values(RunnerCase{"Level3", 3}, RunnerCase{"Level11", 11}),
                         [](const ::testing::TestParamInfo<RunnerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RunnerHandsOffTest, AStraightRunMissesTheSideRowsButStillEnds) {
    const e2e::RunResult r = PlayRunner("runner-straight", 3, kHandsOffRun);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Count(r.trace, "\"kind\":\"medium\""), 4) << r.trace;
    EXPECT_NE(r.trace.find("\"event\":\"level_end\",\"success\":true,\"scene\":2"),
              std::string::npos);
}

} // namespace

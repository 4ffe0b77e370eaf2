// Thirty whole cycles from a fresh save, played by the autoplay bot through the player's own
// input, for five seeds at three screen sizes: every level from 1 to 30, its trophy room and
// its runner, with nothing stuck and nothing lost. Each case runs for minutes, so each is its
// own CTest test (tests/e2e/CMakeLists.txt), most of them behind the label "cycles".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/Run.h"

namespace {

constexpr int kCycles = 30;
constexpr int kReward = 25; // the coins each won level pays

struct CycleCase {
    int seed;
    const char* size;
    const char* name;
};

std::string Content() {
    return std::string(SANDART_SOURCE_DIR) + "/content";
}

/// The values written under `key`, in order.
std::vector<int> Writes(const std::string& trace, const std::string& key) {
    std::vector<int> values;
    const std::string needle = "\"event\":\"store_write\",\"key\":\"" + key + "\",\"value\":";
    for (size_t at = trace.find(needle); at != std::string::npos; at = trace.find(needle, at + 1)) {
        values.push_back(std::stoi(trace.substr(at + needle.size())));
    }
    return values;
}

class AutoplayCyclesTest : public testing::TestWithParam<CycleCase> {};

TEST_P(AutoplayCyclesTest, ThirtyCyclesFromAFreshSavePlayEveryLevelThrough) {
    const CycleCase& c = GetParam();
    const auto dir = e2e::Scratch(std::string("cycles-") + c.name);
    const e2e::RunResult r =
        e2e::Run("--headless --autoplay --cycles " + std::to_string(kCycles) + " --seed " +
                     std::to_string(c.seed) + " --window-size " + c.size + " --content-dir " +
                     Content() + " --data-dir " + (dir / "data").string(),
                 dir);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("diagnostics: 0"), std::string::npos)
        << "the bot never gave up waiting, and nothing else went wrong\n"
        << r.output;

    std::string scenes = "scenes loaded:";
    for (int i = 0; i < kCycles; ++i) {
        scenes += " Level TrophyRoom Runner";
    }
    EXPECT_NE(r.output.find(scenes + " Level\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(" fail"), std::string::npos) << "every level was won\n" << r.output;

    std::vector<int> levels;
    std::vector<int> money;
    for (int level = 2; level <= kCycles + 1; ++level) {
        levels.push_back(level);
        money.push_back((level - 1) * kReward);
    }
    EXPECT_EQ(Writes(r.trace, "level"), levels) << "each placement saved the next level once";
    EXPECT_EQ(Writes(r.trace, "money"), money) << "each won level paid once, and it was saved";
}

std::vector<CycleCase> Cases() {
    static const char* const kNames[5][3] = {
        {"Seed1_720x1280", "Seed1_1080x2340", "Seed1_1536x2048"},
        {"Seed2_720x1280", "Seed2_1080x2340", "Seed2_1536x2048"},
        {"Seed3_720x1280", "Seed3_1080x2340", "Seed3_1536x2048"},
        {"Seed4_720x1280", "Seed4_1080x2340", "Seed4_1536x2048"},
        {"Seed5_720x1280", "Seed5_1080x2340", "Seed5_1536x2048"}};
    static const char* const kSizes[3] = {"720x1280", "1080x2340", "1536x2048"};
    std::vector<CycleCase> cases;
    for (int seed = 1; seed <= 5; ++seed) {
        for (int size = 0; size < 3; ++size) {
            cases.push_back({seed, kSizes[size], kNames[seed - 1][size]});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Runs, AutoplayCyclesTest, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

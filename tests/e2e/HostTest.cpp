/*
 * Runs the real executable without a window and judges it from outside, by its exit code, its
 * printed output and its event trace. The tests cover a short plain run, command lines that must
 * be refused, two equal runs that must leave equal traces, and the way from a fresh start to the
 * end of a level. Each test works in its own scratch folder, where it also writes the input
 * scripts it needs.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/Run.h"

namespace {

std::string Content() {
    return std::string(SANDART_SOURCE_DIR) + "/content";
}

TEST(HostTest, HeadlessRunLoadsSceneZeroAndStops) {
    const auto dir = e2e::Scratch("headless");
    const e2e::RunResult r = e2e::Run("--headless --max-frames 5 --data-dir " +
                                          (dir / "data").string() + " --content-dir " + Content(),
                                      dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("5 frames"), std::string::npos) << r.output;
    EXPECT_NE(r.trace.find("\"event\":\"scene_loaded\",\"index\":0"), std::string::npos) << r.trace;
}

// A command line that must be refused and a piece of the message expected; @DIR in the arguments
// stands for the scratch folder.
struct BadCommand {
    const char* name;
    const char* arguments;
    const char* expected;
};

class BadCommandTest : public ::testing::TestWithParam<BadCommand> {};

TEST_P(BadCommandTest, IsAClearMessageAndExitCodeTwo) {
    const auto dir = e2e::Scratch(GetParam().name);
    std::ofstream(dir / "bad.script") << "f10 down 100\n";
    std::string arguments = GetParam().arguments;
    const size_t at = arguments.find("@DIR");
    // Only the first @DIR is replaced, which is enough while a row names the folder once.
    if (at != std::string::npos) {
        arguments.replace(at, 4, dir.string());
    }
    const e2e::RunResult r = e2e::Run(arguments + " --data-dir " + (dir / "data").string(), dir);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().expected), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandTest,
    ::testing::Values(BadCommand{"UnknownOption", "--headless --frobnicate", "--frobnicate"},
                      BadCommand{"BadPlatform", "--headless --platform windows", "--platform"},
                      BadCommand{"MissingScript", "--headless --script /nonexistent.script",
                                 "--script"},
                      BadCommand{"BadScriptLine", "--headless --script @DIR/bad.script",
                                 "bad.script:1: down: expected <x> <y>"},
                      BadCommand{"NegativeFrames", "--headless --max-frames -3", "--max-frames"}),
    [](const ::testing::TestParamInfo<BadCommand>& info) { return std::string(info.param.name); });

// The two runs differ only in their data folder. With a shared one, the second run would start
// from what the first had saved, and the traces could differ for that reason alone.
TEST(HostTest, SameSeedAndScriptGiveTheSameTrace) {
    const auto dir = e2e::Scratch("repeat");
    std::ofstream(dir / "play.script") << "f5 down 540 600\nf6 move 540 700\nf20 up\n";
    const std::string arguments = "--headless --max-frames 60 --seed 7 --content-dir " + Content() +
                                  " --script " + (dir / "play.script").string();
    const e2e::RunResult first = e2e::Run(arguments + " --data-dir " + (dir / "a").string(), dir);
    const e2e::RunResult second = e2e::Run(arguments + " --data-dir " + (dir / "b").string(), dir);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // Two empty traces would be equal as well, so the comparison below needs this check to mean
    // something.
    EXPECT_FALSE(first.trace.empty());
    EXPECT_EQ(first.trace, second.trace);
}

} // namespace

namespace {

TEST(ShellFlowTest, AFreshStartShowsLevelOneStartsAndEndsThroughTheTrace) {
    const auto dir = e2e::Scratch("shell");
    // The start button (reference pixels), then the level's end through the test hook.
    std::ofstream(dir / "play.script")
        << "f30 down 540 480\nf32 up 540 480\n"
           "f90 call /Shell/LevelManager LevelManager.Success\nf150 quit\n";
    // No --max-frames is given: the quit on frame 150 of the script ends the run.
    const e2e::RunResult r =
        e2e::Run("--headless --content-dir " + Content() + " --data-dir " +
                     (dir / "data").string() + " --script " + (dir / "play.script").string(),
                 dir);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string& t = r.trace;
    const size_t read = t.find(
        "\"event\":\"saved_values\",\"level\":1,\"money\":0,\"sound\":true,\"vibration\":true");
    const size_t level = t.find("\"text\":\"LEVEL 1\"");
    const size_t started = t.find("\"name\":\"GamePanel\",\"shown\":true");
    const size_t ended = t.find("\"event\":\"level_end\",\"success\":true");
    const size_t endPanel = t.find("\"name\":\"EndPanel\",\"shown\":true");
    // All five events must be found before their places are compared. npos is the largest size_t,
    // so a missing end panel would otherwise pass as coming last.
    ASSERT_NE(read, std::string::npos) << t;
    ASSERT_NE(level, std::string::npos) << t;
    ASSERT_NE(started, std::string::npos) << t;
    ASSERT_NE(ended, std::string::npos) << t;
    ASSERT_NE(endPanel, std::string::npos) << t;
    EXPECT_LT(read, level);
    EXPECT_LT(level, started);
    EXPECT_LT(started, ended);
    EXPECT_LT(ended, endPanel);
    EXPECT_NE(r.output.find("levels ended: success"), std::string::npos) << r.output;
}

} // namespace

// The designer's options of the executable: --template, --describe-components, and the
// refusals of --watch without a window and of templates that cannot be played.
#include <gtest/gtest.h>

#include "e2e/Run.h"

namespace {

// The content folder of the source tree, fixed at compile time, so the tests do not depend on the
// folder they are started from.
std::string Content() {
    return std::string(SANDART_SOURCE_DIR) + "/content";
}

// One template to start and the index of the scene that must be loaded to hold it: 0 for the
// sand-art level, 2 for the runner course.
struct TemplateRun {
    const char* name;
    const char* path;
    int scene;
};

class TemplateOptionTest : public ::testing::TestWithParam<TemplateRun> {};

TEST_P(TemplateOptionTest, StartsTheTemplateOutsideTheLevelLoop) {
    const TemplateRun& run = GetParam();
    const auto dir = e2e::Scratch(run.name);
    // At saved level 1 the loop would build levels/level-1 (or level-1-2).
    const e2e::RunResult r =
        e2e::Run(std::string("--headless --level 1 --max-frames 20 --template ") + run.path +
                     " --data-dir " + (dir / "data").string() + " --content-dir " + Content(),
                 dir);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.trace.find("\"event\":\"scene_loaded\",\"index\":" + std::to_string(run.scene)),
              std::string::npos)
        << r.trace;
    // The closing quote makes the path an exact match, so levels/level-7 is not satisfied by a
    // longer name that starts the same way.
    EXPECT_NE(r.trace.find(std::string("\"event\":\"template_instantiated\",\"path\":\"") +
                           run.path + "\""),
              std::string::npos)
        << r.trace;
    // Here the closing quote is left off, so one search covers both level-1 and level-1-2.
    EXPECT_EQ(r.trace.find("\"path\":\"levels/level-1"), std::string::npos) << r.trace;
}

INSTANTIATE_TEST_SUITE_P(Table, TemplateOptionTest,
                         ::testing::Values(TemplateRun{"SandArtLevel", "levels/level-7", 0},
                                           TemplateRun{"RunnerCourse", "levels/level-3-2", 2}),
                         [](const ::testing::TestParamInfo<TemplateRun>& info) {
                             // The row's name becomes part of the test's name, where GoogleTest
                             // takes only letters, digits and underscores, and has to be unique in
                             // the table.
                             return std::string(info.param.name);
                         });

// A command line that must be turned down, with a piece of the message that must say why.
struct Refusal {
    const char* name;
    const char* arguments;
    const char* expected;
};

class DevToolsRefusalTest : public ::testing::TestWithParam<Refusal> {};

// The name of the row also names its scratch folder, so rows do not share data.
TEST_P(DevToolsRefusalTest, IsAClearMessageAndExitCodeTwo) {
    const auto dir = e2e::Scratch(GetParam().name);
    const e2e::RunResult r = e2e::Run(std::string(GetParam().arguments) + " --data-dir " +
                                          (dir / "data").string() + " --content-dir " + Content(),
                                      dir);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().expected), std::string::npos) << r.output;
}

// The first three rows look for the reason in words. The last one looks only for the option that
// clashes with --template.
INSTANTIATE_TEST_SUITE_P(
    Table, DevToolsRefusalTest,
    ::testing::Values(
        Refusal{"WatchHeadless", "--headless --watch", "--watch reloads a window's scene"},
        Refusal{"MissingTemplate", "--headless --template levels/level-77",
                "content/levels/level-77.json: file not found"},
        Refusal{"NotALevel", "--headless --template prefabs/knife",
                "prefabs/knife.json is neither a sand-art level"},
        Refusal{"TemplateAndScene", "--headless --template levels/level-7 --scene 2", "--scene"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(DescribeComponentsTest, PrintsTheReferenceAndExits) {
    const auto dir = e2e::Scratch("describe");
    const e2e::RunResult r = e2e::Run("--describe-components", dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // A backward search from position 0 can match only at position 0, so this asks that the output
    // begins with the heading and that nothing is printed before it.
    EXPECT_EQ(r.output.rfind("# Components\n", 0), 0u) << r.output.substr(0, 200);
    EXPECT_NE(r.output.find("## PlayerManager"), std::string::npos);
}

} // namespace

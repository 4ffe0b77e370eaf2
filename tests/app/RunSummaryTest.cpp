// The summary a headless run prints, taken from the trace's events (not from their text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/core/Trace.h"

namespace app {
namespace {

using engine::TraceField;

/// Records each event through the trace, the way the game does, into a summary.
class RunSummaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::trace::SetSink([this](const engine::trace::Entry& e) { summary.Count(e); });
    }
    void TearDown() override { engine::trace::SetSink(nullptr); }

    RunSummary summary;
};

TEST_F(RunSummaryTest, CountsScenesOutcomesAndDiagnosticsFromTheEvents) {
    engine::trace::Record("scene_loaded", {{"index", 0}, {"name", "0"}});
    engine::trace::Record("level_end", {{"success", true}, {"scene", 0}});
    engine::trace::Record("scene_loaded", {{"index", 1}, {"name", "1"}});
    engine::trace::Record("level_end", {{"success", false}, {"scene", 1}});
    engine::trace::Record("log", {{"level", "diagnostic"}, {"message", "a content error"}});
    engine::trace::Record("log", {{"level", "debug"}, {"message", "Burada"}});
    EXPECT_EQ(summary.scenes, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(summary.outcomes, (std::vector<std::string>{"success", "fail"}));
    EXPECT_EQ(summary.diagnostics, 1);
    EXPECT_EQ(summary.traceLines, 6);
}

TEST_F(RunSummaryTest, TextThatLooksLikeAnEventCountsOnlyAsALine) {
    // A shown text or a logged message may quote an event's JSON; it is not that event.
    engine::trace::Record("text", {{"text", R"("event":"level_end","success":true)"}});
    engine::trace::Record("log", {{"level", "debug"}, {"message", R"("level":"diagnostic")"}});
    engine::trace::Record("panel", {{"name", "scene_loaded"}});
    EXPECT_TRUE(summary.scenes.empty());
    EXPECT_TRUE(summary.outcomes.empty());
    EXPECT_EQ(summary.diagnostics, 0);
    EXPECT_EQ(summary.traceLines, 3);
}

} // namespace
} // namespace app

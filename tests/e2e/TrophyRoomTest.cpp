// The trophy room played by the real executable: a saved level, a drag of the trophy onto its
// shelf place by pointer input, the level saved once, the progress, the end panel and its
// button on to the runner.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/Run.h"

namespace {

std::string Content() {
    return std::string(SANDART_SOURCE_DIR) + "/content";
}

/// Position of `needle` in `text` at or after `from`, or npos.
size_t After(const std::string& text, const std::string& needle, size_t from) {
    return from == std::string::npos ? std::string::npos : text.find(needle, from);
}

int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

TEST(TrophyRoomTest, DraggingTheTrophyHomeSavesTheNextLevelOnceAndLeadsToTheRunner) {
    const auto dir = e2e::Scratch("trophy-room");
    // Reference pixels: trophy 7 on the floor, then in front of its place (the bottom-left
    // column, third row of the shelf's left half); then the end panel's continue button.
    std::ofstream(dir / "play.script") << "f10 drag 333 604 257 1069 30\n"
                                          "f330 down 540 540\nf332 up 540 540\n"
                                          "f345 quit\n";
    const e2e::RunResult r =
        e2e::Run("--headless --scene 1 --level 7 --content-dir " + Content() + " --data-dir " +
                     (dir / "data").string() + " --script " + (dir / "play.script").string(),
                 dir);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string& t = r.trace;
    const std::string write = "\"event\":\"store_write\",\"key\":\"level\",\"value\":8}";
    EXPECT_EQ(Count(t, write), 1) << t;
    const size_t saved = t.find(write);
    const size_t flushed = After(t, "\"event\":\"store_flush\",\"changes\":1,\"ok\":true", saved);
    const size_t before = After(t, "\"text\":\"20% UNLOCKED\"", flushed);
    const size_t after = After(t, "\"text\":\"40% UNLOCKED\"", before);
    const size_t ended = After(t, "\"event\":\"level_end\",\"success\":true,\"scene\":1", after);
    const size_t panel = After(t, "\"event\":\"end_panel\",\"variant\":\"success\"", ended);
    const size_t runner = After(t, "\"event\":\"scene_loaded\",\"index\":2", panel);
    EXPECT_NE(saved, std::string::npos) << t;
    EXPECT_NE(flushed, std::string::npos) << "the new level is flushed at once\n" << t;
    EXPECT_NE(before, std::string::npos) << t;
    EXPECT_NE(after, std::string::npos) << t;
    EXPECT_NE(ended, std::string::npos) << t;
    EXPECT_NE(panel, std::string::npos) << t;
    EXPECT_NE(runner, std::string::npos) << "the end panel's button loads scene 2\n" << t;
    EXPECT_EQ(Count(t, "\"event\":\"store_write\",\"key\":\"level\""), 2)
        << "the level given on the command line, then the one the placement saved";
}

} // namespace

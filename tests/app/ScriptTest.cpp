/*
 * Feeds script text straight to the parser, with no file and no game. Each test hands ParseScript
 * the text, a name to use in error messages and the length of a frame in seconds. A good script
 * comes back as a flat list of actions whose frames are already worked out, and a bad one as an
 * error string.
 */
#include <gtest/gtest.h>

#include "app/Script.h"

namespace {

using app::ParseScript;
using app::ScriptAction;

TEST(ScriptTest, ParsesTimesActionsPointersAndComments) {
    // A # opens a comment, but #1 at the end of a down line names pointer 1; both uses are here.
    // Eight lines give seven actions, as the comment line leaves none.
    const auto script = ParseScript("# a comment\n"
                                    "f30 down 540 700   # press\n"
                                    "f31 move 540 760\n"
                                    "1.5s up\n"
                                    "f90 down 300 200 #1\n"
                                    "f100 call /LevelManager LevelManager.Success\n"
                                    "f101 call /GameManager OpenScene 2\n"
                                    "f400 quit\n",
                                    "t.script", 1.0 / 60);
    ASSERT_TRUE(script) << script.error();
    const auto& a = *script;
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[0].kind, ScriptAction::Kind::Down);
    EXPECT_EQ(a[0].frame, 30);
    EXPECT_EQ(a[0].position, engine::Vec2(540, 700));
    EXPECT_EQ(a[2].kind, ScriptAction::Kind::Up);
    EXPECT_EQ(a[2].frame, 90) << "1.5 s is the end of frame 90 at 60 frames a second";
    EXPECT_EQ(a[3].pointer, 1);
    EXPECT_EQ(a[4].method, "LevelManager.Success");
    EXPECT_EQ(a[5].argument, "2");
    EXPECT_EQ(a[6].kind, ScriptAction::Kind::Quit);
}

TEST(ScriptTest, DragExpandsIntoPressMovesAndRelease) {
    // Four steps over (100, 200) move (25, 50) each, so index 2, the second move, is at (50, 100).
    // The press is on frame 10, the fourth move on 14 and the release on 15.
    const auto script = ParseScript("f10 drag 0 0 100 200 4\n", "t", 1.0 / 60);
    ASSERT_TRUE(script) << script.error();
    ASSERT_EQ(script->size(), 6u);
    EXPECT_EQ((*script)[0].kind, ScriptAction::Kind::Down);
    EXPECT_EQ((*script)[2].position, engine::Vec2(50, 100));
    EXPECT_EQ((*script)[4].frame, 14);
    EXPECT_EQ((*script)[5].kind, ScriptAction::Kind::Up);
    EXPECT_EQ((*script)[5].frame, 15);
}

TEST(ScriptTest, BadLinesNameTheFileAndLine) {
    const char* cases[][2] = {
        {"x10 down 1 2", "t:1: expected a time"},
        {"f10 jump", "t:1: unknown action \"jump\""},
        {"\nf10 down 1", "t:2: down: expected <x> <y>"},
        {"f0 up", "t:1: frame 0 is outside 1 to"},
        {"f5 down 1 2 #12", "pointer id"},
        {"f5 drag 0 0 1 1 0", "drag: expected"},
    };
    for (const auto& c : cases) {
        const auto script = ParseScript(c[0], "t", 1.0 / 60);
        ASSERT_FALSE(script) << c[0];
        EXPECT_NE(script.error().find(c[1]), std::string::npos) << script.error();
    }
}

} // namespace

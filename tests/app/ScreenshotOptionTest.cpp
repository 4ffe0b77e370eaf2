// `--screenshot FILE --at-frame N[,M...]`: one run writes a picture of each frame asked for,
// each to its own file.
#include <gtest/gtest.h>

#include <vector>

#include "app/Options.h"

namespace {

app::ParseOutcome Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "sandart");
    return app::ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()));
}

TEST(ScreenshotOptionTest, SeveralFramesAreReadFromOneCommaList) {
    const app::ParseOutcome one = Parse({"--screenshot", "x.png", "--at-frame", "40"});
    ASSERT_TRUE(one.options) << one.message;
    EXPECT_EQ(one.options->screenshotFrames, std::vector<int64_t>{40});

    const app::ParseOutcome many = Parse({"--screenshot", "x.png", "--at-frame", "40,900,1500"});
    ASSERT_TRUE(many.options) << many.message;
    EXPECT_EQ(many.options->screenshotFrames, (std::vector<int64_t>{40, 900, 1500}));

    EXPECT_FALSE(Parse({"--at-frame", "40,0"}).options) << "frame 0 is never drawn";
    EXPECT_FALSE(Parse({"--at-frame", "40,soon"}).options);
}

TEST(ScreenshotOptionTest, EachFrameGetsItsOwnFile) {
    struct Case {
        const char* file;
        std::vector<int64_t> frames;
        int64_t frame;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/shot.png", {12}, 12, "/tmp/shot.png"}, // one frame: the name as given
        {"/tmp/shot.png", {12, 30}, 30, "/tmp/shot-30.png"},
        {"/tmp/a.b/shot", {12, 30}, 12, "/tmp/a.b/shot-12"}, // a dot in a folder is no extension
        {"/tmp/level-{frame}.png", {12}, 12, "/tmp/level-12.png"},
        {"/tmp/{frame}/x.png", {12, 30}, 30, "/tmp/30/x.png"},
    };
    for (const Case& c : cases) {
        app::Options o;
        o.screenshotFile = c.file;
        o.screenshotFrames = c.frames;
        EXPECT_EQ(app::ScreenshotPath(o, c.frame), c.expected) << c.file;
    }
}

} // namespace

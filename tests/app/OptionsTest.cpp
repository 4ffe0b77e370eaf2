// The command line: the screen size option, as text and through the parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// Takes the arguments by value to put a program name in front, where argv[0] belongs. The pointers
// are collected after that insertion, since it can move the strings, and they point into `args`,
// which lives until the call returns.
app::ParseOutcome Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "sandart");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    return app::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// For a refused text the height is not looked at.
struct SizeCase {
    const char* text;
    int width; // 0: refused
    int height;
};

class WindowSizeTextTest : public testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizeTextTest, ReadsWidthByHeightOrSaysWhatIsWrong) {
    const SizeCase c = GetParam();
    const engine::Result<app::WindowSize> size = app::ParseWindowSize(c.text);
    if (c.width == 0) {
        ASSERT_FALSE(size);
        // The error must quote the refused text, so that the player sees which value was wrong.
        EXPECT_NE(size.error().find(c.text), std::string::npos) << size.error();
        return;
    }
    ASSERT_TRUE(size) << size.error();
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
}

// The cases sit on both sides of the limits: 64 and 8192 pass, while 63 and 9000 are refused. The
// others cover a missing side, a capital X, a sign, a third number and a value too large for a
// 32-bit int.
INSTANTIATE_TEST_SUITE_P(Texts, WindowSizeTextTest,
                         testing::Values(SizeCase{"720x1280", 720, 1280},
                                         SizeCase{"1080x2340", 1080, 2340},
                                         SizeCase{"1536x2048", 1536, 2048},
                                         SizeCase{"64x8192", 64, 8192}, SizeCase{"1080", 0, 0},
                                         SizeCase{"x1280", 0, 0}, SizeCase{"720x", 0, 0},
                                         SizeCase{"720X1280", 0, 0}, SizeCase{"-720x1280", 0, 0},
                                         SizeCase{"720x1280x3", 0, 0}, SizeCase{"63x1280", 0, 0},
                                         SizeCase{"720x9000", 0, 0},
                                         SizeCase{"99999999999x1", 0, 0}, SizeCase{"", 0, 0}));

TEST(OptionsTest, WindowSizeIsKeptAndAbsentByDefault) {
    const app::ParseOutcome sized = Parse({"--headless", "--window-size", "1536x2048"});
    ASSERT_TRUE(sized.options) << sized.message;
    ASSERT_TRUE(sized.options->windowSize);
    EXPECT_EQ(sized.options->windowSize->width, 1536);
    EXPECT_EQ(sized.options->windowSize->height, 2048);

    const app::ParseOutcome plain = Parse({"--headless"});
    ASSERT_TRUE(plain.options) << plain.message;
    // Without the option there is no size at all, rather than a default one, so a caller can tell
    // the two apart.
    EXPECT_FALSE(plain.options->windowSize);
}

TEST(OptionsTest, ABadWindowSizeIsRefusedNamingTheOption) {
    const app::ParseOutcome bad = Parse({"--window-size", "big"});
    EXPECT_FALSE(bad.options);
    // A refused value is not a request for help, though neither the outcome's options nor its help
    // flag is set here; the message carries the reason.
    EXPECT_FALSE(bad.helpRequested);
    EXPECT_NE(bad.message.find("--window-size"), std::string::npos) << bad.message;
    EXPECT_NE(bad.message.find("WIDTHxHEIGHT"), std::string::npos) << bad.message;
}

} // namespace

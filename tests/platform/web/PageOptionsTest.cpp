// The page's address becomes command-line options; the address is outside input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/web/PageOptions.h"

namespace platform {
namespace {

using Arguments = std::vector<std::string>;

struct Accepted {
    const char* query;
    Arguments arguments;
};

class PageArgumentsAccepted : public testing::TestWithParam<Accepted> {};

TEST_P(PageArgumentsAccepted, BecomeTheseArguments) {
    const auto result = PageArguments(GetParam().query);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, PageArgumentsAccepted,
    testing::Values(Accepted{"", {}}, Accepted{"?", {}},
                    Accepted{"?autoplay&level=3", {"--autoplay", "--level=3"}},
                    Accepted{"autoplay=1&fixed-step=true", {"--autoplay", "--fixed-step"}},
                    Accepted{"?autoplay=0&verbose=false", {}}, Accepted{"?&&seed=7&", {"--seed=7"}},
                    // Encoded names and values decode as a browser's would.
                    Accepted{"?max%2Dframes=6%30", {"--max-frames=60"}},
                    Accepted{"?platform=and+roid", {"--platform=and roid"}},
                    // A value is joined to its option: "--data-dir" here is a seed, not an option.
                    Accepted{"?seed=--data-dir", {"--seed=--data-dir"}}));

struct Refused {
    const char* query;
    const char* named; ///< the message names this
};

class PageArgumentsRefused : public testing::TestWithParam<Refused> {};

TEST_P(PageArgumentsRefused, WithAMessageNamingTheParameter) {
    const auto result = PageArguments(GetParam().query);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(GetParam().named), std::string::npos) << result.error();
}

INSTANTIATE_TEST_SUITE_P(
    Queries, PageArgumentsRefused,
    testing::Values(
        // Options that name files or folders, or change the host, are not the address's to set.
        Refused{"?data-dir=/tmp", "\"data-dir\""}, Refused{"?content-dir=/", "\"content-dir\""},
        Refused{"?script=x", "\"script\""}, Refused{"?trace=/save/x", "\"trace\""},
        Refused{"?screenshot=a.png", "\"screenshot\""}, Refused{"?headless", "\"headless\""},
        Refused{"?validate", "\"validate\""}, Refused{"?level=2&lvl=3", "\"lvl\""},
        Refused{"?%2D%2Ddata-dir=x", "\"--data-dir\""}, Refused{"?level", "\"level\" no value"},
        Refused{"?seed=", "\"seed\" no value"},
        Refused{"?autoplay=yes", "\"autoplay\" the value \"yes\""}));

TEST(DecodeQueryComponent, KeepsWhatIsNotAnEscape) {
    EXPECT_EQ(DecodeQueryComponent("100%"), "100%");
    EXPECT_EQ(DecodeQueryComponent("%zz%4"), "%zz%4");
    EXPECT_EQ(DecodeQueryComponent("%41%62"), "Ab");
}

// What the page hands on is what the desktop game's parser takes.
TEST(PageArguments, ParseAsTheGamesOptions) {
    const auto arguments = PageArguments("?autoplay&level=3&max-frames=600&fixed-step");
    ASSERT_TRUE(arguments);
    std::vector<std::string> argv{"sandart"};
    argv.insert(argv.end(), arguments->begin(), arguments->end());
    std::vector<char*> pointers;
    for (std::string& a : argv) {
        pointers.push_back(a.data());
    }
    const app::ParseOutcome parsed =
        app::ParseOptions(static_cast<int>(pointers.size()), pointers.data());
    ASSERT_TRUE(parsed.options) << parsed.message;
    EXPECT_TRUE(parsed.options->autoplay);
    EXPECT_TRUE(parsed.options->fixedStep);
    EXPECT_EQ(parsed.options->level, 3);
    EXPECT_EQ(parsed.options->maxFrames, 600);
}

} // namespace
} // namespace platform

/*
 * Checks the default data directory for given values of XDG_DATA_HOME and HOME. They are passed as
 * arguments, so the process environment is left alone.
 */
#include "platform/store/DataDirectory.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct DataDirectoryCase {
    const char* name;
    // Null stands for an unset variable, a separate case from an empty one.
    const char* xdgDataHome;
    const char* home;
    const char* expected; // null: an error
};

class DataDirectoryTest : public ::testing::TestWithParam<DataDirectoryCase> {};

TEST_P(DataDirectoryTest, FollowsTheXdgRules) {
    const DataDirectoryCase& c = GetParam();
    const auto directory = DefaultDataDirectory(c.xdgDataHome, c.home);
    if (c.expected == nullptr) {
        ASSERT_FALSE(directory.ok());
        // The message has to name the option with which the user can give a directory instead.
        EXPECT_NE(directory.error().find("--data-dir"), std::string::npos);
    } else {
        ASSERT_TRUE(directory.ok()) << directory.error();
        EXPECT_EQ(directory->string(), c.expected);
    }
}

// An absolute XDG path wins; an unset, empty or relative one falls back to .local/share under
// home. When home is missing or relative as well, no absolute path can be built and the result is
// an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectoryTest,
    ::testing::Values(DataDirectoryCase{"XdgWins", "/x/data", "/home/u", "/x/data/sandart"},
                      DataDirectoryCase{"NoXdg", nullptr, "/home/u",
                                        "/home/u/.local/share/sandart"},
                      DataDirectoryCase{"EmptyXdg", "", "/home/u", "/home/u/.local/share/sandart"},
                      DataDirectoryCase{"RelativeXdgIgnored", "rel/data", "/home/u",
                                        "/home/u/.local/share/sandart"},
                      DataDirectoryCase{"NeitherSet", nullptr, nullptr, nullptr},
                      DataDirectoryCase{"RelativeHome", "", "relative", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace platform

/*
 * Checks which platform the program reports, how platform names are parsed and written back, and
 * that an override takes effect and is traced.
 */
#include "platform/device/RunningPlatform.h"

#include <gtest/gtest.h>

#include "TraceLines.h"

namespace platform {
namespace {

TEST(RunningPlatformTest, DesktopBuildRunsAsOther) {
    EXPECT_EQ(RunningPlatform::Current(), Platform::Other);
}

TEST(RunningPlatformTest, CommandLineNamesParseAndRoundTrip) {
    // Names must match exactly, in lower case: "Android" and "ios" give no value, and neither does
    // an empty name.
    const struct {
        const char* name;
        std::optional<Platform> platform;
    } cases[] = {
        {"android", Platform::Android}, {"iphone", Platform::IPhone}, {"desktop", Platform::Other},
        {"Android", std::nullopt},      {"ios", std::nullopt},        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunningPlatform::Parse(c.name), c.platform) << c.name;
        if (c.platform) {
            EXPECT_STREQ(RunningPlatform::Name(*c.platform), c.name);
        }
    }
}

TEST(RunningPlatformTest, SetOverridesForTheRestOfTheRunAndIsTraced) {
    sandart_test::TraceLines trace;
    RunningPlatform::Set(Platform::IPhone);
    EXPECT_EQ(RunningPlatform::Current(), Platform::IPhone);
    // The override outlives this test, so Other is put back for DesktopBuildRunsAsOther, whatever
    // order the tests run in. This call is traced too, hence two lines.
    RunningPlatform::Set(Platform::Other);
    EXPECT_EQ(RunningPlatform::Current(), Platform::Other);
    ASSERT_EQ(trace.lines.size(), 2u);
    EXPECT_EQ(trace.lines[0],
              R"({"frame":0,"time":0,"event":"running_platform","platform":"iphone"})");
}

} // namespace
} // namespace platform

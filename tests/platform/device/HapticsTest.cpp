/*
 * Checks that taps go to whichever haptics backend is current, and that the default one writes a
 * trace line for each. The TraceLines object must exist before the first tap, as it collects lines
 * only while alive.
 */
#include "platform/device/Haptics.h"

#include <gtest/gtest.h>

#include "TraceLines.h"

namespace platform {
namespace {

TEST(HapticsTest, DefaultBackendTracesEachTapWithItsKind) {
    sandart_test::TraceLines trace;
    Haptics::Current().Light();
    Haptics::Current().Medium();
    Haptics::Current().SuccessNotification();
    const std::vector<std::string> expected = {
        R"({"frame":0,"time":0,"event":"haptic","kind":"light"})",
        R"({"frame":0,"time":0,"event":"haptic","kind":"medium"})",
        R"({"frame":0,"time":0,"event":"haptic","kind":"success_notification"})",
    };
    EXPECT_EQ(trace.lines, expected);
}

TEST(HapticsTest, AReplacedBackendGetsTheTapsUntilTheDefaultIsRestored) {
    struct Counting final : Haptics {
        int taps = 0;
        void Light() override { ++taps; }
        void Medium() override { ++taps; }
        void SuccessNotification() override { ++taps; }
    } counting;
    sandart_test::TraceLines trace;
    Haptics::SetCurrent(&counting);
    Haptics::Current().Medium();
    // Null brings the default back; this has to happen before the local backend goes out of scope.
    Haptics::SetCurrent(nullptr);
    Haptics::Current().Light();
    EXPECT_EQ(counting.taps, 1);
    // Only the Light tap reached the default backend, so it left the one line.
    EXPECT_EQ(trace.lines.size(), 1u);
}

} // namespace
} // namespace platform

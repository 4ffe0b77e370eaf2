/*
 * Checks both outcomes of ENGINE_ASSERT: a failed condition ends the process with a full message,
 * and a holding one lets the code run on.
 */
#include <gtest/gtest.h>

#include "engine/core/Assert.h"

namespace {

int Checked(int* value) {
    ENGINE_ASSERT(value != nullptr, "Checked needs a value");
    return *value;
}

TEST(AssertDeathTest, AFailedAssertNamesItsPlaceConditionAndReasonThenAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text pins the place of the assert in Checked and must follow when that
    // statement moves.
    EXPECT_DEATH(
        Checked(nullptr),
        "AssertTest\\.cpp:8: assertion failed: value != nullptr \\(Checked needs a value\\)");
}

TEST(AssertTest, AHoldingAssertEvaluatesItsConditionOnceAndGoesOn) {
    int evaluated = 0;
    int value = 7;
    // The inner parentheses keep the comma from splitting the macro's arguments.
    ENGINE_ASSERT((++evaluated, true), "counted");
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(Checked(&value), 7);
}

} // namespace

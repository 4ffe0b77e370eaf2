// Reads happen in frames (a tutorial deciding whether to show, a switch read on a press), so a
// read must not touch the heap.
#include "engine/store/Store.h"

#include <gtest/gtest.h>

#include <string>

#include "AllocationCounter.h"

namespace engine {
namespace {

TEST(StoreAllocationTest, ReadsDoNotAllocate) {
    Store store;
    // Longer than any small-string buffer, so a temporary std::string key would allocate.
    const std::string key = "a-key-long-enough-to-need-the-heap-as-a-std-string";
    store.SetInt(key, 1);
    store.SetInt("level", 1);
    store.Save();

    testing_alloc::StartCounting();
    int sum = 0;
    for (int i = 0; i < 100; ++i) {
        sum += store.GetInt(key, 0) + store.GetInt("absent-key-also-long-enough-for-the-heap", 0);
        sum += store.HasKey("level") ? 1 : 0;
    }
    const size_t allocations = testing_alloc::StopCounting();
    EXPECT_EQ(sum, 200);
    EXPECT_EQ(allocations, 0u);
}

} // namespace
} // namespace engine

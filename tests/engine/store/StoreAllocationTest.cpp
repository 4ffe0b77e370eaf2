// Reads happen in frames (a tutorial deciding whether to show, a switch read on a press), so a
// read must not touch the heap; nor must the saves a frame of play makes (the trophy room's
// level and money) of keys the store was told of while loading.
#include "engine/store/Store.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

/// Keeps the values of keys it was given up front and allocates nothing in a commit, so that
/// a synchronous store's saves are counted alone.
class FixedKeysBackend final : public StoreBackend {
public:
    static constexpr int kDeleted = -1;
    std::map<std::string, int, std::less<>> values;

    std::vector<StoreEntry> LoadAll() override { return {{"level", 4}}; }
    Status Commit(std::span<const StoreChange> changes) override {
        for (const StoreChange& change : changes) {
            values.find(change.key)->second = change.value.value_or(kDeleted);
        }
        return Status::Ok();
    }
};

class StoreSaveAllocationTest : public testing::TestWithParam<StoreWrites> {};

TEST_P(StoreSaveAllocationTest, SavingKeysMadeRoomForAllocatesNothing) {
    // Longer than any small-string buffer; it has no value yet.
    const std::string money = "money-under-a-key-long-enough-to-need-the-heap";
    auto owned = std::make_unique<FixedKeysBackend>();
    FixedKeysBackend& backend = *owned;
    backend.values = {{"level", 4}, {money, 0}};
    Store store(std::move(owned), GetParam());
    store.MakeRoomFor("level");
    store.MakeRoomFor(money);
    EXPECT_FALSE(store.HasKey(money)) << "making room is not a value";
    EXPECT_EQ(store.GetInt("level"), 4);

    // Each step once what the one before saved is committed: a key's first value; a second
    // change, reusing what the first commit gave back; a deletion; the deleted key set again.
    struct Step {
        std::optional<int> level;
        std::optional<int> money; // empty: deleted
    };
    const Step steps[] = {{5, 100}, {6, 101}, {std::nullopt, std::nullopt}, {7, 102}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        testing_alloc::StartCounting();
        if (step.level) {
            store.SetInt("level", *step.level);
            store.Save();
        }
        if (step.money) {
            store.SetInt(money, *step.money);
        } else {
            store.DeleteKey(money);
        }
        store.Save();
        const size_t allocations = testing_alloc::StopCounting();
        EXPECT_EQ(allocations, 0u) << "step " << i;
        ASSERT_TRUE(store.Drain());
        EXPECT_EQ(backend.values.at(money), step.money.value_or(FixedKeysBackend::kDeleted));
        EXPECT_EQ(store.HasKey(money), step.money.has_value());
    }
    EXPECT_EQ(backend.values.at("level"), 7);
}

INSTANTIATE_TEST_SUITE_P(Writes, StoreSaveAllocationTest,
                         testing::Values(StoreWrites::OnCaller, StoreWrites::OnWriterThread),
                         [](const testing::TestParamInfo<StoreWrites>& info) {
                             return std::string(info.param == StoreWrites::OnCaller
                                                    ? "onCaller"
                                                    : "onWriterThread");
                         });

} // namespace
} // namespace engine

// The in-memory store over a memory backend: reads, writes, deletions, what a flush hands to
// the backend, what survives a "restart" (a new Store on the same saves) and what it traces.
#include "engine/store/Store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {
namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        trace::SetSink([this](std::string_view line) { lines.emplace_back(line); });
        SetQuietLog(true);
    }
    void TearDown() override {
        trace::SetSink(nullptr);
        SetQuietLog(false);
    }

    /// A store as the next run of the game would see it.
    std::unique_ptr<Store> Reopen() {
        return std::make_unique<Store>(std::make_unique<MemoryStoreBackend>(saves));
    }

    std::vector<std::string> LinesWith(std::string_view event) const {
        std::vector<std::string> found;
        const std::string needle = "\"event\":\"" + std::string(event) + "\"";
        for (const std::string& line : lines) {
            if (line.find(needle) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    MemorySaves saves;
    std::vector<std::string> lines;
};

TEST_F(StoreTest, AbsentKeysGiveTheCallersDefault) {
    Store store(std::make_unique<MemoryStoreBackend>(saves));
    EXPECT_FALSE(store.HasKey("level"));
    EXPECT_EQ(store.GetInt("level", 1), 1);
    EXPECT_EQ(store.GetInt("money"), 0);
    EXPECT_EQ(store.GetInt("sound", -7), -7);
}

TEST_F(StoreTest, SetValuesReadBackAtOnceAndReplaceEarlierOnes) {
    Store store;
    store.SetInt("level", 3);
    store.SetInt("level", 4);
    store.SetInt("money", -20);
    EXPECT_TRUE(store.HasKey("level"));
    EXPECT_EQ(store.GetInt("level", 1), 4);
    EXPECT_EQ(store.GetInt("money", 0), -20);
}

TEST_F(StoreTest, DeletedKeyIsAbsentAndGivesTheDefaultAgain) {
    saves.values = {{"tutorial-sample", 1}};
    Store store(std::make_unique<MemoryStoreBackend>(saves));
    store.DeleteKey("tutorial-sample");
    EXPECT_FALSE(store.HasKey("tutorial-sample"));
    EXPECT_EQ(store.GetInt("tutorial-sample", 0), 0);
    store.Save();
    EXPECT_FALSE(Reopen()->HasKey("tutorial-sample"));
}

TEST_F(StoreTest, KeysAreExactTextNotPrefixesOrCaseFolded) {
    Store store;
    store.SetInt("level", 5);
    EXPECT_FALSE(store.HasKey("Level"));
    EXPECT_FALSE(store.HasKey("lev"));
    EXPECT_FALSE(store.HasKey("level "));
    store.SetInt("", 9);
    EXPECT_EQ(store.GetInt("", 0), 9);
}

TEST_F(StoreTest, FlushedValuesSurviveARestartAndUnflushedOnesDoNot) {
    {
        Store store(std::make_unique<MemoryStoreBackend>(saves));
        store.SetInt("level", 8);
        store.SetInt("sound", 0);
        store.Save();
        // A tutorial counter written without a flush, then the app is killed.
        store.SetInt("tutorial-sample", 1);
    }
    const auto next = Reopen();
    EXPECT_EQ(next->GetInt("level", 1), 8);
    EXPECT_EQ(next->GetInt("sound", 1), 0);
    EXPECT_FALSE(next->HasKey("tutorial-sample"));
}

TEST_F(StoreTest, SaveWritesOneBatchWithTheLatestChangePerKey) {
    saves.values = {{"money", 10}, {"vibration", 1}};
    Store store(std::make_unique<MemoryStoreBackend>(saves));
    store.SetInt("level", 2);
    store.SetInt("level", 3);
    store.SetInt("money", 15);
    store.DeleteKey("vibration");
    store.SetInt("tmp", 1);
    store.DeleteKey("tmp");
    EXPECT_EQ(store.pendingChangeCount(), 4u);
    ASSERT_TRUE(store.Save().ok());

    EXPECT_EQ(saves.commitSizes, (std::vector<size_t>{4}));
    const std::map<std::string, int, std::less<>> expected = {{"level", 3}, {"money", 15}};
    EXPECT_EQ(saves.values, expected);
    EXPECT_EQ(store.pendingChangeCount(), 0u);
}

TEST_F(StoreTest, SaveWithNothingChangedCommitsNothing) {
    Store store(std::make_unique<MemoryStoreBackend>(saves));
    ASSERT_TRUE(store.Save().ok());
    store.SetInt("level", 2);
    store.Save();
    store.Save();
    EXPECT_EQ(saves.commitSizes, (std::vector<size_t>{1}));
}

TEST_F(StoreTest, FailedSaveKeepsItsChangesForTheNextSaveAndIsReportedOnce) {
    Store store(std::make_unique<MemoryStoreBackend>(saves));
    store.SetInt("level", 2);
    saves.failCommits = true;
    const Status failed = store.Save();
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("refuses"), std::string::npos);
    EXPECT_EQ(LinesWith("log").size(), 1u);
    EXPECT_TRUE(saves.values.empty());
    EXPECT_EQ(store.GetInt("level", 1), 2); // memory keeps the new value meanwhile

    saves.failCommits = false;
    store.SetInt("money", 5);
    ASSERT_TRUE(store.Save().ok());
    EXPECT_EQ(saves.commitSizes, (std::vector<size_t>{2}));
    EXPECT_EQ(Reopen()->GetInt("level", 1), 2);
    EXPECT_EQ(LinesWith("log").size(), 1u);
}

TEST_F(StoreTest, WritesAndFlushesAreTraced) {
    Store store;
    store.SetInt("level", 2);
    store.DeleteKey("money");
    store.Save();
    const std::vector<std::string> expected = {
        R"({"frame":0,"time":0,"event":"store_write","key":"level","value":2})",
        R"({"frame":0,"time":0,"event":"store_write","key":"money","deleted":true})",
        R"({"frame":0,"time":0,"event":"store_flush","changes":2,"ok":true})",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(StoreTest, TracedKeysAreEscaped) {
    Store store;
    store.SetInt("a\"b\\c", 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(R"("key":"a\"b\\c")"), std::string::npos) << lines[0];
}

TEST_F(StoreTest, CurrentIsWhatTheHostSetAndNeverADestroyedStore) {
    EXPECT_EQ(Store::CurrentOrNull(), nullptr);
    {
        Store store;
        Store::SetCurrent(&store);
        EXPECT_EQ(&Store::Current(), &store);
    }
    EXPECT_EQ(Store::CurrentOrNull(), nullptr);

    Store kept;
    Store::SetCurrent(&kept);
    { Store other; } // never current: destroying it leaves the current one alone
    EXPECT_EQ(Store::CurrentOrNull(), &kept);
    Store::SetCurrent(nullptr);
}

} // namespace
} // namespace engine

// The in-memory store over a memory backend: reads, writes, deletions, what a flush hands to
// the backend, what survives a "restart" (a new Store on the same saves) and what it traces,
// committing on the caller and on the writer thread; then what only the writer does: returning
// before the commit, keeping the order of saves made during one, failures found later.
#include "engine/store/Store.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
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

/// The tests that hold whichever thread commits. A test looks at the saves only once the store
/// is drained (a synchronous store is always drained).
class StoreWritesTest : public StoreTest, public ::testing::WithParamInterface<StoreWrites> {
protected:
    std::unique_ptr<Store> Open() {
        return std::make_unique<Store>(std::make_unique<MemoryStoreBackend>(saves), GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Modes, StoreWritesTest,
                         ::testing::Values(StoreWrites::OnCaller, StoreWrites::OnWriterThread),
                         [](const auto& info) {
                             return info.param == StoreWrites::OnCaller ? "OnCaller"
                                                                        : "OnWriterThread";
                         });

TEST_P(StoreWritesTest, FlushedValuesSurviveARestartAndUnflushedOnesDoNot) {
    {
        const auto opened = Open();
        Store& store = *opened;
        store.SetInt("level", 8);
        store.SetInt("sound", 0);
        store.Save();
        // A tutorial counter written without a flush, then the app ends.
        store.SetInt("tutorial-sample", 1);
    } // the writer is drained here: a clean exit loses nothing that was saved
    const auto next = Reopen();
    EXPECT_EQ(next->GetInt("level", 1), 8);
    EXPECT_EQ(next->GetInt("sound", 1), 0);
    EXPECT_FALSE(next->HasKey("tutorial-sample"));
}

TEST_P(StoreWritesTest, SaveWritesOneBatchWithTheLatestChangePerKey) {
    saves.values = {{"money", 10}, {"vibration", 1}};
    const auto opened = Open();
    Store& store = *opened;
    store.SetInt("level", 2);
    store.SetInt("level", 3);
    store.SetInt("money", 15);
    store.DeleteKey("vibration");
    store.SetInt("tmp", 1);
    store.DeleteKey("tmp");
    EXPECT_EQ(store.pendingChangeCount(), 4u);
    ASSERT_TRUE(store.Save().ok());
    ASSERT_TRUE(store.Drain().ok());

    EXPECT_EQ(saves.commitSizes, (std::vector<size_t>{4}));
    const std::map<std::string, int, std::less<>> expected = {{"level", 3}, {"money", 15}};
    EXPECT_EQ(saves.values, expected);
    EXPECT_EQ(store.pendingChangeCount(), 0u);
}

TEST_P(StoreWritesTest, SaveWithNothingChangedCommitsNothing) {
    const auto opened = Open();
    Store& store = *opened;
    ASSERT_TRUE(store.Save().ok());
    store.SetInt("level", 2);
    store.Save();
    store.Save();
    ASSERT_TRUE(store.Drain().ok());
    EXPECT_EQ(saves.commitSizes, (std::vector<size_t>{1}));
    EXPECT_EQ(store.saved(), 1u);
    EXPECT_EQ(store.completed(), 1u);
}

TEST_F(StoreTest, FailedSynchronousSaveKeepsItsChangesForTheNextSaveAndIsReportedOnce) {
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

// The trace is the same whoever commits: it says when the game saved, not when the disk did.
TEST_P(StoreWritesTest, WritesAndFlushesAreTraced) {
    const auto opened = Open();
    Store& store = *opened;
    store.SetInt("level", 2);
    store.DeleteKey("money");
    store.Save();
    store.Drain();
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

// ---- the writer thread ---------------------------------------------------------------------

/// A memory backend whose commits wait at a gate until the test lets them through, so that a
/// test can act while a commit is under way. Deterministic: nothing waits on the clock.
class GatedBackend final : public StoreBackend {
public:
    explicit GatedBackend(MemorySaves& saves) : _memory(saves) {}

    std::vector<StoreEntry> LoadAll() override { return _memory.LoadAll(); }
    Status Commit(std::span<const StoreChange> changes) override {
        std::unique_lock lock(_mutex);
        ++_arrived;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _let > _passed; });
        ++_passed;
        return _memory.Commit(changes); // under the lock: the test reads the saves under it
    }

    /// Waits until `count` commits have reached the gate (counting those let through).
    void AwaitArrivals(int count) {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _arrived >= count; });
    }
    void Let(int count) {
        std::lock_guard lock(_mutex);
        _let += count;
        _changed.notify_all();
    }
    template <class F> auto WithSaves(F&& look) {
        std::lock_guard lock(_mutex);
        return look();
    }

private:
    MemoryStoreBackend _memory;
    std::mutex _mutex;
    std::condition_variable _changed;
    int _arrived = 0, _let = 0, _passed = 0;
};

class StoreWriterTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        auto backend = std::make_unique<GatedBackend>(saves);
        gate = backend.get();
        store = std::make_unique<Store>(std::move(backend), StoreWrites::OnWriterThread);
    }
    void TearDown() override {
        if (store) {
            gate->Let(100); // whatever a failed test left waiting
            store.reset();
        }
        StoreTest::TearDown();
    }
    GatedBackend* gate = nullptr;
    std::unique_ptr<Store> store;
};

TEST_F(StoreWriterTest, SaveReturnsBeforeTheCommitAndCompletesWhenItHasCommitted) {
    ASSERT_EQ(store->writes(), StoreWrites::OnWriterThread);
    store->SetInt("level", 2);
    ASSERT_TRUE(store->Save().ok());
    gate->AwaitArrivals(1); // the commit is under way and cannot finish
    EXPECT_EQ(store->saved(), 1u);
    EXPECT_EQ(store->completed(), 0u);
    EXPECT_EQ(store->pendingChangeCount(), 0u);
    EXPECT_EQ(store->GetInt("level", 1), 2); // memory has it meanwhile
    EXPECT_TRUE(gate->WithSaves([this] { return saves.values.empty(); }));

    gate->Let(1);
    ASSERT_TRUE(store->Drain().ok());
    EXPECT_EQ(store->completed(), 1u);
    EXPECT_EQ(Reopen()->GetInt("level", 1), 2);
}

TEST_F(StoreWriterTest, SavesMadeDuringACommitGoIntoTheNextOneInTheirOrder) {
    store->SetInt("level", 2);
    store->Save();
    gate->AwaitArrivals(1);
    store->SetInt("level", 3);
    store->SetInt("money", 1);
    store->Save();
    store->SetInt("level", 4);
    store->DeleteKey("money");
    store->SetInt("sound", 0);
    store->Save();
    EXPECT_EQ(store->saved(), 3u);

    gate->Let(1);
    gate->AwaitArrivals(2);
    EXPECT_EQ(store->completed(), 1u);
    const auto afterFirst = gate->WithSaves([this] { return saves.values; });
    EXPECT_EQ(afterFirst, (std::map<std::string, int, std::less<>>{{"level", 2}}));

    gate->Let(1);
    ASSERT_TRUE(store->Drain().ok());
    EXPECT_EQ(saves.commitSizes, (std::vector<size_t>{1, 3}));
    EXPECT_EQ(saves.values, (std::map<std::string, int, std::less<>>{{"level", 4}, {"sound", 0}}));
    EXPECT_EQ(store->completed(), 3u);
}

TEST_F(StoreWriterTest, FailedCommitIsReportedOnceAndItsChangesGoIntoTheNextCommit) {
    gate->Let(100);
    saves.failCommits = true;
    store->SetInt("level", 2);
    ASSERT_TRUE(store->Save().ok()); // handed over; the failure comes later
    const Status drained = store->Drain();
    EXPECT_FALSE(drained.ok());
    EXPECT_NE(drained.error().find("refuses"), std::string::npos);
    store->ReportWriterFailures();
    ASSERT_EQ(LinesWith("log").size(), 1u);
    EXPECT_NE(LinesWith("log")[0].find("saving 1 changed value(s) failed"), std::string::npos);
    EXPECT_EQ(store->completed(), 0u);

    saves.failCommits = false;
    store->SetInt("money", 5);
    store->Save();
    ASSERT_TRUE(store->Drain().ok());
    EXPECT_EQ(saves.commitSizes, (std::vector<size_t>{2}));
    EXPECT_EQ(store->completed(), 2u);
    EXPECT_EQ(Reopen()->GetInt("level", 1), 2);
    EXPECT_EQ(LinesWith("log").size(), 1u);
}

TEST_F(StoreWriterTest, AFailureFoundDuringAFrameIsReportedByTheNextFramesCall) {
    saves.failCommits = true;
    store->SetInt("level", 2);
    store->Save();
    store->ReportWriterFailures(); // the commit is still at the gate: nothing to tell yet
    EXPECT_TRUE(LinesWith("log").empty());
    gate->Let(1);
    gate->AwaitArrivals(1);
    store->Drain();
    store->ReportWriterFailures();
    EXPECT_EQ(LinesWith("log").size(), 1u);
}

TEST_F(StoreWriterTest, DestroyingTheStoreCommitsWhatWasSavedButNotWhatWasNot) {
    store->SetInt("level", 6);
    store->Save();
    store->SetInt("money", 9); // never saved
    gate->Let(100);
    store.reset();
    const auto next = Reopen();
    EXPECT_EQ(next->GetInt("level", 1), 6);
    EXPECT_FALSE(next->HasKey("money"));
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

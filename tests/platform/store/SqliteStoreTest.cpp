// The SQLite save file in normal use: where it goes, what survives a restart, keys that would
// break spliced SQL, the file's mode, and data directories that cannot be used.
#include "platform/store/SqliteStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "SaveFiles.h"
#include "engine/store/Store.h"

namespace platform {
namespace {

using sandart_test::DiagnosticCapture;
using sandart_test::ScratchDirectory;

// Records a failure and returns null when the backend does not open; EXPECT is used because ASSERT
// cannot stand in a function that returns a value. On success the backend moves into the store.
std::unique_ptr<engine::Store> OpenStore(const std::filesystem::path& directory) {
    auto backend = OpenSqliteStore(directory);
    EXPECT_TRUE(backend.ok()) << backend.error();
    if (!backend) {
        return nullptr;
    }
    return std::make_unique<engine::Store>(std::move(*backend));
}

TEST(SqliteStoreTest, MissingDataDirectoryIsCreatedWithAnEmptySave) {
    ScratchDirectory scratch;
    const auto directory = scratch.path() / "deeper" / "sandart";
    DiagnosticCapture diagnostics;
    auto store = OpenStore(directory);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("level"));
    EXPECT_TRUE(std::filesystem::exists(directory / "save.sqlite"));
    EXPECT_TRUE(diagnostics.lines().empty());
}

TEST(SqliteStoreTest, FlushedValuesAndDeletionsSurviveReopening) {
    ScratchDirectory scratch;
    {
        // The inner scope destroys the store, so the second one has to read from disk. The first
        // Save covers 4, 120 and the sample key, the second covers 5 and the deletion, and 999
        // comes after both.
        auto store = OpenStore(scratch.path());
        store->SetInt("level", 4);
        store->SetInt("money", 120);
        store->SetInt("tutorial-sample", 1);
        ASSERT_TRUE(store->Save().ok());
        store->SetInt("level", 5);
        store->DeleteKey("tutorial-sample");
        ASSERT_TRUE(store->Save().ok());
        store->SetInt("money", 999); // never flushed
    }
    auto store = OpenStore(scratch.path());
    EXPECT_EQ(store->GetInt("level", 1), 5);
    EXPECT_EQ(store->GetInt("money", 0), 120);
    EXPECT_FALSE(store->HasKey("tutorial-sample"));
}

// The key with a zero byte is given its length, 3 + 1 + 6 = 10, because the constructor without
// one would stop after the first three letters. INT_MIN and INT_MAX cover both ends of the value
// range.
TEST(SqliteStoreTest, AnyKeyTextAndAnyIntRoundTrip) {
    // Keys that would break or subvert SQL built by splicing text.
    const std::vector<std::pair<std::string, int>> cases = {
        {"'); DROP TABLE store; --", 1},
        {"quote ' and \" and ; and --", INT_MIN},
        {"", INT_MAX},
        {std::string("nul\0inside", 10), -1},
        {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", 0},
        {std::string(10000, 'k'), 42},
    };
    ScratchDirectory scratch;
    {
        auto store = OpenStore(scratch.path());
        for (const auto& [key, value] : cases) {
            store->SetInt(key, value);
        }
        ASSERT_TRUE(store->Save().ok());
    }
    auto store = OpenStore(scratch.path());
    for (const auto& [key, value] : cases) {
        EXPECT_TRUE(store->HasKey(key)) << key.substr(0, 40);
        // The fallback 7 is none of the stored values, so a missing key cannot pass for a match.
        EXPECT_EQ(store->GetInt(key, 7), value) << key.substr(0, 40);
    }
    // Six distinct keys must give six rows, and the count also shows that the table outlived the
    // key that spells DROP TABLE.
    EXPECT_EQ(sandart_test::ReadRaw(scratch.path() / "save.sqlite").size(), cases.size());
}

TEST(SqliteStoreTest, FileIsInWalModeWithOneTable) {
    ScratchDirectory scratch;
    {
        auto store = OpenStore(scratch.path());
        store->SetInt("level", 2);
        store->Save();
    }
    const auto file = scratch.path() / "save.sqlite";
    // WAL mode is recorded in the file, so a plain connection reports it without setting it.
    EXPECT_EQ(sandart_test::QueryRaw(file, "PRAGMA journal_mode"), "wal");
    // group_concat joins the names with commas, so a second table or a listed index would make the
    // result longer.
    EXPECT_EQ(sandart_test::QueryRaw(file, "SELECT group_concat(name) FROM sqlite_master"),
              "store");
}

TEST(SqliteStoreTest, EmptyFileIsANewSaveNotACorruptOne) {
    // What a crash between creating the file and its first commit can leave.
    ScratchDirectory scratch;
    sandart_test::WriteBytes(scratch.path() / "save.sqlite", "");
    DiagnosticCapture diagnostics;
    auto store = OpenStore(scratch.path());
    store->SetInt("level", 3);
    ASSERT_TRUE(store->Save().ok());
    store.reset();
    EXPECT_EQ(OpenStore(scratch.path())->GetInt("level", 1), 3);
    EXPECT_TRUE(diagnostics.lines().empty());
    // SQLite deletes the -wal and -shm when the last connection closes, so a single entry means
    // the save alone, with nothing moved aside.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);
}

TEST(SqliteStoreTest, SaveHeldByAnotherProgramIsAnErrorAndLeftAlone) {
    ScratchDirectory scratch;
    const auto file = scratch.path() / "save.sqlite";
    {
        // The store must be closed before the journal mode changes, since SQLite cannot leave WAL
        // mode while another connection has the file open.
        auto store = OpenStore(scratch.path());
        store->SetInt("level", 6);
        store->Save();
    }
    // Another program holds the file in rollback mode with a write lock.
    sandart_test::ExecRaw(file, "PRAGMA journal_mode=DELETE");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // In rollback mode an exclusive transaction keeps out readers too; in WAL mode they would
    // still get in, hence the change of mode above.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    DiagnosticCapture diagnostics;
    SqliteStoreOptions options;
    // Zero makes a locked file fail at once instead of being waited for.
    options.busyTimeoutMilliseconds = 0;
    const auto backend = OpenSqliteStore(scratch.path(), options);
    EXPECT_FALSE(backend.ok());
    EXPECT_NE(backend.error().find(file.string()), std::string::npos) << backend.error();
    EXPECT_TRUE(diagnostics.lines().empty());

    // The lock must go before the save can be opened again; the 6 read below shows that the
    // refused open left the value alone.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(OpenStore(scratch.path())->GetInt("level", 1), 6);
}

struct BadDirectoryCase {
    const char* name;
    // Makes the unusable directory inside the scratch one and returns it.
    std::filesystem::path (*make)(const std::filesystem::path& scratch);
};

const BadDirectoryCase kBadDirectories[] = {
    {"UnderARegularFile",
     [](const std::filesystem::path& scratch) {
         // A directory cannot be made beneath a regular file, so creating the path has to fail.
         sandart_test::WriteBytes(scratch / "file", "x");
         return scratch / "file" / "sandart";
     }},
    {"IsARegularFile",
     [](const std::filesystem::path& scratch) {
         // The path exists but is a file, so a check for existence alone would accept it.
         sandart_test::WriteBytes(scratch / "sandart", "x");
         return scratch / "sandart";
     }},
};

class SqliteStoreBadDirectoryTest : public ::testing::TestWithParam<BadDirectoryCase> {};

TEST_P(SqliteStoreBadDirectoryTest, IsAnErrorNamingTheDirectory) {
    ScratchDirectory scratch;
    const auto directory = GetParam().make(scratch.path());
    const auto backend = OpenSqliteStore(directory);
    ASSERT_FALSE(backend.ok());
    EXPECT_NE(backend.error().find(directory.string()), std::string::npos) << backend.error();
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteStoreBadDirectoryTest, ::testing::ValuesIn(kBadDirectories),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStoreTest, ReadOnlyDirectoryIsAnError) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes through missing write permission";
    }
    ScratchDirectory scratch;
    const auto directory = scratch.path() / "locked";
    std::filesystem::create_directories(directory);
    // Reading and entering are allowed but creating files is not, so the directory is found and
    // the save cannot be made in it.
    std::filesystem::permissions(directory, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
    const auto backend = OpenSqliteStore(directory);
    // Restored before the assertions, since a failed ASSERT returns at once and the cleanup must
    // be able to delete whatever the directory holds.
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all);
    ASSERT_FALSE(backend.ok());
    EXPECT_NE(backend.error().find("cannot write"), std::string::npos) << backend.error();
}

} // namespace
} // namespace platform

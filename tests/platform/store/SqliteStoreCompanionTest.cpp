// Save files that cannot be opened are not damaged: the save and its companions stay where
// they are, the error names the file that cannot be opened and why, and the values are still
// read (without writing) for a run from memory. And one data directory, one copy of the game.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "SaveFiles.h"
#include "engine/store/Store.h"
#include "platform/store/DataDirectoryLock.h"
#include "platform/store/SqliteStore.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using sandart_test::DiagnosticCapture;
using sandart_test::ScratchDirectory;

// Names alone, without paths; the set sorts them, since directory_iterator promises no order and
// two listings are compared with ==.
std::set<std::string> Listing(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The store is destroyed before this returns, so the caller can replace files in the directory. A
// failed ASSERT leaves this helper but not the test that called it.
void WriteSave(const fs::path& directory, int level) {
    auto backend = OpenSqliteStore(directory);
    ASSERT_TRUE(backend.ok()) << backend.error();
    engine::Store store(std::move(*backend));
    store.SetInt("level", level);
    ASSERT_TRUE(store.Save().ok());
}

struct CompanionCase {
    const char* name;
    const char* blocked; // the file that becomes a directory
    const char* expected;
    bool valuesReadable;
};

const CompanionCase kCompanions[] = {
    {"WalIsADirectory", "save.sqlite-wal", "save.sqlite-wal cannot be opened: it is a directory",
     true},
    {"ShmIsADirectory", "save.sqlite-shm", "save.sqlite-shm cannot be opened: it is a directory",
     true},
    {"SaveIsADirectory", "save.sqlite", "save.sqlite cannot be opened: it is a directory", false},
};

class SqliteStoreCompanionTest : public ::testing::TestWithParam<CompanionCase> {};

// Makes a good save, puts a directory in place of one file and checks that opening fails without
// changing the disk, then removes the directory and opens again.
TEST_P(SqliteStoreCompanionTest, IsReportedAndNothingIsMovedOrWritten) {
    ScratchDirectory scratch;
    const CompanionCase& c = GetParam();
    WriteSave(scratch.path(), 6);
    const fs::path blocked = scratch.path() / c.blocked;
    // For the -wal and -shm cases there may be nothing to delete, which fs::remove accepts. For
    // SaveIsADirectory this deletes the save just written, as create_directory needs the name
    // free.
    fs::remove(blocked);
    fs::create_directory(blocked);
    // Taken after the directory is in place, so the later comparison covers just what the calls
    // below do.
    const std::set<std::string> before = Listing(scratch.path());
    // In the SaveIsADirectory case there is no file to read, and the byte comparison further down
    // is skipped.
    const std::string bytes = fs::is_regular_file(scratch.path() / "save.sqlite")
                                  ? sandart_test::ReadBytes(scratch.path() / "save.sqlite")
                                  : "";

    DiagnosticCapture diagnostics;
    auto backend = OpenSqliteStore(scratch.path());
    ASSERT_FALSE(backend.ok());
    EXPECT_NE(backend.error().find(blocked.string() + " cannot be opened"), std::string::npos)
        << backend.error();
    EXPECT_NE(backend.error().find(c.expected), std::string::npos) << backend.error();
    auto values = ReadSqliteStoreValues(scratch.path());
    EXPECT_EQ(values.ok(), c.valuesReadable) << values.error();
    if (values && c.valuesReadable) {
        ASSERT_EQ(values->size(), 1u);
        EXPECT_EQ((*values)[0].value, 6);
    }
    EXPECT_TRUE(diagnostics.lines().empty()) << "nothing was set aside";
    EXPECT_EQ(Listing(scratch.path()), before);
    if (!bytes.empty()) {
        EXPECT_TRUE(sandart_test::ReadBytes(scratch.path() / "save.sqlite") == bytes);
    }

    // Once the machine is mended, the save is all there.
    fs::remove(blocked);
    // Here the removed directory stood where the save had been, so nothing is left to reopen.
    if (!c.valuesReadable) {
        return;
    }
    auto reopened = OpenSqliteStore(scratch.path());
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    // The fallback 1 differs from the saved 6, so a lost key cannot pass.
    EXPECT_EQ(engine::Store(std::move(*reopened)).GetInt("level", 1), 6);
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteStoreCompanionTest, ::testing::ValuesIn(kCompanions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataDirectoryLockTest, OneHolderPerDirectoryAcrossProcesses) {
    ScratchDirectory scratch;
    // Take gets a path that does not exist yet, so creating it is part of the check.
    const fs::path directory = scratch.path() / "data";
    {
        DataDirectoryLock::Outcome first = DataDirectoryLock::Take(directory);
        ASSERT_TRUE(first.lock) << first.message;
        EXPECT_TRUE(fs::is_directory(directory)) << "made when missing";
        // Another process: a child that tries while this one holds it.
        const pid_t child = ::fork();
        if (child == 0) {
            // The child reports through its exit status, because a failed EXPECT here would stay
            // in the child's copy of the test state. It ends with _exit, which runs no
            // destructors, so the scratch directory is not removed under the parent.
            DataDirectoryLock::Outcome second = DataDirectoryLock::Take(directory);
            const bool refused = !second.lock && second.heldElsewhere &&
                                 second.message.find(directory.string()) != std::string::npos;
            ::_exit(refused ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a second process was not refused";
        DataDirectoryLock::Outcome again = DataDirectoryLock::Take(directory);
        EXPECT_FALSE(again.lock) << "a second holder in the same process";
        EXPECT_TRUE(again.heldElsewhere);
    }
    DataDirectoryLock::Outcome afterwards = DataDirectoryLock::Take(directory);
    EXPECT_TRUE(afterwards.lock) << "let go when its holder went: " << afterwards.message;
    // Checked while afterwards still holds the lock, so the directory has to stay empty even
    // during use.
    EXPECT_EQ(Listing(directory).size(), 0u) << "no lock file is left behind";
}

} // namespace
} // namespace platform

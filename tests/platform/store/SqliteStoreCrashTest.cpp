// A save interrupted at any moment leaves the last flushed values or the ones before, never a
// mix and never a damaged file, and a kill never loses a completed save. A child process saves
// in a loop and reports each save and each commit; it is killed with SIGKILL after a varying
// number of commits (zero: while it is still opening the file) and the file is checked before
// the next child continues where the last one stopped. Once with the commits on the saving
// thread, once on the store's writer thread (saves then run ahead of the commits).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SaveFiles.h"
#include "engine/store/Store.h"
#include "platform/store/SqliteStore.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 50;
// Commits to wait for before each kill: a fixed schedule, so a failure can be replayed.
int CommitsBeforeKill(int round) {
    return (round * 7) % 13;
}

struct Child {
    pid_t pid = -1;
    int output = -1; // read end of the child's stdout
};

Child StartWriter(const fs::path& directory, const char* mode) {
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        if (*mode) {
            ::execl(STORE_CRASH_WRITER, STORE_CRASH_WRITER, directory.c_str(), mode, nullptr);
        } else {
            ::execl(STORE_CRASH_WRITER, STORE_CRASH_WRITER, directory.c_str(), nullptr);
        }
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

struct Reports {
    int committed = 0; ///< the newest value reported committed
    int saved = 0;     ///< the newest value reported handed over (committed ones count too)
    int commits = 0;   ///< commit reports seen
};

/// Reads the child's reports: stops once `wanted` commit reports were seen in all (then the
/// child still runs), or at the end of its output.
void ReadReports(int fd, int wanted, Reports& reports, std::string& pending) {
    char buffer[4096];
    while (reports.commits < wanted || wanted < 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            int value = 0;
            if (std::sscanf(pending.c_str(), "committed %d", &value) == 1) {
                reports.committed = value;
                reports.saved = std::max(reports.saved, value);
                ++reports.commits;
            } else if (std::sscanf(pending.c_str(), "saved %d", &value) == 1) {
                reports.saved = value;
            }
            pending.erase(0, end + 1);
        }
    }
}

class SqliteStoreCrashTest : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Writers, SqliteStoreCrashTest, ::testing::Values("", "writer-thread"),
                         [](const auto& info) {
                             return *info.param ? "OnWriterThread" : "OnCaller";
                         });

TEST_P(SqliteStoreCrashTest, KilledWritersLeaveACompletedSaveOrALaterOne) {
    sandart_test::ScratchDirectory scratch;
    const fs::path save = scratch.path() / "save.sqlite";
    int committed = 0; // the value the file held after the previous round
    int totalCommits = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Child child = StartWriter(scratch.path(), GetParam());
        ASSERT_GT(child.pid, 0);
        Reports reports{committed, committed, 0};
        std::string pending;
        ReadReports(child.output, CommitsBeforeKill(round), reports, pending);
        ::kill(child.pid, SIGKILL);
        // Reports already in the pipe were made before the kill.
        ReadReports(child.output, -1, reports, pending);
        ::close(child.output);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own, status " << status;
        totalCommits += reports.commits;

        if (!fs::exists(save)) {
            ASSERT_EQ(reports.committed, 0) << "a reported commit left no file";
            continue;
        }
        // Opening read-write lets SQLite recover the WAL, as the game's next start would.
        ASSERT_EQ(sandart_test::QueryRaw(save, "PRAGMA integrity_check"), "ok");
        const auto rows = sandart_test::ReadRaw(save);
        const long long value = rows.count("counter") ? rows.at("counter") : 0;
        // Never less than what was reported completed; at most the one in flight beyond what
        // was reported saved (saved, maybe committed, then killed before it could report).
        ASSERT_GE(value, reports.committed) << "a completed save was lost";
        ASSERT_LE(value, reports.saved + 1) << "last reported save " << reports.saved;
        for (const char* key : {"level", "money", "sound", "vibration"}) {
            ASSERT_EQ(rows.count(key) ? rows.at(key) : 0, value) << key;
        }
        ASSERT_EQ(rows.count("odd") == 1, value % 2 == 1);
        if (value % 2 == 1) {
            ASSERT_EQ(rows.at("odd"), value);
        }
        committed = static_cast<int>(value);
    }
    // The schedule only means something if the writers got going.
    EXPECT_GT(totalCommits, kRounds * 3);

    // The backend itself finds nothing wrong and moves nothing aside.
    sandart_test::DiagnosticCapture diagnostics;
    auto backend = OpenSqliteStore(scratch.path());
    ASSERT_TRUE(backend.ok()) << backend.error();
    EXPECT_EQ(engine::Store(std::move(*backend)).GetInt("counter", 0), committed);
    EXPECT_TRUE(diagnostics.lines().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), {}), 1);
}

} // namespace
} // namespace platform

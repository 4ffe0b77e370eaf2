// Save files that cannot be used: each is moved aside under a timestamped name with its bytes
// intact, reported once, and the game starts from the defaults in a fresh file that the next
// Save writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "SaveFiles.h"
#include "engine/store/Store.h"
#include "platform/store/SqliteStore.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using sandart_test::DiagnosticCapture;
using sandart_test::ScratchDirectory;

constexpr std::time_t kNow = 1709648116; // 2024-03-05 14:15:16 UTC
constexpr const char* kAsideName = "save.sqlite.corrupt-20240305-141516";

// With the clock fixed, the name of the moved file is known beforehand: kNow gives the
// 20240305-141516 in kAsideName.
SqliteStoreOptions FixedClock() {
    SqliteStoreOptions options;
    options.clock = [] { return kNow; };
    return options;
}

// Repeatable pseudo-random bytes: the same size and seed give the same string, so a test can
// rebuild what it wrote instead of keeping it. The unsigned arithmetic wraps at 32 bits, and the
// top byte is used because the low bits of such a generator repeat quickly. With seed 1 the first
// state is 1664525 + 1013904223 = 1015568748, whose top byte is 60.
std::string Garbage(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

/// A good save of many keys, spread over several pages, closed (so fully checkpointed).
void WriteGoodSave(const fs::path& directory, int keys) {
    auto backend = OpenSqliteStore(directory);
    ASSERT_TRUE(backend.ok()) << backend.error();
    engine::Store store(std::move(*backend));
    for (int i = 0; i < keys; ++i) {
        // The 40 extra letters lengthen the rows, so that 400 keys, about 18.7 KB of key text,
        // fill several pages.
        store.SetInt("key-" + std::to_string(i) + std::string(40, 'x'), i);
    }
    ASSERT_TRUE(store.Save().ok());
}

void Truncate(const fs::path& file, uintmax_t size) {
    fs::resize_file(file, size);
}

struct CorruptCase {
    const char* name;
    void (*make)(const fs::path& directory); // leaves a bad save.sqlite in `directory`
    const char* reason;                      // part of the diagnostic
};

const CorruptCase kCases[] = {
    {"GarbageBytes",
     [](const fs::path& d) { sandart_test::WriteBytes(d / "save.sqlite", Garbage(4096, 7)); },
     "not a database"},
    {"TextFile",
     [](const fs::path& d) { sandart_test::WriteBytes(d / "save.sqlite", "level=3\n"); },
     "not a database"},
    {"TruncatedInsideTheHeader",
     [](const fs::path& d) {
         WriteGoodSave(d, 10);
         // The SQLite header takes 100 bytes; the first 50 still hold the 16-byte signature that
         // marks a database.
         Truncate(d / "save.sqlite", 50);
     },
     "malformed"},
    {"TruncatedToHalf",
     [](const fs::path& d) {
         WriteGoodSave(d, 400);
         // The header still states the full number of pages, but the file ends halfway.
         Truncate(d / "save.sqlite", fs::file_size(d / "save.sqlite") / 2);
     },
     "malformed"},
    {"DamagedPage",
     [](const fs::path& d) {
         WriteGoodSave(d, 400);
         std::string bytes = sandart_test::ReadBytes(d / "save.sqlite");
         // With 4096-byte pages this is offset 8200, eight bytes into the third page, and it
         // overwrites up to 8399. The size of the file and its first two pages stay as they were.
         bytes.replace(2 * 4096 + 8, 200, Garbage(200, 3));
         sandart_test::WriteBytes(d / "save.sqlite", bytes);
     },
     ""},
    {"AnotherProgramsDatabase",
     [](const fs::path& d) {
         // A well-formed SQLite file, so a check of its pages cannot give it away; the table has
         // to.
         sandart_test::ExecRaw(d / "save.sqlite", "CREATE TABLE scores (name TEXT, points INT);"
                                                  "INSERT INTO scores VALUES ('ada', 3);");
     },
     "wrong schema"},
    {"OurTableBesideAnother",
     [](const fs::path& d) {
         // The store's own table is present and valid here; the additional one must be enough for
         // refusal.
         WriteGoodSave(d, 2);
         sandart_test::ExecRaw(d / "save.sqlite", "CREATE TABLE extra (x);");
     },
     "wrong schema"},
    {"ValueThatIsNotAnInteger",
     [](const fs::path& d) {
         WriteGoodSave(d, 2);
         // The reason below has backslashes before the quotes because the trace line is JSON,
         // where quotes inside a string are escaped.
         sandart_test::ExecRaw(d / "save.sqlite", "INSERT INTO store VALUES ('level', 'three');");
     },
     "\\\"level\\\" is not a 32-bit integer"},
    {"ValueBeyond32Bits",
     [](const fs::path& d) {
         WriteGoodSave(d, 2);
         // 4294967296 is 2 to the power 32: its low 32 bits are zero, so a plain narrowing would
         // read it as 0 instead of refusing it.
         sandart_test::ExecRaw(d / "save.sqlite",
                               "INSERT INTO store VALUES ('money', 4294967296);");
     },
     "not a 32-bit integer"},
};

class SqliteStoreRecoveryTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(SqliteStoreRecoveryTest, MovesTheFileAsideReportsOnceAndStartsFresh) {
    ScratchDirectory scratch;
    const fs::path save = scratch.path() / "save.sqlite";
    // Runs before the capture starts, so anything reported during the setup is not counted below.
    GetParam().make(scratch.path());
    const std::string badBytes = sandart_test::ReadBytes(save);
    {
        DiagnosticCapture diagnostics;
        auto backend = OpenSqliteStore(scratch.path(), FixedClock());
        ASSERT_TRUE(backend.ok()) << backend.error();
        engine::Store store(std::move(*backend));
        EXPECT_FALSE(store.HasKey("level"));
        // Several cases start from WriteGoodSave, whose files contain key-1, so this shows that no
        // rows are carried over from a bad file.
        EXPECT_FALSE(store.HasKey("key-1" + std::string(40, 'x')));

        ASSERT_EQ(diagnostics.lines().size(), 1u);
        const std::string& line = diagnostics.lines()[0];
        EXPECT_NE(line.find(save.string()), std::string::npos) << line;
        EXPECT_NE(line.find(kAsideName), std::string::npos) << line;
        EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;

        EXPECT_TRUE(sandart_test::ReadBytes(scratch.path() / kAsideName) == badBytes);
        store.SetInt("level", 2);
        ASSERT_TRUE(store.Save().ok());
    }
    // The first capture and store are gone by now. The fresh file must open without a report, and
    // the bad one must still lie where it was put.
    DiagnosticCapture diagnostics;
    auto reopened = OpenSqliteStore(scratch.path(), FixedClock());
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    EXPECT_EQ(engine::Store(std::move(*reopened)).GetInt("level", 1), 2);
    EXPECT_TRUE(diagnostics.lines().empty());
    EXPECT_TRUE(sandart_test::ReadBytes(scratch.path() / kAsideName) == badBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteStoreRecoveryTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStoreRecoveryTest, WalAndShmGoAsideWithTheirFile) {
    ScratchDirectory scratch;
    const fs::path save = scratch.path() / "save.sqlite";
    sandart_test::WriteBytes(save, Garbage(4096, 1));
    sandart_test::WriteBytes(scratch.path() / "save.sqlite-wal", Garbage(8192, 2));
    sandart_test::WriteBytes(scratch.path() / "save.sqlite-shm", Garbage(32768, 3));
    DiagnosticCapture diagnostics;
    {
        auto backend = OpenSqliteStore(scratch.path(), FixedClock());
        ASSERT_TRUE(backend.ok()) << backend.error();
        EXPECT_TRUE(backend.value()->LoadAll().empty());
    }
    const std::string aside = (scratch.path() / kAsideName).string();
    EXPECT_TRUE(sandart_test::ReadBytes(aside) == Garbage(4096, 1));
    EXPECT_TRUE(sandart_test::ReadBytes(aside + "-wal") == Garbage(8192, 2));
    // The -shm is SQLite's scratch index, rebuilt from the -wal: opening may rewrite it.
    EXPECT_TRUE(fs::exists(aside + "-shm"));
    // A new -wal may exist for the fresh file; it just must not hold the old bytes.
    EXPECT_FALSE(fs::exists(scratch.path() / "save.sqlite-wal") &&
                 sandart_test::ReadBytes(scratch.path() / "save.sqlite-wal") == Garbage(8192, 2));
    EXPECT_EQ(diagnostics.lines().size(), 1u);
}

TEST(SqliteStoreRecoveryTest, SecondBadFileInTheSameSecondDoesNotReplaceTheFirst) {
    ScratchDirectory scratch;
    DiagnosticCapture diagnostics;
    // The backend is destroyed at the end of each round, before the next garbage file is written.
    // Both opens get the same second from FixedClock, so the second file needs the suffix -2.
    for (uint32_t seed : {1u, 2u}) {
        sandart_test::WriteBytes(scratch.path() / "save.sqlite", Garbage(4096, seed));
        auto backend = OpenSqliteStore(scratch.path(), FixedClock());
        ASSERT_TRUE(backend.ok()) << backend.error();
    }
    EXPECT_TRUE(sandart_test::ReadBytes(scratch.path() / kAsideName) == Garbage(4096, 1));
    EXPECT_TRUE(sandart_test::ReadBytes(scratch.path() / (std::string(kAsideName) + "-2")) ==
                Garbage(4096, 2));
    EXPECT_EQ(diagnostics.lines().size(), 2u);
}

} // namespace
} // namespace platform

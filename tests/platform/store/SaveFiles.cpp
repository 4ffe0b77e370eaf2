/*
 * Gives the store tests their surroundings and a second way to look at a save. A test makes a
 * scratch directory, lets the backend work in it, then checks the result as plain bytes or over a
 * separate SQLite connection that is opened and closed within one call. The SQL helpers record
 * failures with EXPECT, so the caller carries on with whatever was read. The capture works through
 * the engine's global trace sink and quiet flag, so captures must follow one another and not
 * overlap.
 */
#include "SaveFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "support/UniqueDir.h"

namespace sandart_test {

ScratchDirectory::ScratchDirectory() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // A parameterized test has slashes in its names, which would otherwise become nested
    // directories: Cases/X.Y/Z gives Cases_X.Y_Z.
    for (char& c : name) {
        c = (c == '/') ? '_' : c;
    }
    _path = testing_support::UniqueDir("sandart-store") / name;
    std::filesystem::create_directories(_path);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(_path.parent_path(), ec);
}

DiagnosticCapture::DiagnosticCapture() {
    engine::SetQuietLog(true);
    // The sink holds a pointer to this object, so the destructor has to clear it before _lines
    // goes.
    engine::trace::SetSink([this](std::string_view line) {
        if (line.find("\"level\":\"diagnostic\"") != std::string_view::npos) {
            _lines.emplace_back(line);
        }
    });
}

DiagnosticCapture::~DiagnosticCapture() {
    engine::trace::SetSink(nullptr);
    engine::SetQuietLog(false);
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {
struct RawDb {
    explicit RawDb(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK) << file;
    }
    ~RawDb() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};
} // namespace

void ExecRaw(const std::filesystem::path& file, const std::string& sql) {
    RawDb raw(file);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw.db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in: " << sql;
    sqlite3_free(error);
}

std::string QueryRaw(const std::filesystem::path& file, const std::string& sql) {
    RawDb raw(file);
    sqlite3_stmt* statement = nullptr;
    std::string result;
    EXPECT_EQ(sqlite3_prepare_v2(raw.db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(raw.db);
    if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
    }
    // SQLite refuses to close a connection that still has statements, so this comes before raw's
    // destructor runs.
    sqlite3_finalize(statement);
    return result;
}

std::map<std::string, long long> ReadRaw(const std::filesystem::path& file) {
    RawDb raw(file);
    sqlite3_stmt* statement = nullptr;
    std::map<std::string, long long> rows;
    EXPECT_EQ(sqlite3_prepare_v2(raw.db, "SELECT key, value FROM store", -1, &statement, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(raw.db);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        // The length is taken from SQLite because a key may contain zero bytes, at which a plain C
        // string would end.
        rows[std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(statement, 0)))] =
            sqlite3_column_int64(statement, 1);
    }
    sqlite3_finalize(statement);
    return rows;
}

} // namespace sandart_test

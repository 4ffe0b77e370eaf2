// [SECTION] index: small SQLite wrappers · files that cannot be opened · opening and checking
// a file · moving a file aside · the backend · OpenSqliteStore, ReadSqliteStoreValues.
#include "platform/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "platform/store/SqliteFileLayer.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using engine::Error;
using engine::Result;
using engine::Status;
using engine::StoreChange;
using engine::StoreEntry;

// The whole schema. A file whose schema differs in any way was not written by this game (or
// was damaged), so it is compared as text rather than column by column.
constexpr const char* kCreateTable =
    "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";

// ---- [SECTION] small SQLite wrappers ---------------------------------------------------------

struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    Connection(Connection&& other) noexcept : db(std::exchange(other.db, nullptr)) {}
    Connection& operator=(Connection&&) = delete;
    ~Connection() { Close(); }
    void Close() {
        // Statements are finalized before their connection closes (see SqliteBackend's member
        // order); v2 would merely defer the close, rather than fail, if one were still alive.
        sqlite3_close_v2(db);
        db = nullptr;
    }
};

struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    Statement(Statement&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    Statement& operator=(Statement&& other) noexcept {
        std::swap(handle, other.handle);
        return *this;
    }
    ~Statement() { sqlite3_finalize(handle); }
};

/// Why a file cannot be used, and whether that is the file's own fault (then it is moved
/// aside) or the machine's (then the host is told and the file is left alone).
struct Problem {
    std::string what;
    bool fileAtFault = true;
};

// Only what shows the file's own content to be damaged. "Cannot open" is the machine's
// business (permissions, a directory where a file should be, a full disk): the save is fine.
bool IsFileFault(int code) {
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return true;
    default:
        return false;
    }
}

/// What failed, in words a player can act on. A full disk is said as such, with the file that
/// could not grow; SQLite alone would say "disk I/O error" or "database or disk is full".
std::string DescribeFailure(sqlite3* db, int code) {
    std::optional<detail::FileFailure> failed = detail::TakeLastFileFailure();
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    const bool full = (code & 0xff) == SQLITE_FULL || systemError == ENOSPC ||
                      (failed && failed->systemError == ENOSPC);
    if (full) {
        return "the disk is full: cannot write " +
               (failed ? failed->file : std::string("the save file"));
    }
    std::string what = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    if (failed && failed->systemError != 0 && (code & 0xff) == SQLITE_IOERR) {
        what += " (" + failed->file + ": " + std::strerror(failed->systemError) + ")";
    }
    return what;
}

Problem SqliteProblem(sqlite3* db, int code) {
    return Problem{DescribeFailure(db, code), IsFileFault(code)};
}

std::optional<Problem> Prepare(sqlite3* db, const char* sql, Statement& out) {
    const int rc = sqlite3_prepare_v2(db, sql, -1, &out.handle, nullptr);
    if (rc != SQLITE_OK) {
        return SqliteProblem(db, rc);
    }
    return std::nullopt;
}

/// Runs a statement that returns at most one interesting row and hands its first column to
/// `firstColumn` (empty when it returned none).
std::optional<Problem> QueryText(sqlite3* db, const char* sql, std::string& firstColumn) {
    Statement statement;
    if (auto problem = Prepare(db, sql, statement)) {
        return problem;
    }
    firstColumn.clear();
    const int rc = sqlite3_step(statement.handle);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement.handle, 0);
        firstColumn = text ? reinterpret_cast<const char*>(text) : "";
        return std::nullopt;
    }
    if (rc == SQLITE_DONE) {
        return std::nullopt;
    }
    return SqliteProblem(db, rc);
}

std::optional<Problem> Exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return SqliteProblem(db, rc);
    }
    return std::nullopt;
}

// ---- [SECTION] files that cannot be opened --------------------------------------------------

fs::path WithSuffix(const fs::path& path, const char* suffix) {
    return fs::path(path.string() + suffix);
}

/// A file of the save that exists but that this process cannot open for reading and writing:
/// a directory of that name, one without read or write permission for us. Nothing is wrong
/// with the save then, so it is left alone; and a file we may only read would make every later
/// Save fail, so it is found now rather than at the first save.
std::optional<Problem> CheckOpenable(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return Problem{file.string() + " cannot be looked at: " + std::strerror(errno), false};
    }
    if (S_ISDIR(status.st_mode)) {
        return Problem{file.string() + " cannot be opened: it is a directory, not a file", false};
    }
    if (!S_ISREG(status.st_mode)) {
        return Problem{file.string() + " cannot be opened: it is not a regular file", false};
    }
    const int readWrite = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (readWrite >= 0) {
        ::close(readWrite);
        return std::nullopt;
    }
    const int why = errno;
    const int readOnly = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (readOnly >= 0) {
        ::close(readOnly);
        return Problem{file.string() + " is read-only (" + std::strerror(why) +
                           "), so no save could be written",
                       false};
    }
    return Problem{file.string() + " cannot be opened: " + std::strerror(why), false};
}

/// The save and its companions, the -wal first: SQLite needs all three to read a save in
/// WAL mode.
std::optional<Problem> CheckSaveFilesOpenable(const fs::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (auto problem = CheckOpenable(WithSuffix(path, suffix))) {
            return problem;
        }
    }
    return std::nullopt;
}

// ---- [SECTION] opening and checking a file ---------------------------------------------------

/// Makes sure the file holds our table and nothing else; `fresh` when it holds no schema yet.
std::optional<Problem> CheckSchema(sqlite3* db, bool& fresh) {
    Statement statement;
    if (auto problem = Prepare(db, "SELECT type, name, sql FROM sqlite_master", statement)) {
        return problem;
    }
    int objects = 0;
    bool ours = false;
    std::string found;
    int rc;
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle, 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle, 1));
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle, 2));
        ++objects;
        ours = sql != nullptr && std::string_view(sql) == kCreateTable;
        found += found.empty() ? "" : ", ";
        found += std::string(type ? type : "?") + " " + (name ? name : "?");
    }
    if (rc != SQLITE_DONE) {
        return SqliteProblem(db, rc);
    }
    // No schema: a new file, or one whose creation was cut short before its first commit.
    fresh = objects == 0;
    if (fresh || (objects == 1 && ours)) {
        return std::nullopt;
    }
    return Problem{"wrong schema: expected only the table store, found " + found};
}

std::optional<Problem> ReadEntries(sqlite3* db, std::vector<StoreEntry>& entries) {
    Statement statement;
    if (auto problem = Prepare(db, "SELECT key, value FROM store", statement)) {
        return problem;
    }
    int rc;
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        sqlite3_stmt* row = statement.handle;
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
            return Problem{"a key that is not text"};
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(row, 0)));
        const sqlite3_int64 value = sqlite3_column_int64(row, 1);
        if (sqlite3_column_type(row, 1) != SQLITE_INTEGER ||
            value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            return Problem{"the value of key \"" + key + "\" is not a 32-bit integer"};
        }
        entries.push_back({std::move(key), static_cast<int>(value)});
    }
    if (rc != SQLITE_DONE) {
        return SqliteProblem(db, rc);
    }
    return std::nullopt;
}

/// Opens `path` (creating it when missing), checks it and reads every value. Nothing is written
/// before the file is known to be ours: a file moved aside keeps the bytes it had.
std::optional<Problem> OpenAndCheck(const fs::path& path, const SqliteStoreOptions& options,
                                    Connection& connection, std::vector<StoreEntry>& entries) {
    entries.clear();
    if (auto problem = CheckSaveFilesOpenable(path)) {
        return problem;
    }
    detail::TakeLastFileFailure(); // start from a clean slate: a failure now is about this file
    const int rc =
        sqlite3_open_v2(path.c_str(), &connection.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        detail::RecordingVfsName());
    if (rc != SQLITE_OK) {
        return SqliteProblem(connection.db, rc);
    }
    sqlite3* db = connection.db;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMilliseconds);
    // Closing would copy the -wal into the file and delete it; a file we are about to move
    // aside must keep its -wal as it was. Switched back on once the file is known to be good.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) {
        // Good data we may not write: moving it aside would lose the player's progress.
        return Problem{"the file is read-only", false};
    }
    // The first statement reads the header, so a file that is no database fails here.
    std::string integrity;
    if (auto problem = QueryText(db, "PRAGMA integrity_check", integrity)) {
        return problem;
    }
    if (integrity != "ok") {
        return Problem{"failed the integrity check: " + integrity};
    }
    bool fresh = false;
    if (auto problem = CheckSchema(db, fresh)) {
        return problem;
    }
    if (!fresh) {
        if (auto problem = ReadEntries(db, entries)) {
            return problem;
        }
    }
    std::string mode;
    if (auto problem = QueryText(db, "PRAGMA journal_mode=WAL", mode)) {
        return problem;
    }
    if (mode != "wal") {
        return Problem{"cannot switch the file to WAL mode (it stays in " + mode + " mode)", false};
    }
    // Per connection, not stored in the file: a commit returns only once it is on the disk.
    if (auto problem = Exec(db, "PRAGMA synchronous=FULL")) {
        return problem;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return fresh ? Exec(db, kCreateTable) : std::nullopt;
}

// ---- [SECTION] moving a file aside -----------------------------------------------------------

std::string UtcStamp(std::time_t seconds) {
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

bool AnyExists(const fs::path& base) {
    std::error_code ec;
    return fs::exists(base, ec) || fs::exists(WithSuffix(base, "-wal"), ec) ||
           fs::exists(WithSuffix(base, "-shm"), ec);
}

/// Renames the file and its companions to a name that nothing holds yet; rename() would
/// silently replace an earlier file moved aside in the same second.
Result<fs::path> MoveAside(const fs::path& path, std::time_t now) {
    const std::string stem = path.string() + ".corrupt-" + UtcStamp(now);
    fs::path aside = stem;
    for (int n = 2; AnyExists(aside); ++n) {
        aside = stem + "-" + std::to_string(n);
    }
    // The -wal goes first: left behind next to a fresh file of the same name, SQLite would
    // replay the damaged file's frames into it.
    for (const char* suffix : {"-wal", "-shm", ""}) {
        const fs::path from = WithSuffix(path, suffix);
        std::error_code ec;
        if (!fs::exists(from, ec)) {
            continue;
        }
        fs::rename(from, WithSuffix(aside, suffix), ec);
        if (ec) {
            return Error{"cannot move " + from.string() + " aside: " + ec.message()};
        }
    }
    return aside;
}

// ---- [SECTION] the backend -------------------------------------------------------------------

class SqliteBackend final : public engine::StoreBackend {
public:
    SqliteBackend(fs::path path, Connection connection, std::vector<StoreEntry> entries)
        : _path(std::move(path)), _connection(std::move(connection)), _loaded(std::move(entries)) {}

    std::optional<Problem> PrepareStatements() {
        sqlite3* db = _connection.db;
        for (auto [sql, statement] : {
                 std::pair{"BEGIN IMMEDIATE", &_begin},
                 std::pair{"COMMIT", &_commit},
                 std::pair{"ROLLBACK", &_rollback},
                 std::pair{"INSERT INTO store (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                           &_upsert},
                 std::pair{"DELETE FROM store WHERE key = ?1", &_delete},
             }) {
            if (auto problem = Prepare(db, sql, *statement)) {
                return problem;
            }
        }
        return std::nullopt;
    }

    std::vector<StoreEntry> LoadAll() override { return std::move(_loaded); }

    Status Commit(std::span<const StoreChange> changes) override {
        detail::TakeLastFileFailure();
        int rc = Step(_begin.handle);
        if (rc != SQLITE_DONE) {
            return Failure();
        }
        for (const StoreChange& change : changes) {
            sqlite3_stmt* statement = change.value ? _upsert.handle : _delete.handle;
            // A view of an empty key may have a null pointer, which would bind as NULL.
            const char* key = change.key.empty() ? "" : change.key.data();
            sqlite3_bind_text(statement, 1, key, static_cast<int>(change.key.size()),
                              SQLITE_STATIC);
            if (change.value) {
                sqlite3_bind_int64(statement, 2, *change.value);
            }
            rc = Step(statement);
            sqlite3_clear_bindings(statement);
            if (rc != SQLITE_DONE) {
                return RollBack();
            }
        }
        rc = Step(_commit.handle);
        if (rc != SQLITE_DONE) {
            return RollBack();
        }
        return Status::Ok();
    }

private:
    static int Step(sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc;
    }

    Status Failure() const {
        return Error{"writing " + _path.string() + " failed: " +
                     DescribeFailure(_connection.db, sqlite3_extended_errcode(_connection.db))};
    }

    Status RollBack() {
        Status failure = Failure();
        // SQLite may already have rolled back on its own (a full disk, say).
        if (sqlite3_get_autocommit(_connection.db) == 0) {
            Step(_rollback.handle);
        }
        return failure;
    }

    fs::path _path;
    Connection _connection;
    std::vector<StoreEntry> _loaded;
    // Declared after the connection, so they are finalized before it closes.
    Statement _begin, _commit, _rollback, _upsert, _delete;
};

Status CheckWritableDirectory(const fs::path& directory) {
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        return Error{"cannot create the data directory " + directory.string() + ": " +
                     ec.message()};
    }
    if (!fs::is_directory(directory, ec)) {
        return Error{"the data directory " + directory.string() + " is not a directory"};
    }
    // Permissions alone do not tell (a read-only mount, ACLs): try to write.
    const fs::path probe = directory / ".sandart-write-test";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr || std::fclose(file) != 0) {
        return Error{"cannot write in the data directory " + directory.string()};
    }
    fs::remove(probe, ec);
    return Status::Ok();
}

} // namespace

// ---- [SECTION] OpenSqliteStore, ReadSqliteStoreValues ----------------------------------------

Result<std::unique_ptr<engine::StoreBackend>> OpenSqliteStore(const fs::path& dataDirectory,
                                                              SqliteStoreOptions options) {
    if (Status writable = CheckWritableDirectory(dataDirectory); !writable) {
        return Error{writable.error()};
    }
    const fs::path path = dataDirectory / kSaveFileName;
    Connection connection;
    std::vector<StoreEntry> entries;
    std::optional<Problem> problem = OpenAndCheck(path, options, connection, entries);
    if (problem && problem->fileAtFault) {
        connection.Close();
        const std::time_t now = options.clock ? options.clock() : std::time(nullptr);
        Result<fs::path> aside = MoveAside(path, now);
        if (!aside) {
            return Error{"the save file " + path.string() + " is unusable (" + problem->what +
                         ") and " + aside.error()};
        }
        engine::LogDiagnostic("the save file " + path.string() + " was unusable (" + problem->what +
                              "); moved it to " + aside->string() +
                              " and started from the defaults");
        problem = OpenAndCheck(path, options, connection, entries);
    }
    if (problem) {
        return Error{"cannot use the save file " + path.string() + ": " + problem->what};
    }
    auto backend = std::make_unique<SqliteBackend>(path, std::move(connection), std::move(entries));
    if (auto failed = backend->PrepareStatements()) {
        return Error{"cannot use the save file " + path.string() + ": " + failed->what};
    }
    return std::unique_ptr<engine::StoreBackend>(std::move(backend));
}

namespace {

/// A file name as the path of a "file:" URI: only what URIs give a meaning to is escaped.
std::string UriEscaped(const std::string& path) {
    std::string out;
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

/// Reads every value without writing anything: nothing is created, recovered or checkpointed.
Result<std::vector<StoreEntry>> ReadValues(const char* name, int flags) {
    Connection connection;
    const int rc = sqlite3_open_v2(name, &connection.db, flags, detail::RecordingVfsName());
    if (rc != SQLITE_OK) {
        return Error{DescribeFailure(connection.db, rc)};
    }
    sqlite3_extended_result_codes(connection.db, 1);
    sqlite3_db_config(connection.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::string integrity;
    if (auto problem = QueryText(connection.db, "PRAGMA integrity_check", integrity)) {
        return Error{problem->what};
    }
    if (integrity != "ok") {
        return Error{"failed the integrity check: " + integrity};
    }
    bool fresh = false;
    if (auto problem = CheckSchema(connection.db, fresh)) {
        return Error{problem->what};
    }
    std::vector<StoreEntry> entries;
    if (!fresh) {
        if (auto problem = ReadEntries(connection.db, entries)) {
            return Error{problem->what};
        }
    }
    return entries;
}

} // namespace

Result<std::vector<StoreEntry>> ReadSqliteStoreValues(const fs::path& dataDirectory) {
    const fs::path path = dataDirectory / kSaveFileName;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return Error{path.string() + " is not a file that can be read"};
    }
    // With both companions there as files, SQLite reads them as they are (the newest values
    // may be in the -wal). Otherwise it would create or fail on them; the file alone then holds
    // what it had at its last checkpoint, which a clean exit makes complete.
    const bool companions = fs::is_regular_file(WithSuffix(path, "-wal"), ec) &&
                            fs::is_regular_file(WithSuffix(path, "-shm"), ec);
    Result<std::vector<StoreEntry>> read =
        companions ? ReadValues(path.c_str(), SQLITE_OPEN_READONLY) : Error{""};
    if (!read) {
        read = ReadValues(("file:" + UriEscaped(path.string()) + "?immutable=1").c_str(),
                          SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
    return read;
}

} // namespace platform

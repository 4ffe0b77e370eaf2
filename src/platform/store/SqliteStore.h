// The desktop save file: the Store's values in one SQLite file, `save.sqlite` in the data
// directory.
//
// The file holds one table of (key, value) rows. It runs in WAL mode with synchronous=FULL and
// every Commit is one transaction, so a crash or power cut at any moment leaves either all of
// the last flushed values or all of the ones before. Keys and values are always bound
// parameters.
//
// A file whose content is damaged (not a database, a failed integrity check, tables that are
// not ours, a value that is not an integer) is never written over: it is moved aside, with its
// -wal and -shm, to `save.sqlite.corrupt-<UTC yyyymmdd-hhmmss>`, one diagnostic names it and
// says what was wrong, and the game starts from its defaults in a fresh file.
//
// A file that merely cannot be opened is not damaged and stays where it is: the save or a
// companion that is a directory, unreadable or read-only for this process, a full disk. Opening
// fails then with a message that names the file and the reason; the host runs from memory
// (with the values ReadSqliteStoreValues still gets out of the file, if any).
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Result.h"
#include "engine/store/Store.h"

namespace platform {

/// The save file's name inside the data directory.
inline constexpr const char* kSaveFileName = "save.sqlite";

struct SqliteStoreOptions {
    /// Seconds since the epoch, for the name of a file moved aside; empty: the system clock.
    std::function<std::time_t()> clock;
    /// How long to wait for a lock held by another copy of the game before giving up.
    int busyTimeoutMilliseconds = 1000;
};

/// Opens `<dataDirectory>/save.sqlite`, creating the directory and the file when missing and
/// setting a damaged file aside (see above). Fails, for the host to report, when the
/// directory cannot be created or written, or the file cannot be used for a reason that is not
/// its own (held by another process, read-only, a companion that cannot be opened, a full
/// disk, an I/O error).
engine::Result<std::unique_ptr<engine::StoreBackend>>
OpenSqliteStore(const std::filesystem::path& dataDirectory, SqliteStoreOptions options = {});

/// The values of a save that OpenSqliteStore refused for a reason that is not the file's own,
/// read without writing anything, so that a run from memory still starts where the player is.
/// An error when even reading is impossible.
engine::Result<std::vector<engine::StoreEntry>>
ReadSqliteStoreValues(const std::filesystem::path& dataDirectory);

} // namespace platform

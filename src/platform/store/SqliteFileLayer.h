// What SQLite's own errors leave out: which file an operation failed on. The save file opens
// through a thin layer over the system's default SQLite file layer (a VFS) that passes every
// call on unchanged and remembers, per thread, the last write, truncate, sync or shared-memory
// mapping that failed, with the file's path and the system's error number. The save file's
// messages use it to say "the disk is full: cannot write .../save.sqlite-wal" where SQLite
// alone says "disk I/O error".
#pragma once

#include <optional>
#include <string>

namespace platform::detail {

struct FileFailure {
    std::string file;    ///< the path SQLite opened (with "-shm" for the shared-memory index)
    int systemError = 0; ///< errno right after the failed call; 0 when SQLite gave none
};

/// The name to pass to sqlite3_open_v2; the layer is registered on first use.
const char* RecordingVfsName();
/// The last failed file operation on this thread since the last call, and forgets it.
std::optional<FileFailure> TakeLastFileFailure();

} // namespace platform::detail

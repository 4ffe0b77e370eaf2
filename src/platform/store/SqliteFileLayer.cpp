// Every call goes to the default VFS unchanged; only failures of calls that change a file are
// noted. SQLite owns the memory of each file object (szOsFile bytes): ours comes first, the
// default layer's follows it.
#include "platform/store/SqliteFileLayer.h"

#include <sqlite3.h>

#include <cerrno>
#include <mutex>

namespace platform::detail {
namespace {

// One slot per thread, holding the newest failure: a later one overwrites it, and
// TakeLastFileFailure empties it.
thread_local std::optional<FileFailure> tLastFailure;

// The callbacks get a sqlite3_file pointer and cast it to this type, which works because base sits
// at offset 0.
struct RecordingFile {
    sqlite3_file base; // first: SQLite reads pMethods from here
    const char* name;  // valid until xClose, as SQLite promises for the names it passes
    // Points into the same block of memory, just behind this struct, so it is not freed
    // separately.
    sqlite3_file* real;
};

// RecordingVfsName puts the default VFS into pAppData when it registers the layer.
sqlite3_vfs* RealVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<RecordingFile*>(file)->real;
}

// Usable only after the default layer's xOpen has filled in pMethods.
const sqlite3_io_methods& RealMethods(sqlite3_file* file) {
    return *Real(file)->pMethods;
}

/// Keeps the error number the failed call left before anything else can change it.
int Note(sqlite3_file* file, int rc, const char* suffix = "") {
    // A success leaves the slot as it is, so an earlier failure survives the calls that follow it.
    if (rc != SQLITE_OK) {
        // Read before the strings below are built, since allocating memory may change errno.
        const int systemError = errno;
        const char* name = reinterpret_cast<RecordingFile*>(file)->name;
        tLastFailure =
            FileFailure{std::string(name ? name : "(a temporary file)") + suffix, systemError};
    }
    return rc;
}

// Closes the default layer's part; ours owns nothing that needs releasing.
int Close(sqlite3_file* file) {
    return RealMethods(file).xClose(Real(file));
}
// Not noted: a read beyond the end of a file returns SQLITE_IOERR_SHORT_READ, which is routine for
// SQLite.
int Read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    return RealMethods(file).xRead(Real(file), out, amount, offset);
}
int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    return Note(file, RealMethods(file).xWrite(Real(file), data, amount, offset));
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return Note(file, RealMethods(file).xTruncate(Real(file), size));
}
int Sync(sqlite3_file* file, int flags) {
    return Note(file, RealMethods(file).xSync(Real(file), flags));
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return RealMethods(file).xFileSize(Real(file), size);
}
// Passed on without a note, as SQLITE_BUSY is an ordinary answer when another connection has the
// lock.
int Lock(sqlite3_file* file, int level) {
    return RealMethods(file).xLock(Real(file), level);
}
int Unlock(sqlite3_file* file, int level) {
    return RealMethods(file).xUnlock(Real(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    return RealMethods(file).xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* argument) {
    return RealMethods(file).xFileControl(Real(file), op, argument);
}
int SectorSize(sqlite3_file* file) {
    return RealMethods(file).xSectorSize(Real(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
    return RealMethods(file).xDeviceCharacteristics(Real(file));
}
// SQLite calls this on the database file, but the file being mapped is its "-shm" neighbour, hence
// the suffix on the noted name.
int ShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out) {
    const int rc = RealMethods(file).xShmMap(Real(file), page, pageSize, extend, out);
    // SQLITE_READONLY here only means "map it read-only", which SQLite handles itself.
    return rc == SQLITE_READONLY ? rc : Note(file, rc, "-shm");
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return RealMethods(file).xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    RealMethods(file).xShmBarrier(Real(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return RealMethods(file).xShmUnmap(Real(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return RealMethods(file).xFetch(Real(file), offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
    return RealMethods(file).xUnfetch(Real(file), offset, pointer);
}

/// Our methods, offering just what the default layer's file offers: SQLite decides from the
/// version and the pointers whether a file can do shared memory (WAL) and memory mapping.
const sqlite3_io_methods* MethodsLike(const sqlite3_io_methods& real) {
    // The full table. The two below are copies with entries taken away, so a callback changed here
    // changes in them too.
    static const sqlite3_io_methods version3 = {
        3,
        Close,
        Read,
        Write,
        Truncate,
        Sync,
        FileSize,
        Lock,
        Unlock,
        CheckReservedLock,
        FileControl,
        SectorSize,
        DeviceCharacteristics,
        ShmMap,
        ShmLock,
        ShmBarrier,
        ShmUnmap,
        Fetch,
        Unfetch,
    };
    // Shared memory without memory mapping: xFetch and xUnfetch belong to version 3.
    static const sqlite3_io_methods version2 = [] {
        sqlite3_io_methods m = version3;
        m.iVersion = 2;
        m.xFetch = nullptr;
        m.xUnfetch = nullptr;
        return m;
    }();
    // Neither shared memory nor memory mapping; built from version2, so xFetch is already null.
    static const sqlite3_io_methods version1 = [] {
        sqlite3_io_methods m = version2;
        m.iVersion = 1;
        m.xShmMap = nullptr;
        m.xShmLock = nullptr;
        m.xShmBarrier = nullptr;
        m.xShmUnmap = nullptr;
        return m;
    }();
    // A version 3 file with a null xFetch but a working xShmMap falls through to version2; without
    // xShmMap it gets version1, whatever its number.
    if (real.iVersion >= 3 && real.xFetch && real.xUnfetch && real.xShmMap) {
        return &version3;
    }
    return real.iVersion >= 2 && real.xShmMap ? &version2 : &version1;
}

// Opens the default layer's file in the space behind our struct and, only if that works, gives
// SQLite our method table.
int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* recording = reinterpret_cast<RecordingFile*>(file);
    recording->base.pMethods = nullptr; // SQLite calls no xClose on a file that did not open
    // Null for a temporary file, which Note covers with a substitute text.
    recording->name = name;
    // The first byte after our struct. Where its three pointers take 24 bytes, the default layer's
    // file starts at byte 24, inside the room that szOsFile reserves.
    recording->real = reinterpret_cast<sqlite3_file*>(recording + 1);
    const int rc = RealVfs(vfs)->xOpen(RealVfs(vfs), name, recording->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // A failed xOpen may still set pMethods and then needs an xClose. SQLite sees only our
        // null pMethods and will not call it, so it happens here.
        if (recording->real->pMethods) {
            recording->real->pMethods->xClose(recording->real);
        }
        return Note(file, rc);
    }
    // Chosen per file, since the default layer may give different files different method tables.
    recording->base.pMethods = MethodsLike(*recording->real->pMethods);
    return rc;
}

// The default layer must be handed its own sqlite3_vfs, not ours, because it may read its own
// pAppData from it. The same holds for the forwarders below.
int Delete(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
    return RealVfs(vfs)->xDelete(RealVfs(vfs), name, syncDirectory);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return RealVfs(vfs)->xAccess(RealVfs(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return RealVfs(vfs)->xFullPathname(RealVfs(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
    return RealVfs(vfs)->xDlOpen(RealVfs(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
    RealVfs(vfs)->xDlError(RealVfs(vfs), size, out);
}
// Returns a pointer to a function; the nested declarator is the form that the xDlSym member
// requires.
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return RealVfs(vfs)->xDlSym(RealVfs(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) {
    RealVfs(vfs)->xDlClose(RealVfs(vfs), handle);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
    return RealVfs(vfs)->xRandomness(RealVfs(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
    return RealVfs(vfs)->xSleep(RealVfs(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
    return RealVfs(vfs)->xCurrentTime(RealVfs(vfs), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return RealVfs(vfs)->xGetLastError(RealVfs(vfs), size, out);
}
// This entry exists from VFS version 2 on, which is why RecordingVfsName turns down an older
// default layer.
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return RealVfs(vfs)->xCurrentTimeInt64(RealVfs(vfs), out);
}

constexpr const char* kName = "sandart-recording";

} // namespace

// Registers the layer once, even if several threads come here together, and later calls repeat the
// first result. Null means that it could not be set up; sqlite3_open_v2 takes a null name as the
// default VFS.
const char* RecordingVfsName() {
    static std::once_flag once;
    // Static because SQLite keeps the pointer in its list of layers after registration.
    static sqlite3_vfs vfs{};
    static const char* name = nullptr;
    std::call_once(once, [] {
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        if (!real || real->iVersion < 2) {
            return; // nothing to wrap: open with SQLite's default layer and lose the file names
        }
        vfs.iVersion = 2;
        // SQLite allocates this many bytes for each file, enough for our struct and the default
        // layer's file behind it.
        vfs.szOsFile = static_cast<int>(sizeof(RecordingFile)) + real->szOsFile;
        vfs.mxPathname = real->mxPathname;
        vfs.zName = kName;
        vfs.pAppData = real;
        vfs.xOpen = Open;
        vfs.xDelete = Delete;
        vfs.xAccess = Access;
        vfs.xFullPathname = FullPathname;
        vfs.xDlOpen = DlOpen;
        vfs.xDlError = DlError;
        vfs.xDlSym = DlSym;
        vfs.xDlClose = DlClose;
        vfs.xRandomness = Randomness;
        vfs.xSleep = Sleep;
        vfs.xCurrentTime = CurrentTime;
        vfs.xGetLastError = GetLastError;
        vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        // The 0 keeps the system's layer as the default, so connections that do not ask for this
        // name are unaffected.
        if (sqlite3_vfs_register(&vfs, 0) == SQLITE_OK) {
            name = kName;
        }
    });
    return name;
}

std::optional<FileFailure> TakeLastFileFailure() {
    std::optional<FileFailure> failure = std::move(tLastFailure);
    // A moved-from optional still counts as holding a value; without the reset the next call would
    // report a failure again.
    tLastFailure.reset();
    return failure;
}

} // namespace platform::detail

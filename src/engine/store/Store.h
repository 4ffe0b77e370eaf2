// Saved values: integers under text keys that outlive the process (the player's level, money,
// the sound and vibration switches, one counter per tutorial).
//
// The Store keeps every value in memory, so reads cost a lookup and never touch the disk.
// Writes change memory at once and are remembered as pending; Save() is the explicit flush that
// hands every pending change since the last flush to the backend as one batch, which the
// backend writes all or nothing. A change that was never flushed is lost when the process ends,
// which is what a caller that does not call Save() asks for.
//
// Where the values live is the backend's business: the desktop build stores them in an SQLite
// file (platform/store), tests and the browser build plug in their own. Main thread only.
//
// A commit that waits for the disk (an fsync, milliseconds) would stall the frame that saves,
// so the host may have the store commit on a writer thread of its own (StoreWrites). Save()
// then hands the batch over and returns at once; the writer commits the batches in the order
// they were saved, each one durably before the next, and batches handed over while it is busy
// go into its next commit together (a later value of a key replaces an earlier one, so the
// file only ever moves forward). A save is *completed* once the writer's commit of it has
// returned: from then on a kill loses nothing of it. Until then a kill may lose it, just as a
// kill during a synchronous Save loses that Save. The store is drained (every batch handed
// over committed) when it is destroyed, so a clean exit loses nothing.
//
//     engine::Store store(std::move(backend), engine::StoreWrites::OnWriterThread);
//     engine::Store::SetCurrent(&store);
//     store.SetInt("level", 3);
//     store.Save();                              // one transaction, on the writer
//     store.ReportWriterFailures();              // each frame: what the writer found failing
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

struct StoreEntry {
    std::string key;
    int value = 0;
};

/// One pending change: a new value, or a deletion when `value` is empty.
struct StoreChange {
    std::string_view key; ///< valid for the duration of the Commit call only
    std::optional<int> value;
};

/// Where saved values live between runs.
class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    /// Every saved value. A save that cannot be read is the backend's to set aside and report;
    /// it then gives no values, so the game starts from its defaults.
    virtual std::vector<StoreEntry> LoadAll() = 0;
    /// Writes the batch atomically: after a crash at any moment, either all of it or none of
    /// it is saved. On error nothing of the batch is saved.
    virtual Status Commit(std::span<const StoreChange> changes) = 0;
};

/// What a MemoryStoreBackend keeps; a test owns one to look at commits or to "reopen".
struct MemorySaves {
    std::map<std::string, int, std::less<>> values;
    /// Number of committed batches and the size of each, oldest first.
    std::vector<size_t> commitSizes;
    /// While set, every Commit fails (a full disk, say) and saves nothing.
    bool failCommits = false;
};

/// Keeps saved values in a MemorySaves: its own, or one the caller owns and outlives it.
class MemoryStoreBackend final : public StoreBackend {
public:
    MemoryStoreBackend();
    explicit MemoryStoreBackend(MemorySaves& saves);
    MemoryStoreBackend(const MemoryStoreBackend&) = delete; // would point at the other's saves
    MemoryStoreBackend& operator=(const MemoryStoreBackend&) = delete;

    std::vector<StoreEntry> LoadAll() override;
    Status Commit(std::span<const StoreChange> changes) override;

private:
    MemorySaves _own;
    MemorySaves* _saves;
};

/// Where a Store's commits run.
enum class StoreWrites : uint8_t {
    /// Save() commits before it returns: a single-threaded host (the browser build), tests.
    OnCaller,
    /// Save() hands the batch to the store's writer thread and returns at once.
    OnWriterThread,
};

/// Whether this build can run a writer thread; where it cannot (a browser build without
/// threads), OnWriterThread falls back to OnCaller.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kStoreWriterThreadAvailable = false;
#else
inline constexpr bool kStoreWriterThreadAvailable = true;
#endif

class Store {
public:
    /// A store on a fresh in-memory backend (tests, runs that must not touch the disk).
    Store();
    /// Loads every saved value from `backend`; with OnWriterThread, the backend is used only
    /// by the writer from then on.
    explicit Store(std::unique_ptr<StoreBackend> backend,
                   StoreWrites writes = StoreWrites::OnCaller);
    /// Waits for the writer to commit what it was handed (and reports what failed).
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// The store of the running game (set by the host; tests make their own).
    static Store& Current();
    static Store* CurrentOrNull();
    /// A store that is destroyed while current stops being current.
    static void SetCurrent(Store* store);

    /// The value under `key`, or `defaultValue` when there is none. Never allocates.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    bool HasKey(std::string_view key) const;
    /// Sets the value in memory; it reaches storage with the next Save().
    void SetInt(std::string_view key, int value);
    /// Removes the value in memory; the removal reaches storage with the next Save().
    void DeleteKey(std::string_view key);
    /// Room for `key`: its first value, and each change of it with the Save that follows once
    /// the change before has been committed, then take nothing from the heap. Values read and
    /// saved are unchanged (HasKey stays false for a key that has none). Call it while loading
    /// for the keys that frames of play save.
    void MakeRoomFor(std::string_view key);

    /// Writes every change since the last successful Save in one batch. On failure (reported
    /// once as a diagnostic and returned) the changes stay pending for the next Save.
    /// On the writer thread: hands the batch over and returns Ok; a commit that fails there is
    /// reported once by the next ReportWriterFailures (or Save, or Drain), and its changes go
    /// into the writer's next commit, as a failed synchronous Save's go into the next Save.
    Status Save();
    /// Keys changed since the last Save that was committed (synchronous) or handed over.
    size_t pendingChangeCount() const { return _pending.size(); }

    StoreWrites writes() const;
    /// Reports, once each as a diagnostic, the commits the writer found failing since the last
    /// call. Main thread; the host calls it every frame. Nothing to do when synchronous.
    void ReportWriterFailures();
    /// Waits until the writer has committed (or failed) every batch handed over, then reports
    /// failures. Ok when nothing saved is left uncommitted; else the error of the commit that
    /// failed last (its changes wait for the next Save).
    Status Drain();
    /// Saves made so far that handed something over, and how many of them are completed
    /// (committed: a kill no longer loses them). Save numbers count from 1; completed() is the
    /// newest completed one, every earlier one being completed too. completed() may be asked
    /// from any thread.
    uint64_t saved() const { return _saved; }
    uint64_t completed() const;

private:
    class Writer;

    void SetPending(std::string_view key, std::optional<int> value);

    std::unique_ptr<StoreBackend> _backend;
    std::map<std::string, int, std::less<>> _values;
    // The latest change per key since the last flush; empty = deleted.
    std::map<std::string, std::optional<int>, std::less<>> _pending;
    std::vector<StoreChange> _batch; // reused by Save
    // Nodes kept for keys that have no value yet, and for the next changes (those of committed
    // changes come back here), so that setting and saving reuse them.
    std::multimap<std::string, int, std::less<>> _spareValues;
    std::multimap<std::string, std::optional<int>, std::less<>> _sparePending;
    uint64_t _saved = 0;
    uint64_t _completedOnCaller = 0;
    std::unique_ptr<Writer> _writer; // null when synchronous
};

} // namespace engine

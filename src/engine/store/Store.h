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
//     engine::Store store(std::move(backend));   // loads every saved value
//     engine::Store::SetCurrent(&store);
//     store.SetInt("level", 3);
//     store.Save();                              // one transaction
#pragma once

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

class Store {
public:
    /// A store on a fresh in-memory backend (tests, runs that must not touch the disk).
    Store();
    /// Loads every saved value from `backend`.
    explicit Store(std::unique_ptr<StoreBackend> backend);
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

    /// Writes every change since the last successful Save in one batch. On failure (reported
    /// once as a diagnostic and returned) the changes stay pending for the next Save.
    Status Save();
    /// Keys changed since the last successful Save.
    size_t pendingChangeCount() const { return _pending.size(); }

private:
    std::unique_ptr<StoreBackend> _backend;
    std::map<std::string, int, std::less<>> _values;
    // The latest change per key since the last flush; empty = deleted.
    std::map<std::string, std::optional<int>, std::less<>> _pending;
    std::vector<StoreChange> _batch; // reused by Save
};

} // namespace engine

#include "engine/store/Store.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <thread>
#endif

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

// A browser build without threads makes no writer (kStoreWriterThreadAvailable), and must not
// even name std::thread: its C++ library may have none.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define SANDART_STORE_WRITER_THREAD 0
#else
#define SANDART_STORE_WRITER_THREAD 1
#endif

namespace engine {
namespace {
Store* gCurrent = nullptr;

using Changes = std::map<std::string, std::optional<int>, std::less<>>;
using SpareChanges = std::multimap<std::string, std::optional<int>, std::less<>>;

/// Newer changes over older ones, key by key. The nodes move, so nothing is allocated: a key
/// both hold keeps older's node, and newer's goes to `spares`.
void MergeInto(Changes& older, Changes& newer, SpareChanges& spares) {
    if (older.empty()) {
        older.swap(newer); // the common case: nothing waits, so nothing is copied
        return;
    }
    while (!newer.empty()) {
        Changes::node_type node = newer.extract(newer.begin());
        if (const auto found = older.find(node.key()); found != older.end()) {
            found->second = node.mapped();
            spares.insert(std::move(node));
        } else {
            older.insert(std::move(node));
        }
    }
}

std::string FailureMessage(size_t changes, const std::string& error) {
    return "saving " + std::to_string(changes) + " changed value(s) failed: " + error;
}
} // namespace

// ---- the writer thread -------------------------------------------------------------------------

/// Commits the batches the main thread hands over, oldest first, on a thread of its own. What
/// it is handed while a commit runs waits in `_queued`, merged into one batch; what a failed
/// commit held is kept in `_writing` and goes into the next commit with whatever comes next.
class Store::Writer {
public:
    explicit Writer(StoreBackend& backend) : _backend(backend) {
#if SANDART_STORE_WRITER_THREAD
        _thread = std::thread([this] { Run(); }); // every member is made by now
#endif
    }

    ~Writer() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_one();
#if SANDART_STORE_WRITER_THREAD
        _thread.join(); // Run commits what is queued before it stops
#endif
    }

    /// Takes every change in `changes` (leaving it empty) as save number `save`.
    void HandOver(Changes& changes, uint64_t save) {
        {
            std::lock_guard lock(_mutex);
            MergeInto(_queued, changes, _returned);
            _queuedThrough = save;
        }
        _wake.notify_one();
    }

    /// Blocks until nothing handed over is waiting or being committed. Then empty when
    /// nothing is left uncommitted either, or the error of the commit that failed last.
    std::optional<std::string> WaitIdle() {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return _queued.empty() && !_busy; });
        if (_writing.empty()) {
            return std::nullopt;
        }
        return _lastError;
    }

    struct Failure {
        size_t changes;
        std::string error;
    };
    std::vector<Failure> TakeFailures() {
        std::lock_guard lock(_mutex);
        _hasFailures.store(false, std::memory_order_relaxed);
        return std::exchange(_failures, {});
    }
    bool HasFailures() const {
        return _hasFailures.load(std::memory_order_acquire);
    }

    uint64_t completed() const {
        return _completed.load(std::memory_order_acquire);
    }

    /// Moves the nodes of the changes committed since the last call into `spares`.
    void TakeReturned(SpareChanges& spares) {
        std::lock_guard lock(_mutex);
        spares.merge(_returned);
    }

    /// Has the writer make room for a batch of `changes` now, not when it next commits.
    void MakeRoom(size_t changes) {
        {
            std::lock_guard lock(_mutex);
            _room = std::max(_room, changes);
        }
        _wake.notify_one();
    }

private:
    void Run() {
        std::vector<StoreChange> batch;
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this, &batch] {
                return !_queued.empty() || _stopping || _room > batch.capacity();
            });
            batch.reserve(_room);
            if (_queued.empty()) {
                if (_stopping) {
                    return; // everything handed over is done
                }
                continue; // woken to make room
            }
            MergeInto(_writing, _queued, _returned);
            const uint64_t through = _queuedThrough;
            _busy = true;
            lock.unlock();

            batch.clear();
            for (const auto& [key, value] : _writing) {
                batch.push_back({key, value});
            }
            Status status = _backend.Commit(batch);
            batch.clear();

            lock.lock();
            _busy = false;
            if (status) {
                // The nodes go back to the main thread, for its next changes.
                while (!_writing.empty()) {
                    _returned.insert(_writing.extract(_writing.begin()));
                }
                _completed.store(through, std::memory_order_release);
            } else {
                _lastError = status.error();
                _failures.push_back({_writing.size(), _lastError});
                _hasFailures.store(true, std::memory_order_release);
            }
            _idle.notify_all();
        }
    }

    StoreBackend& _backend;
    std::mutex _mutex;
    std::condition_variable _wake; // something to commit, or stop
    std::condition_variable _idle; // a commit ended
    Changes _queued;               // handed over, not yet taken
    uint64_t _queuedThrough = 0;   // the newest save in `_queued`
    Changes _writing;              // the writer's own: being committed, or failed and kept
    SpareChanges _returned;        // nodes of committed changes, for the main thread to reuse
    size_t _room = 0;              // changes a batch is to have room for
    bool _busy = false;
    bool _stopping = false;
    std::vector<Failure> _failures; // not reported yet
    std::string _lastError;
    std::atomic<bool> _hasFailures{false};
    std::atomic<uint64_t> _completed{0};
#if SANDART_STORE_WRITER_THREAD
    std::thread _thread;
#endif
};

// ---- MemoryStoreBackend -------------------------------------------------------------------------

MemoryStoreBackend::MemoryStoreBackend() : _saves(&_own) {}

MemoryStoreBackend::MemoryStoreBackend(MemorySaves& saves) : _saves(&saves) {}

std::vector<StoreEntry> MemoryStoreBackend::LoadAll() {
    std::vector<StoreEntry> entries;
    entries.reserve(_saves->values.size());
    for (const auto& [key, value] : _saves->values) {
        entries.push_back({key, value});
    }
    return entries;
}

Status MemoryStoreBackend::Commit(std::span<const StoreChange> changes) {
    if (_saves->failCommits) {
        return Error{"the memory store refuses commits"};
    }
    for (const StoreChange& change : changes) {
        if (change.value) {
            _saves->values.insert_or_assign(std::string(change.key), *change.value);
        } else if (const auto found = _saves->values.find(change.key);
                   found != _saves->values.end()) {
            _saves->values.erase(found);
        }
    }
    _saves->commitSizes.push_back(changes.size());
    return Status::Ok();
}

// ---- Store -------------------------------------------------------------------------------------

Store::Store() : Store(std::make_unique<MemoryStoreBackend>()) {}

Store::Store(std::unique_ptr<StoreBackend> backend, StoreWrites writes)
    : _backend(std::move(backend)) {
    ENGINE_ASSERT(_backend, "a Store needs a backend");
    for (StoreEntry& entry : _backend->LoadAll()) {
        _values.insert_or_assign(std::move(entry.key), entry.value);
    }
    if (writes == StoreWrites::OnWriterThread && kStoreWriterThreadAvailable) {
        _writer = std::make_unique<Writer>(*_backend);
    }
}

Store::~Store() {
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
    if (_writer) {
        Drain(); // a clean exit loses nothing that was saved
        _writer.reset();
    }
}

Store& Store::Current() {
    ENGINE_ASSERT(gCurrent,
                  "no Store is current: the host (or the test) must call Store::SetCurrent");
    return *gCurrent;
}

Store* Store::CurrentOrNull() {
    return gCurrent;
}

void Store::SetCurrent(Store* store) {
    gCurrent = store;
}

int Store::GetInt(std::string_view key, int defaultValue) const {
    const auto found = _values.find(key);
    return found == _values.end() ? defaultValue : found->second;
}

bool Store::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

void Store::SetInt(std::string_view key, int value) {
    if (const auto found = _values.find(key); found != _values.end()) {
        found->second = value;
    } else if (const auto spare = _spareValues.find(key); spare != _spareValues.end()) {
        auto node = _spareValues.extract(spare);
        node.mapped() = value;
        _values.insert(std::move(node));
    } else {
        _values.emplace(std::string(key), value);
    }
    SetPending(key, value);
    trace::Record("store_write", {{"key", key}, {"value", value}});
}

void Store::SetPending(std::string_view key, std::optional<int> value) {
    if (const auto found = _pending.find(key); found != _pending.end()) {
        found->second = value;
        return;
    }
    auto spare = _sparePending.find(key);
    if (spare == _sparePending.end() && _writer) {
        _writer->TakeReturned(_sparePending);
        spare = _sparePending.find(key);
    }
    if (spare == _sparePending.end()) {
        _pending.emplace(std::string(key), value);
        return;
    }
    auto node = _sparePending.extract(spare);
    node.mapped() = value;
    _pending.insert(std::move(node));
}

void Store::MakeRoomFor(std::string_view key) {
    if (_writer) {
        _writer->TakeReturned(_sparePending);
    }
    if (_values.find(key) == _values.end() && _spareValues.find(key) == _spareValues.end()) {
        _spareValues.emplace(std::string(key), 0);
    }
    if (_pending.find(key) == _pending.end() && _sparePending.find(key) == _sparePending.end()) {
        _sparePending.emplace(std::string(key), std::nullopt);
    }
    const size_t keys = _values.size() + _spareValues.size();
    _batch.reserve(keys);
    if (_writer) {
        _writer->MakeRoom(keys);
    }
}

void Store::DeleteKey(std::string_view key) {
    if (const auto found = _values.find(key); found != _values.end()) {
        _spareValues.insert(_values.extract(found)); // for the key's next value
    }
    // Pending even for a key that was never saved: deleting nothing is harmless, and it spares
    // tracking which keys storage holds.
    SetPending(key, std::nullopt);
    trace::Record("store_write", {{"key", key}, {"deleted", true}});
}

Status Store::Save() {
    ReportWriterFailures();
    const auto changes = static_cast<int64_t>(_pending.size());
    if (_pending.empty()) {
        trace::Record("store_flush", {{"changes", changes}, {"ok", true}});
        return Status::Ok();
    }
    ++_saved;
    if (_writer) {
        // The trace says the batch was taken; a commit that fails is reported when it does.
        _writer->HandOver(_pending, _saved);
        trace::Record("store_flush", {{"changes", changes}, {"ok", true}});
        return Status::Ok();
    }
    _batch.clear();
    _batch.reserve(_pending.size());
    for (const auto& [key, value] : _pending) {
        _batch.push_back({key, value});
    }
    Status status = _backend->Commit(_batch);
    _batch.clear();
    trace::Record("store_flush", {{"changes", changes}, {"ok", status.ok()}});
    if (!status) {
        // Kept pending: the next Save writes them together with whatever comes next.
        LogDiagnostic(FailureMessage(static_cast<size_t>(changes), status.error()));
        return status;
    }
    while (!_pending.empty()) {
        _sparePending.insert(_pending.extract(_pending.begin()));
    }
    _completedOnCaller = _saved;
    return status;
}

StoreWrites Store::writes() const {
    return _writer ? StoreWrites::OnWriterThread : StoreWrites::OnCaller;
}

void Store::ReportWriterFailures() {
    if (!_writer || !_writer->HasFailures()) {
        return; // one atomic read: this runs every frame
    }
    for (const Writer::Failure& failure : _writer->TakeFailures()) {
        LogDiagnostic(FailureMessage(failure.changes, failure.error));
    }
}

Status Store::Drain() {
    if (!_writer) {
        return Status::Ok();
    }
    std::optional<std::string> failed = _writer->WaitIdle();
    ReportWriterFailures();
    return failed ? Status(Error{std::move(*failed)}) : Status::Ok();
}

uint64_t Store::completed() const {
    return _writer ? _writer->completed() : _completedOnCaller;
}

} // namespace engine

#include "engine/store/Store.h"

#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {
namespace {
Store* gCurrent = nullptr;
} // namespace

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

Store::Store(std::unique_ptr<StoreBackend> backend) : _backend(std::move(backend)) {
    ENGINE_ASSERT(_backend, "a Store needs a backend");
    for (StoreEntry& entry : _backend->LoadAll()) {
        _values.insert_or_assign(std::move(entry.key), entry.value);
    }
}

Store::~Store() {
    if (gCurrent == this) {
        gCurrent = nullptr;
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
    } else {
        _values.emplace(std::string(key), value);
    }
    if (const auto found = _pending.find(key); found != _pending.end()) {
        found->second = value;
    } else {
        _pending.emplace(std::string(key), value);
    }
    trace::Record("store_write", {{"key", key}, {"value", value}});
}

void Store::DeleteKey(std::string_view key) {
    if (const auto found = _values.find(key); found != _values.end()) {
        _values.erase(found);
    }
    // Pending even for a key that was never saved: deleting nothing is harmless, and it spares
    // tracking which keys storage holds.
    if (const auto found = _pending.find(key); found != _pending.end()) {
        found->second.reset();
    } else {
        _pending.emplace(std::string(key), std::nullopt);
    }
    trace::Record("store_write", {{"key", key}, {"deleted", true}});
}

Status Store::Save() {
    const auto changes = static_cast<int64_t>(_pending.size());
    if (_pending.empty()) {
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
        LogDiagnostic("saving " + std::to_string(changes) +
                      " changed value(s) failed: " + status.error());
        return status;
    }
    _pending.clear();
    return status;
}

} // namespace engine

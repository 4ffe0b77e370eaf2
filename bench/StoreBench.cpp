// Saved values: what one committed write costs on this machine's disk (WAL, synchronous=FULL,
// so every Save waits for fsync), what the frame that saves pays for it when the store commits
// on its writer thread, what a read costs, and opening the save at start-up.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/store/Store.h"
#include "platform/store/SqliteStore.h"

namespace {

namespace fs = std::filesystem;

/// A data directory of its own for each benchmark, next to the system's temporary files.
class BenchDirectory {
public:
    explicit BenchDirectory(const char* name)
        : _path(fs::temp_directory_path() / ("sandart-store-bench-" + std::to_string(::getpid())) /
                name) {
        fs::remove_all(_path);
        fs::create_directories(_path);
    }
    ~BenchDirectory() { fs::remove_all(_path.parent_path()); }
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

std::unique_ptr<engine::Store>
OpenStore(const fs::path& directory, engine::StoreWrites writes = engine::StoreWrites::OnCaller) {
    auto backend = platform::OpenSqliteStore(directory);
    if (!backend) {
        return nullptr;
    }
    return std::make_unique<engine::Store>(std::move(*backend), writes);
}

// The game's pattern: one key written, then flushed (a level won, a switch pressed).
void BM_SaveOneKey(benchmark::State& state) {
    BenchDirectory directory("one-key");
    auto store = OpenStore(directory.path());
    if (!store) {
        state.SkipWithError("cannot open the save");
        return;
    }
    int level = 1;
    for (auto _ : state) {
        store->SetInt("level", ++level);
        if (!store->Save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
// Real time: the wait for the disk is the cost, and it is not CPU time.
BENCHMARK(BM_SaveOneKey)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same save as the game makes it: the frame's part is handing the batch to the writer.
// Each commit is waited for outside the timing, so every Save finds the writer idle, as a
// game's rare saves do.
void BM_SaveOneKeyOnWriterThread(benchmark::State& state) {
    BenchDirectory directory("one-key-writer");
    auto store = OpenStore(directory.path(), engine::StoreWrites::OnWriterThread);
    if (!store) {
        state.SkipWithError("cannot open the save");
        return;
    }
    int level = 1;
    for (auto _ : state) {
        store->SetInt("level", ++level);
        store->Save();
        state.PauseTiming();
        if (!store->Drain()) {
            state.SkipWithError("save failed");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveOneKeyOnWriterThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A larger batch costs about the same: the fsync dominates, not the rows.
void BM_SaveBatch(benchmark::State& state) {
    BenchDirectory directory("batch");
    auto store = OpenStore(directory.path());
    if (!store) {
        state.SkipWithError("cannot open the save");
        return;
    }
    const auto keys = static_cast<int>(state.range(0));
    int value = 0;
    for (auto _ : state) {
        ++value;
        for (int k = 0; k < keys; ++k) {
            store->SetInt("tutorial-" + std::to_string(k), value);
        }
        if (!store->Save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveBatch)->Arg(4)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetInt(benchmark::State& state) {
    engine::Store store;
    for (const char* key : {"level", "money", "sound", "vibration", "tutorial-sample"}) {
        store.SetInt(key, 1);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetInt("vibration", 1) + store.GetInt("absent", 0));
    }
}
BENCHMARK(BM_GetInt);

// Start-up: open, check integrity and schema, read every value.
void BM_OpenSave(benchmark::State& state) {
    BenchDirectory directory("open");
    {
        auto store = OpenStore(directory.path());
        for (const char* key : {"level", "money", "sound", "vibration", "tutorial-sample"}) {
            store->SetInt(key, 1);
        }
        store->Save();
    }
    for (auto _ : state) {
        auto store = OpenStore(directory.path());
        benchmark::DoNotOptimize(store->GetInt("level", 1));
    }
}
BENCHMARK(BM_OpenSave)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

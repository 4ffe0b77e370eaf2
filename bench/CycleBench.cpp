// Whole cycles of the shipped game played headless by the autoplay bot: every frame is timed,
// and each level reports its heaviest frame and its 99th-percentile frame. Frames that load a
// scene (building its templates) are counted apart from the frames of play, as are their
// heap allocations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "CycleOptions.h"
#include "app/Game.h"

namespace {

struct Frames {
    std::vector<double> play; // microseconds
    double heaviestLoad = 0;
    long long playAllocations = 0;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

/// Plays one cycle from `level`; false when the game did not start or the bot gave up.
bool PlayCycle(int level, Frames& frames) {
    app::Options options = bench::CycleOptions(level, "cycle");
    app::Game game(options);
    if (game.Start() != 0) {
        return false;
    }
    frames.play.reserve(10000);
    int scene = game.world().activeSceneIndex();
    while (!game.quitRequested() && game.world().time.frameCount() < 40000) {
        const long long allocationsBefore = bench::Allocations();
        const auto start = std::chrono::steady_clock::now();
        game.Frame(app::Game::kHeadlessFrameSeconds);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        const int now = game.world().activeSceneIndex();
        if (now != scene) {
            frames.heaviestLoad = std::max(frames.heaviestLoad, us);
            scene = now;
        } else {
            frames.play.push_back(us);
            frames.playAllocations += bench::Allocations() - allocationsBefore;
        }
    }
    std::filesystem::remove_all(options.dataDir);
    return game.quitRequested();
}

void BM_AutoplayCycle(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Frames frames;
    for (auto _ : state) {
        frames = {};
        if (!PlayCycle(level, frames)) {
            state.SkipWithError("the cycle did not finish");
            return;
        }
    }
    const double heaviest =
        frames.play.empty() ? 0 : *std::max_element(frames.play.begin(), frames.play.end());
    state.counters["frames"] = static_cast<double>(frames.play.size());
    state.counters["heaviest_us"] = heaviest;
    state.counters["p99_us"] = Percentile(frames.play, 0.99);
    state.counters["median_us"] = Percentile(frames.play, 0.5);
    state.counters["heaviest_load_us"] = frames.heaviestLoad;
    state.counters["allocs_per_frame"] =
        frames.play.empty()
            ? 0
            : static_cast<double>(frames.playAllocations) / static_cast<double>(frames.play.size());
}
BENCHMARK(BM_AutoplayCycle)->DenseRange(1, 10)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

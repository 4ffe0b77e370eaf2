// Frames of the shipped scenes, headless: time per frame and heap allocations per steady-state
// frame, after a warm-up that starts the scene (and, where the scene needs it, its play).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "AllocationCounter.h"
#include "app/Game.h"

namespace {

void BM_SceneFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / "sandart-bench-scene";
    fs::remove_all(data);
    app::Options options;
    options.headless = true;
    options.contentDir = std::string(SANDART_SOURCE_DIR) + "/content";
    options.dataDir = data.string();
    options.scene = static_cast<int>(state.range(0));
    if (state.range(1) > 0) {
        options.level = static_cast<int>(state.range(1));
    }
    app::Game game(options);
    if (game.Start() != 0) {
        state.SkipWithError("the scene did not start");
        return;
    }
    for (int i = 0; i < 120; ++i) {
        game.Frame(app::Game::kHeadlessFrameSeconds);
    }
    const long long before = bench::Allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        game.Frame(app::Game::kHeadlessFrameSeconds);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
    fs::remove_all(data);
}
// {scene, level}: scene 0 with each of the ten sand-art levels, then the room and the runner.
BENCHMARK(BM_SceneFrame)
    ->ArgsProduct({{0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}})
    ->Args({1, 0})
    ->Args({2, 0})
    ->ArgNames({"scene", "level"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

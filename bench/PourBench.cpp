// Pouring in a glass level of the shipped scene 0: heap allocations per frame while a colour is
// held, counted apart for the frames that make a piece (instantiating it costs what it costs)
// and the frames between pieces, which should cost nothing.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "AllocationCounter.h"
#include "app/Game.h"
#include "game/level/PlayerManager.h"
#include "game/shell/LevelManager.h"

namespace {

void BM_PourFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / "sandart-bench-pour";
    fs::remove_all(data);
    app::Options options;
    options.headless = true;
    options.contentDir = std::string(SANDART_SOURCE_DIR) + "/content";
    options.dataDir = data.string();
    options.scene = 0;
    options.level = 1; // a glass level
    app::Game game(options);
    if (game.Start() != 0) {
        state.SkipWithError("the scene did not start");
        return;
    }
    for (int i = 0; i < 60; ++i) {
        game.Frame(app::Game::kHeadlessFrameSeconds);
    }
    BriskTemplate::LevelManager* level = BriskTemplate::LevelManager::instance.GetLive();
    PlayerManager* pm = PlayerManager::instance.GetLive();
    if (!level || !pm) {
        state.SkipWithError("no level");
        return;
    }
    // An endless quota, so the hold never ends; a few pieces first, so the pool and the
    // buffers have grown to their steady size.
    pm->requiredPourAmounts.assign(2, 1 << 30);
    level->StartGame();
    level->ChooseColor(0);
    for (int i = 0; i < 240; ++i) {
        game.Frame(app::Game::kHeadlessFrameSeconds);
    }
    long long betweenAllocs = 0, pieceAllocs = 0;
    int64_t betweenFrames = 0, pieceFrames = 0;
    for (auto _ : state) {
        const int poured = pm->pouredAmount;
        const long long before = bench::Allocations();
        game.Frame(app::Game::kHeadlessFrameSeconds);
        const long long spent = bench::Allocations() - before;
        if (pm->pouredAmount != poured) {
            pieceAllocs += spent;
            ++pieceFrames;
        } else {
            betweenAllocs += spent;
            ++betweenFrames;
        }
        if (pm->sandContainer->childCount() > 60) {
            // Keep the vessel's load steady: a long run would otherwise pile up pieces.
            state.PauseTiming();
            for (int i = 0; i < pm->sandContainer->childCount(); ++i) {
                engine::Destroy(pm->sandContainer->child(i));
            }
            game.Frame(app::Game::kHeadlessFrameSeconds);
            state.ResumeTiming();
        }
    }
    state.counters["allocs_between_pieces"] =
        betweenFrames ? static_cast<double>(betweenAllocs) / static_cast<double>(betweenFrames) : 0;
    state.counters["allocs_per_piece"] =
        pieceFrames ? static_cast<double>(pieceAllocs) / static_cast<double>(pieceFrames) : 0;
    fs::remove_all(data);
}
BENCHMARK(BM_PourFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// Scene loads on the shipped content: the autoplay bot plays one cycle from each of the ten
// levels, headless, and every scene load is timed apart: the frame that loads the scene (the
// old one goes, the new one is built) and the scene's first frame (where its managers make the
// level or the course from its template). Each load is a benchmark of its own, named by the
// level and the scene, with both frames' wall time and heap allocations; the cycles are played
// several times (SANDART_LOAD_REPEATS, 3 by default) and each figure is the least seen, as
// other work on the machine only ever adds to it. SANDART_LOAD_LEVEL=N plays the cycle from
// level N alone (a shorter run under callgrind).
//
// Run under callgrind, each of those frames is dumped on its own, labelled, so the instructions
// of one load can be read apart from the play around it:
//
//     valgrind --tool=callgrind build/release/bench/scene_load_bench --benchmark_filter=none
//     callgrind_annotate --inclusive=yes callgrind.out.<pid>.<n>
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "CycleOptions.h"
#include "app/Game.h"

namespace {

struct Frame {
    double us = 1e30;
    long long allocations = 0;
};

struct Load {
    Frame loading; // the frame whose end loads the scene
    Frame first;   // the new scene's first frame
};

// Keyed "level N / scene", in the order first seen.
std::vector<std::string> gOrder;
std::map<std::string, Load> gLoads;

Load& Of(const std::string& key) {
    if (gLoads.find(key) == gLoads.end()) {
        gOrder.push_back(key);
    }
    return gLoads[key];
}

void Keep(Frame& kept, const Frame& seen) {
    kept.us = std::min(kept.us, seen.us);
    kept.allocations = seen.allocations; // the same each time: the run is deterministic
}

/// Ends a callgrind part labelled `label` (nothing outside callgrind). The label is a named
/// string: the request copies its argument inside a block of its own, where a temporary
/// would already be gone.
void Dump(const std::string& label) {
    const char* text = label.c_str();
    CALLGRIND_DUMP_STATS_AT(text);
    (void)text;
}

/// Plays one cycle from `level`; false when the game did not start or did not finish.
bool PlayCycle(int level) {
    app::Options options = bench::CycleOptions(level, "load");
    bool finished = false;
    {
        app::Game game(options);
        if (game.Start() != 0) {
            return false;
        }
        size_t loads = game.summary().scenes.size();
        // The load whose first frame is next, if any: at first, the one Start made (not a
        // frame of its own, so only its first frame counts).
        std::string firstOf = "level:" + std::to_string(level) + "/load:0/" +
                              (loads > 0 ? game.summary().scenes.back() : std::string("?"));
        Of(firstOf).loading.us = 0;
        int index = 0; // loads seen in this cycle, to tell a scene's second visit apart
        while (!game.quitRequested() && game.world().time.frameCount() < 40000) {
            CALLGRIND_ZERO_STATS;
            const long long allocations = bench::Allocations();
            const auto start = std::chrono::steady_clock::now();
            game.Frame(app::Game::kHeadlessFrameSeconds);
            const Frame frame{
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count(),
                bench::Allocations() - allocations};
            const size_t now = game.summary().scenes.size();
            if (!firstOf.empty()) {
                Keep(Of(firstOf).first, frame);
                Dump(firstOf + ": first frame");
                firstOf.clear();
            }
            if (now != loads) {
                loads = now;
                ++index;
                const std::string key = "level:" + std::to_string(level) +
                                        "/load:" + std::to_string(index) + "/" +
                                        game.summary().scenes.back();
                Keep(Of(key).loading, frame);
                Dump(key + ": loading frame");
                firstOf = key;
            }
        }
        finished = game.quitRequested();
    }
    std::filesystem::remove_all(options.dataDir);
    return finished;
}

void BM_SceneLoad(benchmark::State& state, const std::string& key) {
    for (auto _ : state) {
    }
    const Load& load = gLoads[key];
    state.counters["loading_us"] = load.loading.us;
    state.counters["first_frame_us"] = load.first.us;
    state.counters["loading_allocs"] = static_cast<double>(load.loading.allocations);
    state.counters["first_frame_allocs"] = static_cast<double>(load.first.allocations);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* repeats = std::getenv("SANDART_LOAD_REPEATS");
    const int rounds = repeats ? std::max(1, std::atoi(repeats)) : 3;
    const char* only = std::getenv("SANDART_LOAD_LEVEL");
    const int firstLevel = only ? std::clamp(std::atoi(only), 1, 10) : 1;
    const int lastLevel = only ? firstLevel : 10;
    for (int round = 0; round < rounds; ++round) {
        for (int level = firstLevel; level <= lastLevel; ++level) {
            if (!PlayCycle(level)) {
                std::fprintf(stderr, "scene_load_bench: the cycle from level %d did not finish\n",
                             level);
                return 1;
            }
        }
    }
    for (const std::string& key : gOrder) {
        benchmark::RegisterBenchmark(("BM_SceneLoad/" + key).c_str(), BM_SceneLoad, key)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

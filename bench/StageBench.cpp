// Every stage of play, on the shipped content: the autoplay bot plays one whole cycle from each
// of the ten levels, headless, and each frame of play is timed and counted (heap allocations,
// glyphs rasterised) under the stage it belongs to. Each stage reports its median, 99th
// percentile and heaviest frame, so its heaviest moment is in the figures whatever level has
// it. Frames that load a scene are a stage of their own.
//
// With SANDART_STAGE_FRAMES=FILE the frame times of every stage are written to FILE as JSON,
// for tools/bench/stage_chart.py.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "app/Game.h"
#include "engine/ui/Font.h"
#include "game/level/PlayerManager.h"

namespace {

struct Stage {
    std::vector<double> us; // frame times
    std::vector<long long> allocations;
    long long glyphs = 0; // rasterised during its frames
};

const char* const kStages[] = {"glass pour and press",
                               "one-big-sand layers",
                               "shatter press",
                               "laser and placing",
                               "cutting",
                               "trophy room",
                               "runner",
                               "scene load"};

const char* StageOf(engine::World& world) {
    switch (world.activeSceneIndex()) {
    case 1:
        return "trophy room";
    case 2:
        return "runner";
    default:
        break;
    }
    const PlayerManager* pm = PlayerManager::instance.GetLive();
    if (!pm) {
        return "glass pour and press";
    }
    if (pm->isCutting) {
        return "cutting";
    }
    if (pm->isOneBigSand) {
        return "one-big-sand layers";
    }
    if (pm->isShattering) {
        return pm->isShattered ? "laser and placing" : "shatter press";
    }
    return "glass pour and press";
}

uint64_t Rasterised() {
    const engine::Font* f = engine::Font::Default();
    return f ? f->rasterisedCount() : 0;
}

/// Plays a cycle from every level once, the first time it is asked for.
std::map<std::string, Stage>& Played(bool& ok) {
    static std::map<std::string, Stage> stages;
    static bool played = false;
    static bool good = true;
    if (!played) {
        played = true;
        namespace fs = std::filesystem;
        for (int level = 1; level <= 10 && good; ++level) {
            const fs::path data =
                fs::temp_directory_path() / ("sandart-bench-stage-" + std::to_string(level));
            fs::remove_all(data);
            app::Options options;
            options.headless = true;
            options.autoplay = true;
            options.cycles = 1;
            options.level = level;
            options.contentDir = std::string(SANDART_SOURCE_DIR) + "/content";
            options.dataDir = data.string();
            app::Game game(options);
            if (game.Start() != 0) {
                good = false;
                break;
            }
            int scene = game.world().activeSceneIndex();
            while (!game.quitRequested() && game.world().time.frameCount() < 40000) {
                const char* stage = StageOf(game.world());
                const uint64_t glyphs = Rasterised();
                const long long allocations = bench::Allocations();
                const auto start = std::chrono::steady_clock::now();
                game.Frame(app::Game::kHeadlessFrameSeconds);
                const double us = std::chrono::duration<double, std::micro>(
                                      std::chrono::steady_clock::now() - start)
                                      .count();
                const int now = game.world().activeSceneIndex();
                Stage& s = stages[now != scene ? "scene load" : stage];
                scene = now;
                s.us.push_back(us);
                s.allocations.push_back(bench::Allocations() - allocations);
                s.glyphs += static_cast<long long>(Rasterised() - glyphs);
            }
            good = good && game.quitRequested();
            fs::remove_all(data);
        }
        if (const char* out = std::getenv("SANDART_STAGE_FRAMES"); out && good) {
            if (std::FILE* f = std::fopen(out, "w")) {
                std::fprintf(f, "{\n");
                bool first = true;
                for (const auto& [name, s] : stages) {
                    std::fprintf(f, "%s  \"%s\": [", first ? "" : ",\n", name.c_str());
                    for (size_t i = 0; i < s.us.size(); ++i) {
                        std::fprintf(f, "%s%.2f", i ? "," : "", s.us[i]);
                    }
                    std::fprintf(f, "]");
                    first = false;
                }
                std::fprintf(f, "\n}\n");
                std::fclose(f);
            }
        }
    }
    ok = good;
    return stages;
}

template <class T> double Percentile(std::vector<T> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const auto k = static_cast<size_t>(p * static_cast<double>(v.size()) + 0.999999);
    return static_cast<double>(v[std::clamp<size_t>(k, 1, v.size()) - 1]);
}

void BM_Stage(benchmark::State& state, const char* name) {
    bool ok = true;
    std::map<std::string, Stage>& stages = Played(ok);
    for (auto _ : state) {
    }
    if (!ok) {
        state.SkipWithError("a cycle did not finish");
        return;
    }
    const Stage& s = stages[name];
    state.counters["frames"] = static_cast<double>(s.us.size());
    state.counters["p50_us"] = Percentile(s.us, 0.5);
    state.counters["p99_us"] = Percentile(s.us, 0.99);
    state.counters["max_us"] = Percentile(s.us, 1.0);
    state.counters["p50_allocs"] = Percentile(s.allocations, 0.5);
    state.counters["p99_allocs"] = Percentile(s.allocations, 0.99);
    state.counters["max_allocs"] = Percentile(s.allocations, 1.0);
    state.counters["glyphs_rasterised"] = static_cast<double>(s.glyphs);
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const char* name : kStages) {
        benchmark::RegisterBenchmark((std::string("BM_Stage/") + name).c_str(), BM_Stage, name)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();

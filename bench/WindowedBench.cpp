// Whole windowed frames of every stage, as a player's window draws them: 720 x 1280 on
// whatever GL the machine has (Mesa llvmpipe under Xvfb here), the autoplay bot playing at a
// fixed 1/60 s per frame so that every run times the same frames, each frame presented and
// waited on to the end. Each case plays a stage to its busiest stretch, then alternates one
// frame of the stage with one trivial frame (a clear and a full-screen triangle, through a
// renderer of its own) so that both see the same load on this shared machine, and reports the
// median and the 99th percentile of each in ms and the ratio of the medians. The still-draws
// picture (StaticLayer.h) on and off shows what it spares; contact shadows on and off on level
// 1 show what they cost. The heap allocations of the frames timed (the game's frame with the
// renderer's work, up to the present) are counted too. SANDART_WINDOWED_FRAMES=FILE appends a
// line per timed frame: stage, frame number, ms, allocations, draw calls, triangles drawn and
// triangles kept in the picture.
//
//     xvfb-run -a -s '-screen 0 720x1280x24' build/release/bench/windowed_bench
//
// Where no window can be opened every case is skipped with the reason. SANDART_BENCH_CONTENT=DIR
// times another content folder (an older look, say) on the same frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "app/Game.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UiSystem.h"
#include "platform/window/Window.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kWarmFrames = 60; // drawn before timing: uploads and programs settle

std::string ContentDir() {
    const char* given = std::getenv("SANDART_BENCH_CONTENT");
    return given && *given ? given : std::string(SANDART_SOURCE_DIR) + "/content";
}

struct Percentiles {
    double p50 = 0, p99 = 0, max = 0;
};

Percentiles Of(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto rank = [&](double p) {
        const auto k = static_cast<size_t>(p * static_cast<double>(ms.size()) + 0.999999);
        return ms[std::clamp<size_t>(k, 1, ms.size()) - 1];
    };
    return {rank(0.5), rank(0.99), ms.back()};
}

/// Stage: 1, 3, 4, 5 the level of that number, 101 the trophy room, 102 the runner; first
/// frame timed; still-draws picture on (1) or off (0); contact shadows on (1) or off (0).
void BM_WindowedStage(benchmark::State& state) {
    namespace fs = std::filesystem;
    platform::WindowOptions windowOptions;
    windowOptions.width = kWidth;
    windowOptions.height = kHeight;
    windowOptions.vsync = false;
    windowOptions.hidden = true;
    auto window = platform::Window::Open(windowOptions);
    if (!window) {
        state.SkipWithError(("no display: " + window.error()).c_str());
        return;
    }
    engine::GlRendererOptions glOptions;
    glOptions.shaderDir = ContentDir() + "/shaders";
    glOptions.staticLayer = state.range(2) != 0;
    glOptions.contactShadows = state.range(3) != 0;
    auto renderer = engine::GlRenderer::Create(glOptions);
    // The trivial frame's renderer: its frames never disturb the game's picture.
    auto trivial = engine::GlRenderer::Create({ContentDir() + "/shaders", false, false});
    if (!renderer || !trivial) {
        state.SkipWithError(renderer ? trivial.error().c_str() : renderer.error().c_str());
        return;
    }
    const fs::path data = fs::temp_directory_path() / "sandart-bench-windowed";
    fs::remove_all(data);
    app::Options options;
    options.contentDir = ContentDir();
    options.dataDir = data.string();
    options.fixedStep = true;
    options.autoplay = true;
    const int64_t stage = state.range(0);
    if (stage > 100) {
        options.scene = static_cast<int>(stage - 100);
    } else {
        options.level = static_cast<int>(stage);
    }
    app::Game game(options);
    if (game.Start() != 0) {
        state.SkipWithError("the stage did not start");
        return;
    }
    engine::GlRenderer* gl = renderer->get();
    auto* render = game.world().GetSystem<engine::RenderSystem>();
    render->SetUi(&game.world().GetSystem<engine::UiSystem>()->drawList());
    const auto first = static_cast<int64_t>(state.range(1));
    // Played without drawing up to shortly before the stretch timed.
    render->SetBackend(nullptr);
    while (static_cast<int64_t>(game.world().time.frameCount()) < first - kWarmFrames) {
        game.Frame(app::Game::kHeadlessFrameSeconds);
    }
    render->SetBackend(gl);
    while (static_cast<int64_t>(game.world().time.frameCount()) < first) {
        game.Frame(app::Game::kHeadlessFrameSeconds);
        (*window)->Present();
    }
    gl->Finish();

    engine::Material sky;
    sky.shader = "skybox-solid";
    engine::RenderFrame plain;
    plain.width = kWidth;
    plain.height = kHeight;
    plain.camera.valid = true;
    plain.skybox = &sky;

    std::vector<double> stageMs, trivialMs;
    stageMs.reserve(static_cast<size_t>(state.max_iterations));
    trivialMs.reserve(static_cast<size_t>(state.max_iterations));
    int64_t kept = 0;
    long long allocations = 0;
    std::FILE* frameLog = nullptr;
    if (const char* path = std::getenv("SANDART_WINDOWED_FRAMES"); path && *path) {
        frameLog = std::fopen(path, "a");
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto start = Clock::now();
        const long long allocatedBefore = bench::Allocations();
        game.Frame(app::Game::kHeadlessFrameSeconds);
        const long long allocated = bench::Allocations() - allocatedBefore;
        allocations += allocated;
        (*window)->Present();
        gl->Finish();
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        stageMs.push_back(took.count());
        state.SetIterationTime(took.count() / 1000);
        kept += gl->stats().keptTriangles > 0 ? 1 : 0;
        if (frameLog) {
            const engine::RenderStats st = gl->stats();
            std::fprintf(frameLog, "%lld %llu %.3f %lld %d %d %d\n", static_cast<long long>(stage),
                         static_cast<unsigned long long>(game.world().time.frameCount()),
                         took.count(), allocated, st.drawCalls, st.triangles, st.keptTriangles);
        }

        state.PauseTiming();
        start = Clock::now();
        (*trivial)->Draw(plain);
        (*window)->Present();
        (*trivial)->Finish();
        trivialMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        state.ResumeTiming();
    }
    if (frameLog) {
        std::fclose(frameLog);
    }
    const Percentiles s = Of(stageMs);
    const Percentiles t = Of(trivialMs);
    state.counters["p50_ms"] = s.p50;
    state.counters["p99_ms"] = s.p99;
    state.counters["max_ms"] = s.max;
    state.counters["trivial_p50_ms"] = t.p50;
    state.counters["trivial_p99_ms"] = t.p99;
    state.counters["ratio_p50"] = s.p50 / t.p50;
    state.counters["from_picture"] =
        static_cast<double>(kept) / static_cast<double>(stageMs.size());
    state.counters["draw_calls"] = gl->stats().drawCalls;
    state.counters["triangles"] = gl->stats().triangles;
    // The game's frame with the renderer's gathering and GL calls, not the present.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(stageMs.size());
    state.SetLabel((*window)->glDescription());
    fs::remove_all(data);
}

// Level 1: the pieces heaped in the glass and the first presses; level 3: the layers dropping
// into the tray and the first cuts; level 4: the fractured block under the laser; level 5: a
// glass level's pour; the trophy room from the reward's arrival to its place on the shelf; the
// runner's course with the stack growing.
BENCHMARK(BM_WindowedStage)
    ->ArgNames({"stage", "from", "picture", "shadows"})
    ->Args({1, 700, 1, 1})
    ->Args({1, 700, 0, 1})
    ->Args({1, 700, 1, 0})
    ->Args({3, 300, 1, 1})
    ->Args({3, 300, 0, 1})
    ->Args({4, 700, 1, 1})
    ->Args({4, 700, 0, 1})
    ->Args({5, 700, 1, 1})
    ->Args({5, 700, 0, 1})
    ->Args({101, 70, 1, 1})
    ->Args({101, 70, 0, 1})
    ->Args({102, 300, 1, 1})
    ->Args({102, 300, 0, 1})
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Whole windowed frames of shipped levels, as a player's window draws them: 720 x 1280 on
// whatever GL the machine has (Mesa llvmpipe under Xvfb here), the autoplay bot playing at a
// fixed 1/60 s per frame so that every run times the same frames, each frame waited on to the
// end. Each case times a stretch of a level's busiest stage (pouring and pressing, the laser
// breaking the block) and reports the mean, the median and the 99th percentile in ms, with the
// contact shadows drawn or not, so that what they cost stands beside the rest.
//
//     xvfb-run -a -s '-screen 0 720x1280x24' build/release/bench/windowed_bench
//
// SANDART_BENCH_CONTENT=DIR times another content folder (an older look, say) on the same
// frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UiSystem.h"
#include "platform/window/Window.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

std::string ContentDir() {
    const char* given = std::getenv("SANDART_BENCH_CONTENT");
    return given && *given ? given : std::string(SANDART_SOURCE_DIR) + "/content";
}

/// Level, first frame timed, contact shadows on (1) or off (0).
void BM_WindowedLevelFrames(benchmark::State& state) {
    namespace fs = std::filesystem;
    platform::WindowOptions windowOptions;
    windowOptions.width = kWidth;
    windowOptions.height = kHeight;
    windowOptions.vsync = false;
    windowOptions.hidden = true;
    auto window = platform::Window::Open(windowOptions);
    if (!window) {
        state.SkipWithError(window.error().c_str());
        return;
    }
    engine::GlRendererOptions glOptions;
    glOptions.shaderDir = ContentDir() + "/shaders";
    glOptions.contactShadows = state.range(2) != 0;
    auto renderer = engine::GlRenderer::Create(glOptions);
    if (!renderer) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    const fs::path data = fs::temp_directory_path() / "sandart-bench-windowed";
    fs::remove_all(data);
    app::Options options;
    options.contentDir = ContentDir();
    options.dataDir = data.string();
    options.fixedStep = true;
    options.autoplay = true;
    options.level = static_cast<int>(state.range(0));
    app::Game game(options);
    if (game.Start() != 0) {
        state.SkipWithError("the level did not start");
        return;
    }
    engine::GlRenderer* gl = renderer->get();
    auto* render = game.world().GetSystem<engine::RenderSystem>();
    render->SetBackend(gl);
    render->SetUi(&game.world().GetSystem<engine::UiSystem>()->drawList());
    const auto first = static_cast<int64_t>(state.range(1));
    while (static_cast<int64_t>(game.world().time.frameCount()) < first) {
        game.Frame(app::Game::kHeadlessFrameSeconds);
    }
    gl->Finish();

    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        game.Frame(app::Game::kHeadlessFrameSeconds);
        gl->Finish();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        ms.push_back(took.count());
        state.SetIterationTime(took.count() / 1000);
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double share) {
        return ms[std::min(ms.size() - 1,
                           static_cast<size_t>(share * static_cast<double>(ms.size())))];
    };
    double sum = 0;
    for (double m : ms) {
        sum += m;
    }
    state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["draw_calls"] = gl->stats().drawCalls;
    state.SetLabel((*window)->glDescription());
    fs::remove_all(data);
}

// Level 1: the pieces heaped in the glass and the first presses; level 4: the fractured block
// under the laser, shards flying; level 3: the layers dropping into the tray.
BENCHMARK(BM_WindowedLevelFrames)
    ->ArgNames({"level", "from", "shadows"})
    ->Args({1, 700, 1})
    ->Args({1, 700, 0})
    ->Args({4, 700, 1})
    ->Args({4, 700, 0})
    ->Args({3, 300, 1})
    ->Args({3, 300, 0})
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The renderer: a whole frame of the benchmark scene (200 lit objects, a painted texture with a
// new dab each frame, a full game-screen UI, 21 contact shadows) at 720 x 1280 on whatever GL
// the machine has (Mesa llvmpipe under Xvfb here), waited on to the end, with the shadows drawn
// or not; and the gathering of a frame alone, with its heap allocations. Run it under
// xvfb-run -a -s '-screen 0 720x1280x24' on a headless box.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "AllocationCounter.h"
#include "BenchScene.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/Primitives.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "platform/window/Window.h"

namespace {

using namespace engine;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

struct Gl {
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::string error;
};

Gl OpenGl(bool contactShadows = true) {
    Gl gl;
    platform::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    options.hidden = true;
    auto window = platform::Window::Open(options);
    if (!window) {
        gl.error = window.error();
        return gl;
    }
    gl.window = std::move(*window);
    GlRendererOptions glOptions;
    glOptions.shaderDir = std::string(SANDART_SOURCE_DIR) + "/content/shaders";
    glOptions.contactShadows = contactShadows;
    auto renderer = GlRenderer::Create(glOptions);
    if (!renderer) {
        gl.error = renderer.error();
        return gl;
    }
    gl.renderer = std::move(*renderer);
    return gl;
}

void BM_RenderFrame(benchmark::State& state) {
    Gl gl = OpenGl(state.range(0) != 0);
    if (!gl.renderer) {
        state.SkipWithError(gl.error.c_str());
        return;
    }
    engine::testing::RenderBenchScene scene(kWidth, kHeight);
    RenderSystem system(gl.renderer.get());
    system.SetUi(&scene.ui());
    for (int i = 0; i < 30; ++i) { // warm up: uploads, glyphs, shader caches
        scene.Tick();
        system.Render();
        gl.renderer->Finish();
    }
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Tick(); // the game's and the UI's part of the frame, not the renderer's
        const long long before = bench::Allocations();
        state.ResumeTiming();
        system.Render();
        gl.renderer->Finish();
        allocations += bench::Allocations() - before;
    }
    const RenderStats stats = gl.renderer->stats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["uploads"] = stats.textureUploads;
    state.counters["allocs/frame"] = static_cast<double>(allocations) /
                                     static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.SetLabel(gl.window->glDescription());
}
BENCHMARK(BM_RenderFrame)
    ->ArgName("shadows")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// The contact shadows alone: 20 small boxes on a floor, with their shadows drawn or not, so that
// the difference is what the shadows cost (gathering, the quads, their pixels).
void BM_ContactShadows(benchmark::State& state) {
    Gl gl = OpenGl(state.range(0) != 0);
    if (!gl.renderer) {
        state.SkipWithError(gl.error.c_str());
        return;
    }
    World world;
    SceneObject& cam = world.CreateObject("Camera");
    cam.transform().SetPosition({0, 4, -20.64f});
    cam.transform().SetEulerAngles({5, 0, 0});
    cam.Add<Camera>().fieldOfView = 45;
    Material floor, piece;
    floor.shader = "lit";
    piece.shader = "sand";
    SceneObject& ground = world.CreateObject("Floor");
    ground.transform().SetPosition({0, -1.05f, 4});
    ground.Add<MeshFilter>().SetMesh(MakeBox({Vec3(30, 0.1f, 20)}));
    ground.Add<MeshRenderer>().SetSharedMaterial(&floor);
    const Mesh box = MakeBox({Vec3(1)});
    for (int i = 0; i < 20; ++i) {
        SceneObject& o = world.CreateObject("Piece");
        o.transform().SetPosition(
            {static_cast<float>(i % 5) * 2.2f - 4.4f, -0.5f, static_cast<float>(i / 5) * 2.5f});
        o.Add<MeshFilter>().SetMesh(box);
        o.Add<MeshRenderer>().SetSharedMaterial(&piece);
        o.Add<BlobShadow>();
    }
    RenderSystem system(gl.renderer.get());
    for (int i = 0; i < 30; ++i) {
        system.Render();
        gl.renderer->Finish();
    }
    for (auto _ : state) {
        system.Render();
        gl.renderer->Finish();
    }
    state.counters["draw_calls"] = gl.renderer->stats().drawCalls;
}
BENCHMARK(BM_ContactShadows)
    ->ArgName("shadows")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

void BM_GatherFrame(benchmark::State& state) {
    engine::testing::RenderBenchScene scene(kWidth, kHeight);
    RenderSystem system; // no backend: what the scene side of a frame costs
    system.SetUi(&scene.ui());
    scene.Tick();
    system.BuildFrame();
    const long long before = bench::Allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(system.BuildFrame().opaque.size());
    }
    state.counters["items"] = static_cast<double>(system.lastFrame().opaque.size());
    state.counters["allocs/frame"] = static_cast<double>(bench::Allocations() - before) /
                                     static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_GatherFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

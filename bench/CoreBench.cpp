// The engine's frame loop with many updating components, and the start-up of the headless host.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "app/Game.h"
#include "engine/core/Engine.h"

namespace {

using namespace engine;

// Every update adds to a running angle and rebuilds the rotation from it, so each object writes
// its transform on every call. With a deltaTime of 1/60 the angle grows by 1.5 a call.
struct Spinner : Component {
    float angle = 0;
    void Update() override {
        angle += 90.0f * world().time.deltaTime();
        transform().SetLocalRotation(AngleAxis(angle, kUp));
    }
};

// The body is a bare increment, so what it adds to a frame is almost entirely the cost of reaching
// PhysicsUpdate.
struct Ticker : Component {
    int steps = 0;
    void PhysicsUpdate() override { ++steps; }
};

void BM_FrameWith2000UpdatingObjects(benchmark::State& state) {
    World world;
    for (int i = 0; i < 2000; ++i) {
        SceneObject& o = world.CreateObject("Spinner");
        // Lays the objects out in rows of 50. The integer division must happen before the cast: i
        // = 1234 gives x = 34 and z = 24.
        o.transform().SetPosition({static_cast<float>(i % 50), 0, static_cast<float>(i / 50)});
        o.Add<Spinner>();
        o.Add<Ticker>();
    }
    for (int i = 0; i < 10; ++i) {
        world.Frame(1.0f / 60); // warm up: starts, first steps
    }
    // Read after the warm-up, so creating the objects and their first frames stays out of the
    // per-frame figure.
    const long long before = bench::Allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        world.Frame(1.0f / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWith2000UpdatingObjects)->Unit(benchmark::kMicrosecond);

void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "sandart-bench-start";
    fs::create_directories(root / "content" / "scenes");
    // The temporary stream closes at the end of this statement, so the scene is fully on disk
    // before a game reads it.
    std::ofstream(root / "content" / "scenes" / "0.json")
        << R"({"kind": "scene", "name": "Empty", "objects": []})";
    for (auto _ : state) {
        app::Options options;
        options.headless = true;
        options.contentDir = (root / "content").string();
        options.dataDir = (root / "data").string();
        // A local of the loop body, so its destruction is timed along with the start and the first
        // frame.
        app::Game game(options);
        if (game.Start() != 0) {
            state.SkipWithError("the host did not start");
            // Leaves the loop instead of returning, so the temporary folder is still removed
            // below.
            break;
        }
        game.Frame(app::Game::kHeadlessFrameSeconds);
        benchmark::DoNotOptimize(game.world().time.frameCount());
    }
    fs::remove_all(root);
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->Unit(benchmark::kMillisecond);

// The same start with the shipped content, each run with a save that does not exist yet, as the
// first start after installing.
void BM_HeadlessStartShippedContent(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "sandart-bench-start-shipped";
    fs::remove_all(root);
    int64_t run = 0;
    for (auto _ : state) {
        app::Options options;
        options.headless = true;
        options.contentDir = SANDART_SOURCE_DIR "/content";
        // Yields folders 0, 1, 2 and so on. The count restarts at 0 whenever the benchmark
        // function is called again, which is why the root is cleared first.
        options.dataDir = (root / std::to_string(run++)).string();
        // Held by pointer so that it can be destroyed while the timer is paused.
        auto game = std::make_unique<app::Game>(options);
        if (game->Start() != 0) {
            state.SkipWithError("the host did not start");
            break;
        }
        game->Frame(app::Game::kHeadlessFrameSeconds);
        benchmark::DoNotOptimize(game->world().time.frameCount());
        // Shutting down is not part of the start.
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    fs::remove_all(root);
}
BENCHMARK(BM_HeadlessStartShippedContent)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

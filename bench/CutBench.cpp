// The cutting stage's heaviest steady moment: a frame while the knife keeps sinking into an
// open cut (the slice bends, its pivot turns, the knife sound swells), with heap allocations
// per frame, and the cost of one cut of the block (slice, pivot, bind).
#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "app/Registration.h"
#include "engine/content/Json.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry_components/Sliceable.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/tween/Tween.h"
#include "game/level/PlayerManager.h"
#include "game/shell/LevelManager.h"
#include "game/slicing/CutManager.h"

namespace {

/// A block on its own, the level controller and cut manager wired by hand.
struct CutScene {
    // Declared before the store, whose backend is built on a reference to it: members are
    // constructed in this order and destroyed in reverse.
    engine::MemorySaves saves;
    engine::Store store{std::make_unique<engine::MemoryStoreBackend>(saves)};
    engine::AssetLibrary library{std::string(SANDART_SOURCE_DIR) + "/content"};
    // A pointer, so the constructor can create the world after the store and library have been
    // made current, and the destructor can end it before they are withdrawn.
    std::unique_ptr<engine::World> world;
    // The block's renderer is given this material's address, so it has to outlive the world.
    engine::Material material;
    PlayerManager* pm = nullptr;
    CutManager* cm = nullptr;
    engine::SceneObject* block = nullptr;
    engine::SceneObject* cutPoint = nullptr;

    CutScene() {
        engine::SetQuietLog(true);
        engine::Store::SetCurrent(&store);
        engine::AssetLibrary::SetCurrent(&library);
        world = std::make_unique<engine::World>(1);
        app::Options options;
        options.headless = true;
        app::RegisterEverything(library, *world, options);
        auto pivot = std::make_unique<engine::Template>();
        pivot->path = CutManager::kSliceBendDeformerPath;
        pivot->root =
            engine::ParseJson(R"({ "name": "Pivot", "components": [{ "type": "BendDeformer",
            "angle": -90, "axis": "y", "bottomLimit": 3, "topLimit": 10 }] })",
                              "pivot.json")
                .value();
        // Registers the hand-made pivot under the cut manager's own path constant, so a lookup by
        // that path in this library finds this template.
        library.Add(CutManager::kSliceBendDeformerPath, std::move(pivot));

        auto& levelManager = world->CreateObject("LevelManager").Add<BriskTemplate::LevelManager>();
        levelManager.SetEnabled(false);
        levelManager.cutSpeedFactor = 25;
        pm = &world->CreateObject("Level").Add<PlayerManager>();
        pm->SetEnabled(false);
        engine::SceneObject& rayPoint = world->CreateObject("RayPoint");
        rayPoint.transform().SetPosition({0.5f, -10, 0});
        pm->sliceRayPoint = &rayPoint;
        // The block is 6 wide and 4 high and is placed at x = -2. With its mesh centred on its
        // origin it spans x from -5 to 1 and y from -2 to 2, so the ray point at x = 0.5 lies
        // under it, half a unit in from the right side.
        block = &world->CreateObject("Block");
        // A block as finely divided as a painted one, so the bend has vertices to move.
        block->Add<engine::MeshFilter>().SetMesh(engine::MakeBox({{6, 4, 2}, {24, 16, 8}, true}));
        block->Add<engine::MeshRenderer>().SetSharedMaterial(&material);
        block->Add<engine::Sliceable>();
        block->Add<engine::BoxCollider>().size = {6, 4, 2};
        block->transform().SetPosition({-2, 0, 0});
        cutPoint = &world->CreateObject("CutPoint");
        cm = &world->CreateObject("CutManager").Add<CutManager>();
        cm->_katanaCutPoint = cutPoint;
        // Runs one frame with everything in place, so a benchmark's first cut does not fall in the
        // world's very first frame.
        world->Frame(0.02f);
    }
    // The order matters: tweens are killed while the objects they may act on still exist, and the
    // world goes while the store and library are still current. Only then are the two global
    // pointers cleared, before the members they point to are destroyed.
    ~CutScene() {
        engine::KillAllTweens();
        world.reset();
        engine::AssetLibrary::SetCurrent(nullptr);
        engine::Store::SetCurrent(nullptr);
    }
};

void BM_CutBendFrame(benchmark::State& state) {
    CutScene scene;
    // Puts the knife at the height of the block's top face, y = 2, above the ray point's x, before
    // the cut begins.
    scene.cutPoint->transform().SetPosition({0.5f, 2, 0});
    scene.cm->Cut(*scene.block);
    if (!scene.cm->inProgress()) {
        state.SkipWithError("no cut");
        return;
    }
    // Carries the knife's height through both loops. Thirty warm-up steps of 0.01 bring it from 2
    // to about 1.7, and the timed loop goes on from there without a jump.
    float y = 2;
    for (int i = 0; i < 30; ++i) { // past the warm-up of pools and buffers
        y -= 0.01f;
        scene.cutPoint->transform().SetPosition({0.5f, y, 0});
        scene.world->Frame(1.0f / 60);
    }
    long long allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        y -= 0.01f;
        scene.cutPoint->transform().SetPosition({0.5f, y, 0});
        // Read after the knife has moved, so the count covers the world's frame alone, while the
        // measured time also includes setting the position.
        const long long before = bench::Allocations();
        scene.world->Frame(1.0f / 60);
        allocs += bench::Allocations() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_CutBendFrame)->Unit(benchmark::kMicrosecond);

// Each pass cuts a fresh scene, since a cut changes the block. Building and tearing down the scene
// happen with the timer paused, which leaves only the call to Cut and the read of its slice in the
// measurement.
void BM_CutBlock(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<CutScene>();
        state.ResumeTiming();
        scene->cm->Cut(*scene->block);
        benchmark::DoNotOptimize(scene->cm->slice());
        state.PauseTiming();
        // Destroys the scene explicitly while the timer is paused; left to the end of the loop
        // body, its destructor would run after timing resumes.
        scene.reset();
        state.ResumeTiming();
    }
}
// The iteration count is fixed because paused time does not count towards the library's minimum
// running time: a count chosen automatically for so short a measured part could mean building a
// great many scenes.
BENCHMARK(BM_CutBlock)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();

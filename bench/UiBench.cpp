// The UI's cost per frame on a game screen (the HUD of the UI tests): building the draw list
// with changing texts, a press routed through the UI and the 3D picker, a whole frame while a
// finger drags, and the start-up cost of drawing the game's sprites. Heap allocations per frame
// are reported beside the times; a steady frame should make none.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "HudScene.h"
#include "engine/ui/Sprite.h"

namespace {

using namespace engine;
using namespace engine::testing;

void Warm(HudScene& hud) {
    for (int i = 0; i < 120; ++i) {
        hud.Tick();
        hud.scene.Frame();
    }
}

void BM_DrawListOfAGameScreen(benchmark::State& state) {
    HudScene hud;
    Warm(hud);
    const long long before = bench::Allocations();
    for (auto _ : state) {
        hud.Tick();
        hud.scene.ui->FrameLate();
        benchmark::DoNotOptimize(hud.scene.ui->drawList().quads.data());
    }
    state.counters["allocs/frame"] = static_cast<double>(bench::Allocations() - before) /
                                     static_cast<double>(state.iterations());
    state.counters["quads"] = static_cast<double>(hud.scene.ui->drawList().quads.size());
}
BENCHMARK(BM_DrawListOfAGameScreen);

void BM_RaycastOfAPress(benchmark::State& state) {
    HudScene hud;
    Warm(hud);
    float x = 0;
    for (auto _ : state) {
        x = x > 1000 ? 0 : x + 7;
        benchmark::DoNotOptimize(hud.scene.ui->RaycastUi({x, 210}));
    }
}
BENCHMARK(BM_RaycastOfAPress);

// A finger held on the screen and moving every frame, with the 3D picker asked on the press.
void BM_FrameWhileDragging(benchmark::State& state) {
    HudScene hud;
    SceneObject& trophy = hud.scene.world.CreateObject("Trophy");
    hud.scene.ui->SetWorldPicker([&](Vec2) { return &trophy; });
    Warm(hud);
    hud.scene.Queue(PointerAction::Kind::Down, {100, 1200});
    hud.scene.Frame();
    float y = 1200;
    for (int i = 0; i < 60; ++i) { // let every buffer reach its size
        hud.scene.Queue(PointerAction::Kind::Move, {100, y += 1});
        hud.Tick();
        hud.scene.Frame();
    }
    const long long before = bench::Allocations();
    for (auto _ : state) {
        y = y > 1600 ? 1200 : y + 3;
        hud.scene.Queue(PointerAction::Kind::Move, {100, y});
        hud.Tick();
        hud.scene.Frame();
    }
    state.counters["allocs/frame"] = static_cast<double>(bench::Allocations() - before) /
                                     static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWhileDragging);

// One 128 x 128 icon drawn at start-up (the game draws about twenty of them).
void BM_GenerateIcon(benchmark::State& state) {
    SpriteRecipe r;
    r.shape = static_cast<SpriteShape>(state.range(0));
    r.size = {128, 128};
    for (auto _ : state) {
        benchmark::DoNotOptimize(GenerateSprite(r));
    }
}
BENCHMARK(BM_GenerateIcon)
    ->Arg(static_cast<int>(SpriteShape::RoundedRect))
    ->Arg(static_cast<int>(SpriteShape::Gear))
    ->Arg(static_cast<int>(SpriteShape::Coin))
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

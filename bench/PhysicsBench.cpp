// The physics step of a glass level's heaviest moment: 40 small sand boxes in the vessel's 101
// wall boxes under a moving kinematic presser; time and heap allocations per step (through
// operator new, Bullet's arena's included), the blocks Bullet asks its arena for, and a ray
// cast into it.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/physics/BulletArena.h"
#include "engine/physics/PhysicsScenes.h"

namespace {

using namespace engine;
using physics_scenes::PhysicsWorld;

/// The blocks Bullet has asked its arena for: recycled ones cost no heap allocation, and the
/// arena's own trips to the heap go through operator new, counted with ours.
long long BulletBlocks() {
    return static_cast<long long>(BulletMemoryInUse().requests);
}

void ReportAllocations(benchmark::State& state, long long ours, long long bullet, int64_t steps) {
    const double n = static_cast<double>(steps > 0 ? steps : 1);
    state.counters["allocs/step"] = static_cast<double>(ours) / n;
    state.counters["bullet_blocks/step"] = static_cast<double>(bullet) / n;
}

// Settled sand, the presser going up and down through a layer of it.
void BM_VesselStepSettled(benchmark::State& state) {
    PhysicsWorld w;
    physics_scenes::BuildVessel(w, 40);
    w.Steps(200);
    const long long ours = bench::Allocations();
    const long long bullet = BulletBlocks();
    int64_t steps = 0;
    for (auto _ : state) {
        w.world.Frame(Time::fixedDeltaTime); // exactly one physics step
        ++steps;
    }
    ReportAllocations(state, bench::Allocations() - ours, BulletBlocks() - bullet, steps);
}
BENCHMARK(BM_VesselStepSettled)->Unit(benchmark::kMicrosecond);

// Settled sand with the presser held up out of reach: every piece asleep, as the vessel rests
// between presses.
void BM_VesselStepAtRest(benchmark::State& state) {
    PhysicsWorld w;
    physics_scenes::VesselScene v = physics_scenes::BuildVessel(w, 40);
    v.presser->Get<physics_scenes::Presser>()->SetEnabled(false);
    w.Steps(400);
    int sleeping = 0;
    for (RigidBody* b : v.sand) {
        sleeping += b->IsSleeping() ? 1 : 0;
    }
    const long long ours = bench::Allocations();
    const long long bullet = BulletBlocks();
    int64_t steps = 0;
    for (auto _ : state) {
        w.world.Frame(Time::fixedDeltaTime);
        ++steps;
    }
    ReportAllocations(state, bench::Allocations() - ours, BulletBlocks() - bullet, steps);
    state.counters["sleeping"] = sleeping;
}
BENCHMARK(BM_VesselStepAtRest)->Unit(benchmark::kMicrosecond);

// The first second after the pour: the boxes fall, land and tumble (new pairs every step).
void BM_VesselStepFirstSecond(benchmark::State& state) {
    constexpr int kSteps = 50;
    int64_t steps = 0;
    long long ours = 0;
    long long bullet = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<PhysicsWorld>();
        physics_scenes::BuildVessel(*w, 40);
        w->physics.Sync();
        const long long oursBefore = bench::Allocations();
        const long long bulletBefore = BulletBlocks();
        state.ResumeTiming();
        w->Steps(kSteps);
        state.PauseTiming();
        ours += bench::Allocations() - oursBefore;
        bullet += BulletBlocks() - bulletBefore;
        steps += kSteps;
        w.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(steps); // items/s = steps per second
    ReportAllocations(state, ours, bullet, steps);
}
BENCHMARK(BM_VesselStepFirstSecond)->Unit(benchmark::kMillisecond);

// A drag ray from above into the settled vessel (each query first reads the scene).
void BM_RaycastIntoVessel(benchmark::State& state) {
    PhysicsWorld w;
    physics_scenes::BuildVessel(w, 40);
    w.Steps(200);
    const Ray ray{{0.3f, 10, 0.2f}, {0, -1, 0}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Physics::Raycast(ray));
    }
}
BENCHMARK(BM_RaycastIntoVessel)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

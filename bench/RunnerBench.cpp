// The runner scene at its busiest: the shipped last course with a long line of items swerving
// after the leader point (every item's follow step, thirty kinematic triggers in the physics
// step, the spinning course objects), and the cost of the line changing (an item collected,
// an item knocked off).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "AllocationCounter.h"
#include "app/Game.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/runner/FollowFrontStack.h"
#include "game/runner/PlayerControl.h"
#include "game/shell/LevelManager.h"

namespace {

using engine::SceneObject;

/// Course 10 in a headless game, started, with the runner held in place short of the course
/// and `extra` more items in its line, settled.
struct RunnerScene {
    explicit RunnerScene(int extra) {
        const std::filesystem::path data =
            std::filesystem::temp_directory_path() / "sandart-bench-runner";
        options.headless = true;
        options.contentDir = std::string(SANDART_SOURCE_DIR) + "/content";
        options.dataDir = data.string();
        options.level = 10;
        options.scene = 2;
        game = std::make_unique<app::Game>(options);
        ok = game->Start() == 0;
        if (!ok) {
            return;
        }
        Frames(3);
        BriskTemplate::LevelManager::instance->StartGame();
        PlayerControl& runner = *world().FindObject("Runner")->Get<PlayerControl>();
        runner.Speed = 0;
        runner.otherSpeed = 0;
        // Back before the course's first objects, so that the long line meets nothing.
        runner.transform().SetPosition({0, -4.17f, -80});
        stack = world().FindObject("Stack");
        leader = world().FindObject("FirstPos");
        Frames(240); // the item follows its leader back
        for (int i = 0; i < extra; ++i) {
            world().Copy(stack->child(0), stack);
        }
        Frames(600);
    }
    engine::World& world() { return game->world(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Swerve();
            game->Frame(app::Game::kHeadlessFrameSeconds);
        }
    }
    /// The leader point sways across the course, as a swerving finger would move it.
    void Swerve() {
        const double t = game->world().time.frameCount() / 60.0;
        engine::Vec3 p = leader ? leader->transform().localPosition() : engine::Vec3(0);
        p.x = static_cast<float>(3.5 * std::sin(t * 2.0));
        if (leader) {
            leader->transform().SetLocalPosition(p);
        }
    }

    app::Options options;
    std::unique_ptr<app::Game> game;
    SceneObject* stack = nullptr;
    SceneObject* leader = nullptr;
    bool ok = false;
};

void BM_RunnerFrameWithALongLine(benchmark::State& state) {
    RunnerScene scene(static_cast<int>(state.range(0)) - 1);
    if (!scene.ok) {
        state.SkipWithError("the game did not start");
        return;
    }
    const long long before = bench::Allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        scene.Frames(1);
        ++frames;
    }
    state.counters["items"] = scene.stack->childCount();
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_RunnerFrameWithALongLine)->Arg(1)->Arg(30)->Unit(benchmark::kMicrosecond);

/// One item collecting a pickup: the item's copy joins the line with a fresh model.
void BM_RunnerCollect(benchmark::State& state) {
    RunnerScene scene(0);
    if (!scene.ok) {
        state.SkipWithError("the game did not start");
        return;
    }
    engine::Template* pickupTemplate = engine::LoadTemplate("prefabs/runner/pickup-turquoise");
    for (auto _ : state) {
        state.PauseTiming();
        SceneObject* pickup = engine::Instantiate(*pickupTemplate);
        FollowFrontStack& first = *scene.stack->child(0).Get<FollowFrontStack>();
        state.ResumeTiming();
        first.OnTriggerBegin(*pickup->Get<engine::Collider>());
        state.PauseTiming();
        // Keep the line short: the new item and the pickup go at the end of the frame.
        SceneObject& joined = scene.stack->child(scene.stack->childCount() - 1);
        joined.transform().SetParent(nullptr);
        engine::Destroy(joined);
        engine::Destroy(pickup);
        scene.game->Frame(app::Game::kHeadlessFrameSeconds);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RunnerCollect)->Unit(benchmark::kMicrosecond);

/// An obstacle knocking the last item off: the item leaves the line and its copy is thrown.
void BM_RunnerKnockOff(benchmark::State& state) {
    RunnerScene scene(1);
    if (!scene.ok) {
        state.SkipWithError("the game did not start");
        return;
    }
    SceneObject* obstacle = nullptr;
    for (SceneObject* root : scene.world().RootObjects()) {
        if (SceneObject* course =
                root->name == "Level" ? root->Find("Course/Spinner/Obstacle") : nullptr) {
            obstacle = course;
        }
    }
    if (!obstacle) {
        state.SkipWithError("course 10 has no spinner");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Two items again: the first one's copy stands in for the one knocked off.
        scene.world().Copy(scene.stack->child(0), scene.stack);
        FollowFrontStack& first = *scene.stack->child(0).Get<FollowFrontStack>();
        state.ResumeTiming();
        first.OnTriggerBegin(*obstacle->Get<engine::Collider>());
        state.PauseTiming();
        for (SceneObject* root : scene.world().RootObjects()) {
            if (root->Get<FollowFrontStack>() && root->parent() == nullptr && root->IsLive()) {
                engine::Destroy(root); // the thrown copy
            }
        }
        scene.game->Frame(app::Game::kHeadlessFrameSeconds);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RunnerKnockOff)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

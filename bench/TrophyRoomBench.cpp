// The trophy room: opening it (the shelf's 24 places with their plates and trophy copies, the
// trophy on the floor) and a frame while the finger drags the trophy across the room (a ray
// per physics step from each constructed trophy), with heap allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "app/Registration.h"
#include "engine/content/ContentScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/store/Store.h"
#include "game/trophy_room/CameraManager.h"
#include "game/trophy_room/DraggableObject.h"
#include "game/trophy_room/SceneController.h"

namespace {

// Owns a whole headless game for one benchmark: a store and an asset library, each published as
// the process-wide current one, and a world that loads its scenes from that library. Loading can
// fail without throwing, so callers test `ok` before touching the world.
struct Room {
    Room() {
        engine::Screen::Current().width = 1080;
        engine::Screen::Current().height = 1920;
        engine::SetQuietLog(true);
        store =
            std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreBackend>(saves));
        engine::Store::SetCurrent(store.get());
        world = std::make_unique<engine::World>(1);
        library =
            std::make_unique<engine::AssetLibrary>(std::string(SANDART_SOURCE_DIR) + "/content");
        engine::AssetLibrary::SetCurrent(library.get());
        app::Options options;
        options.headless = true;
        app::RegisterEverything(*library, *world, options);
        scenes = std::make_unique<engine::ContentScenes>(*library);
        world->SetSceneSource(scenes.get());
        // Scene 1, the one the benchmarks reload and drag in, is tried only once scene 0 has
        // loaded.
        ok = world->LoadSceneNow(0) && world->LoadSceneNow(1);
    }
    // The world goes first, while the store and library it was set up with are still current and
    // alive. The globals are then cleared so that neither outlives this Room as a dangling
    // pointer.
    ~Room() {
        world.reset();
        engine::AssetLibrary::SetCurrent(nullptr);
        engine::Store::SetCurrent(nullptr);
    }
    void Frame() { world->Frame(1.0f / 60); }
    // Needs the room's camera manager to exist, so call it only after a successful load. The depth
    // in z is dropped.
    engine::Vec2 ScreenOf(engine::Vec3 p) const {
        const engine::Vec3 s = DragAndDrop::CameraManager::instance->cam->WorldToScreenPoint(p);
        return {s.x, s.y};
    }

    // Declared before `store`, whose backend is built on it, so it is destroyed after it.
    engine::MemorySaves saves;
    std::unique_ptr<engine::Store> store;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::AssetLibrary> library;
    std::unique_ptr<engine::ContentScenes> scenes;
    bool ok = false;
};

void BM_TrophyRoomOpen(benchmark::State& state) {
    Room room;
    if (!room.ok) {
        state.SkipWithError("the room did not load");
        return;
    }
    for (auto _ : state) {
        room.world->LoadSceneNow(1);
        room.Frame(); // the set-up: the trophy on the floor
    }
}
BENCHMARK(BM_TrophyRoomOpen)->Unit(benchmark::kMillisecond);

void BM_TrophyRoomDragFrame(benchmark::State& state) {
    Room room;
    if (!room.ok) {
        state.SkipWithError("the room did not load");
        return;
    }
    room.Frame();
    // Press the trophy, then sweep the finger between the floor and the shelf.
    const engine::Vec2 trophy = room.ScreenOf({-1.45f, 0.35f, -1.0f});
    const engine::Vec2 shelf = room.ScreenOf({-2.45f, 3.4f, 3.075f});
    // No Up is ever queued, so pointer 0 stays down through the timed loop and the Moves there
    // continue this same press.
    engine::Input::Current().QueuePointer({engine::PointerAction::Kind::Down, 0, trophy, true});
    for (int i = 0; i < 10; ++i) {
        room.Frame();
    }
    engine::SceneObject* flow = room.world->FindObject("SceneController");
    const auto* controller = flow ? flow->Get<DragAndDrop::SceneController>() : nullptr;
    // Without a held trophy the loop would time ordinary frames and report them as drag frames.
    if (!controller || !controller->trophy() || !controller->trophy()->isHeld()) {
        state.SkipWithError("the finger did not pick the trophy up");
        return;
    }
    int frame = 0;
    // Read after loading and pick-up, so their allocations stay out of the average.
    const long long before = bench::Allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(frame++ % 120) / 119.0f;
        // A triangle wave over 120 frames: frame 0 gives 0, frames 59 and 60 both give 118/119,
        // just short of the shelf, and frame 119 is back at 0, so the next cycle starts without a
        // jump.
        const float sweep = t < 0.5f ? t * 2 : 2 - t * 2;
        engine::Input::Current().QueuePointer(
            {engine::PointerAction::Kind::Move, 0, trophy + (shelf - trophy) * sweep, true});
        room.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_TrophyRoomDragFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

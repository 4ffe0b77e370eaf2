// The shipped trophy room in a headless world, with the moves a finger makes in it: press the
// trophy and drag it to a point of the room, given in world coordinates and turned into screen
// pixels through the room's camera.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/ShellFixture.h"
#include "game/trophy_room/CameraManager.h"
#include "game/trophy_room/DraggableObject.h"
#include "game/trophy_room/PlacePoint.h"
#include "game/trophy_room/SceneController.h"
#include "game/trophy_room/ShelfController.h"

namespace trophy_testing {

class TrophyRoomFixture : public game_testing::ShellFixture {
protected:
    /// Opens the room with `level` saved, as a run that just finished that level would.
    void StartRoom(int level) {
        saves.values["level"] = level;
        OpenStore();
        Start(1);
    }

    DragAndDrop::SceneController& room() const {
        engine::SceneObject* o = world->FindObject("SceneController");
        EXPECT_NE(o, nullptr);
        return *o->Get<DragAndDrop::SceneController>();
    }
    DragAndDrop::DraggableObject& trophy() const {
        DragAndDrop::DraggableObject* t = room().trophy();
        EXPECT_NE(t, nullptr);
        return *t;
    }
    DragAndDrop::ShelfController& shelf() const { return *DragAndDrop::ShelfController::instance; }

    engine::Vec2 ScreenOf(engine::Vec3 world) const {
        const engine::Camera& camera = *DragAndDrop::CameraManager::instance->cam;
        const engine::Vec3 p = camera.WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    /// The middle of the trophy's collider, where a finger would press it.
    engine::Vec3 TrophyMiddle() const {
        engine::SceneObject& t = trophy().object();
        const auto* box = t.Get<engine::BoxCollider>();
        return t.transform().TransformPoint(box ? box->center : engine::Vec3(0, 0.3f, 0));
    }
    /// A point in front of the middle of the ghost on the trophy's place.
    engine::Vec3 OverPlace() const {
        return trophy().place()->transform().position() + engine::Vec3(0, 0.3f, 0);
    }

    void Pointer(engine::PointerAction::Kind kind, engine::Vec2 at) {
        engine::Input::Current().QueuePointer({kind, 0, at, true});
    }
    /// Presses at `from`, moves to `to` over `steps` frames, holds a moment and lets go.
    void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 20) {
        Pointer(engine::PointerAction::Kind::Down, from);
        Frames(3);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            Pointer(engine::PointerAction::Kind::Move, from + (to - from) * t);
            Frames(1);
        }
        Frames(3);
        Pointer(engine::PointerAction::Kind::Up, to);
        Frames(1);
    }
    /// Drags the trophy onto its place and waits for the glide to end.
    void PlaceTrophy() {
        Drag(ScreenOf(TrophyMiddle()), ScreenOf(OverPlace()));
        Seconds(DragAndDrop::DraggableObject::kGlideSeconds + 0.05f);
    }
};

} // namespace trophy_testing

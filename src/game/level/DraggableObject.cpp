#include "game/level/DraggableObject.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/PointerEvent.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"

namespace {

const engine::Camera* RigCamera() {
    const BriskTemplate::CameraManager* rig = BriskTemplate::CameraManager::instance.GetLive();
    return rig ? rig->cam.GetLive() : nullptr;
}

engine::Vec3 PointerPosition() {
    const engine::Vec2 p = engine::Input::Current().pointerPosition();
    return {p.x, p.y, 0}; // the pointer has no depth
}

} // namespace

void DraggableObject::Describe(engine::Schema<DraggableObject>& s) {
    s.Field("dragPlace", &DraggableObject::dragPlace)
        .Doc("Place the object must be dragged to; hidden until the shattering ends");
    s.Field("requiredDistance", &DraggableObject::requiredDistance)
        .Min(0.0f)
        .Doc("A drop nearer than this to its place (x and y only) snaps it there");
}

void DraggableObject::OnPrepare() {
    MakeRoomAtPlace();
}

void DraggableObject::OnCreate() {
    MakeRoomAtPlace();
}

void DraggableObject::MakeRoomAtPlace() {
    if (_roomMade) {
        return;
    }
    _roomMade = true;
    // Made while the level loads (an object hidden until the laser reveals it is prepared
    // then), so that the placing frame allocates nothing; one more slot for each object that
    // is placed there.
    const engine::SceneObject* place = dragPlace.GetLive();
    engine::SceneObject* holder = place ? place->parent() : nullptr;
    if (holder) {
        engine::Transform& t = holder->transform();
        t.ReserveChildren(std::max(t.children().capacity(), t.children().size()) + 1);
    }
}

void DraggableObject::OnStart() {
    if (const engine::Camera* camera = RigCamera()) {
        ZPosition = camera->WorldToScreenPoint(transform().position()).z;
    }
}

void DraggableObject::Update() {
    if (!isBeingDragged || isPlaced) {
        return;
    }
    const engine::Camera* camera = RigCamera();
    if (!camera) {
        return;
    }
    ZPosition = camera->WorldToScreenPoint(transform().position()).z;
    const engine::Vec3 pointer = PointerPosition();
    transform().SetPosition(
        camera->ScreenToWorldPoint({pointer.x + offset.x, pointer.y + offset.y, ZPosition}));
}

void DraggableObject::OnPointerDown(engine::PointerEvent& pointer) {
    if (isBeingDragged || isPlaced) {
        return;
    }
    BeginDrag();
    if (isBeingDragged) {
        _dragPointer = pointer.pointerId;
    }
}

void DraggableObject::OnPointerUp(engine::PointerEvent& pointer) {
    // Only the release of the press that picked the object up drops it; a second finger's
    // press and release on it while it is held change nothing.
    if (pointer.pointerId != _dragPointer) {
        return;
    }
    _dragPointer = -1;
    EndDrag();
}

void DraggableObject::BeginDrag() {
    if (isPlaced) {
        return;
    }
    const engine::Camera* camera = RigCamera();
    if (!camera) {
        return;
    }
    OnBeginDrag.Invoke();
    isBeingDragged = true;
    // A finger that catches the object while it glides back takes it over from there.
    _glide.Kill();
    offset = camera->WorldToScreenPoint(transform().position()) - PointerPosition();
    if (!isTappedBefore) {
        dragStartPosition = transform().position();
        isTappedBefore = true;
    }
}

void DraggableObject::EndDrag() {
    if (isPlaced) {
        return;
    }
    OnEndDrag.Invoke();
    isBeingDragged = false;
    engine::SceneObject* place = dragPlace.GetLive();
    if (!place) {
        return;
    }
    const engine::Vec3 at = transform().position();
    const engine::Vec3 target = place->transform().position();
    // Depth plays no part: only how near the drop is in x and y.
    const float d = glm::length(engine::Vec3(at.x, at.y, target.z) - target);
    if (d < requiredDistance) {
        Place(*place);
        return;
    }
    _glide = engine::TweenMove(transform(), dragStartPosition, kGlideSeconds)
                 .SetEase(engine::Ease::InSine);
}

void DraggableObject::Place(engine::SceneObject& place) {
    isPlaced = true;
    engine::Ref<engine::SceneObject> placeRef(&place);
    _glide = engine::TweenMove(transform(), place.transform().position(), kGlideSeconds)
                 .SetEase(engine::Ease::Linear)
                 .SetLink(*this)
                 .OnComplete([this, placeRef] {
                     if (engine::SceneObject* p = placeRef.GetLive()) {
                         engine::SceneObject* holder = p->parent();
                         transform().SetParent(holder ? &holder->transform() : nullptr, true);
                         p->SetActive(false);
                     }
                     if (PlayerManager* controller = PlayerManager::instance.GetLive()) {
                         controller->PlaceDraggableObject();
                     }
                 });
}

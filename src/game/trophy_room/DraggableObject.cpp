/*
 * Lets the player drag a trophy onto its place on the shelf. Construct records the resting
 * position and scale and finds the place; until then both update methods do nothing. Update tracks
 * the button and raises the release, while PhysicsUpdate casts the pointer ray that picks the
 * trophy up and then moves it. A release near the place settles it there for good, and any other
 * sends it back to its start.
 */
#include "game/trophy_room/DraggableObject.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TransformTweens.h"
#include "game/trophy_room/CameraManager.h"
#include "game/trophy_room/PlacePoint.h"
#include "game/trophy_room/ShelfController.h"

namespace DragAndDrop {

void DraggableObject::Describe(engine::Schema<DraggableObject>& s) {
    s.Field("successRange", &DraggableObject::successRange)
        .Min(0.0f)
        .Doc("Largest distance in x and y from its place at which a release counts");
    s.Field("onSuccess", &DraggableObject::onSuccess)
        .Doc("Raised once the trophy has settled on its place");
}

// Call this with the trophy at its resting position and scale: both are read here, and a missed
// drop returns to them.
void DraggableObject::Construct(int _level, std::function<void()> _onSuccess) {
    startPoint = transform().position();
    startScale = transform().localScale();
    col = object().Get<engine::Collider>();

    target.Reset();
    if (const ShelfController* shelf = ShelfController::instance.GetLive()) {
        if (PlacePoint* place = shelf->FindPlace(_level)) {
            target = &place->object();
        }
    }
    if (!target) {
        engine::LogDiagnostic("DraggableObject: the shelf has no place for trophy " +
                              std::to_string(_level) + "; it can be dragged but not placed");
    }

    onPressed.AddListener([this] { OnPressed(); }, this);
    onReleased.AddListener([this] { OnReleased(); }, this);
    // An empty std::function would throw when invoked, so it is not added as a listener.
    if (_onSuccess) {
        onSuccess.AddListener(std::move(_onSuccess));
    }
    _constructed = true;
}

void DraggableObject::Update() {
    if (!_constructed) {
        return;
    }
    const engine::Input& input = engine::Input::Current();
    // Any press counts, wherever it lands; the ray in PhysicsUpdate decides whether it takes hold
    // of the trophy.
    if (input.GetButtonDown(0)) {
        pressing = true;
    }
    if (input.GetButtonUp(0)) {
        pressing = false;
        if (onHandle) {
            onReleased.Invoke();
        }
    }
}

void DraggableObject::PhysicsUpdate() {
    if (!_constructed || !pressing || _placed) {
        return;
    }
    const CameraManager* holder = CameraManager::instance.GetLive();
    const engine::Camera* camera = holder ? holder->cam.GetLive() : nullptr;
    if (!camera) {
        return;
    }
    const std::optional<engine::RaycastHit> hit = engine::Physics::Raycast(
        camera->ScreenPointToRay(engine::Input::Current().pointerPosition()),
        engine::Physics::kUnlimited, engine::Physics::kAllLayers);
    if (!hit) {
        return;
    }
    if (!onHandle) {
        // A finger that went down elsewhere picks the trophy up as soon as it slides onto it.
        if (&hit->collider->object() == &object()) {
            // This hit lies on the trophy itself, so the step ends here; dragging starts on a
            // later step, with the collider off.
            onPressed.Invoke();
        }
        return;
    }
    // The trophy follows the surface under the finger but stays at or above its starting height:
    // with a start of 1, a hit at 0.2 gives 1 and a hit at 1.6 gives 1.6.
    transform().SetPosition({hit->point.x, std::max(hit->point.y, startPoint.y), hit->point.z});
}

void DraggableObject::OnPressed() {
    onHandle = true;
    // The drag rays must pass through the trophy to what lies behind it.
    if (engine::Collider* c = col.GetLive()) {
        c->SetEnabled(false);
    }
    // A trophy caught while gliding back is the finger's now.
    _glide.Kill();
    // Scaling from the recorded size keeps repeated grabs from compounding, even during the shrink
    // after a release.
    engine::TweenScale(transform(), startScale * kHeldScale, kScaleSeconds);
}

void DraggableObject::OnReleased() {
    onHandle = false;
    if (engine::Collider* c = col.GetLive()) {
        // The pick-up ray needs the collider again if the trophy is to be caught after a miss.
        c->SetEnabled(true);
    }
    const engine::Vec3 at = transform().position();
    engine::SceneObject* place = target.GetLive();
    engine::TweenScale(transform(), startScale, kScaleSeconds);

    if (place) {
        const engine::Vec3 p = place->transform().position();
        // Depth is left out by borrowing the trophy's own z: offsets of 0.3 in x and 0.4 in y give
        // 0.5, however far apart the two are in z.
        const float d = glm::length(engine::Vec3(p.x, p.y, at.z) - at);
        if (d <= successRange) {
            // Set before the glide starts, so PhysicsUpdate cannot pick the trophy up while it
            // settles.
            _placed = true;
            engine::Ref<engine::SceneObject> placeRef(place);
            _glide =
                engine::TweenMove(transform(), p + engine::Vec3(0, kSettleHeight, 0), kGlideSeconds)
                    .OnComplete([this, placeRef] {
                        // The place may be gone by the time the glide ends, and child 1 exists
                        // only with at least two children.
                        if (engine::SceneObject* settled = placeRef.GetLive();
                            settled && settled->childCount() > 1) {
                            settled->child(1).SetActive(false); // its ghost
                        }
                        onSuccess.Invoke();
                    });
            return;
        }
    }
    // The tween is kept so that OnPressed can stop it; otherwise it would go on pulling a caught
    // trophy towards its start.
    _glide = engine::TweenMove(transform(), startPoint, kGlideSeconds);
}

} // namespace DragAndDrop

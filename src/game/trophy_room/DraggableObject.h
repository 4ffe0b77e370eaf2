// The trophy the player drags onto the shelf (the trophy room's; the sand-art levels have
// their own). While the finger is down, a ray from the room's camera through the finger picks
// the trophy up when it meets it, then carries the trophy to whatever the ray meets behind it,
// never below the height it started at. Released near its place (x and y only), it glides
// onto the place, hides the place's ghost and reports success; otherwise it glides back.
//
// The copies standing on the shelf carry this component too but are never constructed, so
// they never react to the finger.
#pragma once

#include <functional>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"

namespace DragAndDrop {

class DraggableObject : public engine::Component {
public:
    /// Largest distance in x and y (z ignored) from the place at which a release counts.
    float successRange = 0.5f;
    /// Raised once the trophy has settled on its place.
    engine::Event onSuccess;

    /// Seconds of the pick-up and put-down scale pulses and of the glides.
    static constexpr float kScaleSeconds = 0.1f;
    static constexpr float kGlideSeconds = 0.3f;
    static constexpr float kHeldScale = 1.2f;
    /// How far above its place the trophy settles.
    static constexpr float kSettleHeight = 0.05f;

    static void Describe(engine::Schema<DraggableObject>& s);

    /// Sets the trophy up where it stands, finds the place of trophy `_level` on the shelf and
    /// adds `_onSuccess` to onSuccess. Without a place the trophy can be dragged but never
    /// placed.
    void Construct(int _level, std::function<void()> _onSuccess);

    void Update() override;
    void PhysicsUpdate() override;

    bool isHeld() const { return onHandle; }
    /// Released close enough to its place: from then on it can no longer be picked up.
    bool isPlaced() const { return _placed; }
    engine::SceneObject* place() const { return target.GetLive(); }

private:
    void OnPressed();
    void OnReleased();

    bool pressing = false;
    engine::Event onPressed;
    engine::Event onReleased;
    bool onHandle = false;
    engine::Vec3 startPoint{0, 0, 0};
    engine::Vec3 startScale{1, 1, 1};
    engine::Ref<engine::Collider> col;
    engine::Ref<engine::SceneObject> target;

    bool _constructed = false;
    engine::Tween _glide; // onto the place or back to the start
    // A second placement would raise onSuccess (and save a level) again.
    bool _placed = false;
};

} // namespace DragAndDrop

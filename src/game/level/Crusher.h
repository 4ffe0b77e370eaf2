// A sand piece of a glass level. The pouring makes each piece from its template, tints it and
// its paint sphere, and drops it into the vessel; the piece calms down when it touches the
// floor or a piece that has already calmed down, and paints its colour on what is around it
// until the pressing stage stops the painting. Each press of the glass presser that reaches
// it (within the layer's `presserSensitivity`, sideways only) squashes it a little and shakes
// its body; a press that finds it already squashed down to `minimumCrush` shrinks it to
// nothing instead, and the end of the pressing shrinks every piece away and removes it.
//
// The template needs: a RigidBody on the root, a SphereCollider on the root (or a child),
// child 0 the visible body, child 1 the colour line, and the PaintSphere that paints.
#pragma once

#include "engine/core/Engine.h"
#include "engine/geometry_components/PaintSphere.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

class PlayerManager;

class Crusher : public engine::Component {
public:
    /// Share of the starting height scale that one squash removes.
    float crushAmount = 0.1f;
    /// Share of the starting height scale at or below which a press makes the piece vanish.
    float minimumCrush = 0.4f;
    /// The brush that paints the piece's colour; the pouring sets its colour.
    engine::Ref<engine::PaintSphere> paintSphere;

    // Taken from the piece when it is created.
    float fScale = 1; ///< local height scale at creation
    engine::Ref<engine::SphereCollider> sphereCol;
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<engine::SceneObject> colorLine; ///< child 1

    static constexpr float kSettledDrag = 15;
    static constexpr float kSquashSeconds = 0.3f;
    static constexpr float kShakeSeconds = 0.4f;
    static constexpr float kShakeStrength = 6; ///< degrees
    /// Collider radius lost per unit of height scale lost.
    static constexpr float kRadiusPerScale = 0.12f;

    static void Describe(engine::Schema<Crusher>& s);
    /// Room for the shakes of `pieces` pieces crushed at once, made while the level loads.
    static void ReserveShakes(size_t pieces);
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void PhysicsUpdate() override;
    void OnContactBegin(const engine::Contact& contact) override;

    /// A press of the glass presser: squash when within reach.
    void OnPressed();
    /// The end of the pressing: shrink away, then remove the piece.
    void OnCrushedCompletely();
    /// The pressing ends the painting by the sand.
    void OnStopPainting();

private:
    void StopListening();

    engine::Ref<PlayerManager> _pm;
    engine::ListenerId _pressedId = 0;
    engine::ListenerId _crushedId = 0;
    engine::ListenerId _stopPaintingId = 0;
};

// The runner: it drives the stack's leader point forward along the course every physics step
// and, once the stack has stopped the run, makes the ending happen exactly once: the camera
// target jumps to the end point, the level reports success, the phone taps and confetti plays.
// The scene holds game time at 0 from the runner's first run until the level's start button.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"

class PlayerControl : public engine::Component {
public:
    /// Forward distance per physics step (not per second: it is not scaled by the step).
    float Speed = 0;
    /// Extra forward distance per physics step, added to Speed.
    float otherSpeed = 0;
    /// Set by the stack when the run is over; reset when a runner first runs.
    static bool Stop;
    /// Jumps to LastPos when the run stops (what the camera follows).
    engine::Ref<engine::SceneObject> CamPos;
    engine::Ref<engine::SceneObject> LastPos;
    /// The end of the run has been handled.
    bool oneShot = false;
    engine::Ref<engine::ParticleSystem> Confetti;

    static void Describe(engine::Schema<PlayerControl>& s);
    void OnStart() override;
    void PhysicsUpdate() override;

    /// Moves the runner one physics step's distance along the world's forward axis.
    void Movement();
};

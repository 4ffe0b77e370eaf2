/*
 * Each physics step takes one of three paths: nothing while the time scale is 0, a fixed move
 * forward while Stop is false, and after that a single pass through the ending. Stop is static, so
 * other code can end the run without holding a runner, and oneShot keeps later steps from
 * repeating the ending.
 */
#include "game/runner/PlayerControl.h"

#include "engine/tween/TransformTweens.h"
#include "game/shell/LevelManager.h"
#include "platform/device/Haptics.h"

bool PlayerControl::Stop = false;

void PlayerControl::Describe(engine::Schema<PlayerControl>& s) {
    s.Field("Speed", &PlayerControl::Speed).Doc("Forward distance per physics step");
    s.Field("otherSpeed", &PlayerControl::otherSpeed)
        .Doc("Extra forward distance per physics step, added to Speed");
    s.Field("CamPos", &PlayerControl::CamPos)
        .Doc("Object that jumps to LastPos when the run stops (what the camera follows)");
    s.Field("LastPos", &PlayerControl::LastPos).Doc("End point of that jump");
    s.Field("oneShot", &PlayerControl::oneShot)
        .Doc("The end of the run has been handled (set by the game)");
    s.Field("Confetti", &PlayerControl::Confetti).Doc("Played when the run ends");
    s.Method("Movement", &PlayerControl::Movement);
}

void PlayerControl::OnStart() {
    world().time.SetTimeScale(0);
    // A static outlives the component, so a true left by an earlier run would send a new runner
    // straight to its ending.
    Stop = false;
}

void PlayerControl::PhysicsUpdate() {
    // The frame in which the runner froze time may still run a step of the time it had.
    if (world().time.timeScale() == 0) {
        return;
    }
    if (!Stop) {
        Movement();
        return;
    }
    if (oneShot) {
        return; // once stopped, the runner stays where it is
    }
    // Set before the effects, so a reference that is not live skips only its own effect and is not
    // retried on the next step.
    oneShot = true;
    engine::SceneObject* target = CamPos.GetLive();
    const engine::SceneObject* end = LastPos.GetLive();
    if (target && end) {
        engine::TweenJump(target->transform(), end->transform().position(), 2.0f, 1, 2.0f);
    }
    if (BriskTemplate::LevelManager* level = BriskTemplate::LevelManager::instance.GetLive()) {
        level->Success();
    }
    // The runner taps whatever the vibration switch says.
    platform::Haptics::Current().SuccessNotification();
    if (engine::ParticleSystem* confetti = Confetti.GetLive()) {
        confetti->Play();
    }
}

void PlayerControl::Movement() {
    // With Speed 0.1 and otherSpeed 0.05 each step adds 0.15, so changing the physics step rate
    // changes the pace.
    transform().SetPosition(transform().position() + engine::kForward * (Speed + otherSpeed));
}

/*
 * Each physics step turns the rig and then moves it, both from one reading of the followed
 * object's position, while Shake and ChangeFoV start tweens that run on their own. OnCreate looks
 * up the camera, so it has to run before OnStart and ChangeFoV, which do nothing without one.
 */
#include "game/shell/CameraManager.h"

#include "engine/tween/TransformTweens.h"
#include "engine/tween/ValueTweens.h"
#include "game/shell/SingleInstance.h"
#include "platform/device/RunningPlatform.h"

namespace BriskTemplate {

engine::Ref<CameraManager> CameraManager::instance;

void CameraManager::Describe(engine::Schema<CameraManager>& s) {
    s.Field("FollowObj", &CameraManager::FollowObj)
        .Doc("Object the camera rig follows; empty: the rig stands still");
    s.Field("smoothSpeed", &CameraManager::smoothSpeed)
        .Doc("Share of the remaining distance the rig covers per physics step");
    s.Field("offset", &CameraManager::offset)
        .Doc("Where the rig sits relative to the followed object");
    s.Field("Runner", &CameraManager::Runner)
        .Doc("Runner mode: keeps its x while following and sets the field of view to 75");
    s.Method("ChangeFoV", &CameraManager::ChangeFoV);
}

void CameraManager::OnCreate() {
    ClaimSceneInstance(*this, instance);
    cam = object().Get<engine::Camera>();
}

void CameraManager::OnStart() {
    if (Runner && cam) {
        cam->fieldOfView = 75;
    }
}

void CameraManager::PhysicsUpdate() {
    engine::SceneObject* follow = FollowObj.GetLive();
    if (!follow) {
        return;
    }
    const float step = engine::Time::fixedDeltaTime;
    engine::Transform& rig = transform();
    const engine::Vec3 target = follow->transform().position();
    const engine::Vec3 from = rig.position();
    const engine::Vec3 d = target - from;
    // With the rig exactly on the object there is no direction to look in, so the rotation is left
    // alone.
    if (glm::length(d) > 0) {
        // The step length itself is the share of the turn: a step of 0.02 s closes 2% of the
        // remaining angle.
        rig.SetRotation(engine::Slerp(rig.rotation(), engine::LookRotation(d, engine::kUp), step));
    }
    // Any other starting value climbs by 0.02 per second until the clamp lands it on exactly
    // 0.125, which ends the ramp: 0.025 takes about five seconds. A value above 0.125 drops to it
    // in one step.
    if (smoothSpeed != 0.125f) {
        smoothSpeed = engine::Clamp(smoothSpeed + step * 0.02f, 0.01f, 0.125f);
    }
    if (glm::length(d) > 0) {
        const engine::Vec3 goal = target + offset;
        const float k = engine::Clamp01(smoothSpeed);
        // Each axis closes the same share of its own gap: with k at 0.125, a height gap of 8
        // shrinks to 7, then to 6.125.
        engine::Vec3 p = from;
        p.y += (goal.y - p.y) * k;
        p.z += (goal.z - p.z) * k;
        if (!Runner) {
            p.x += (goal.x - p.x) * k;
        }
        rig.SetPosition(p);
    }
}

void CameraManager::Shake(float force, float duration) {
    // Finishes the previous shake first, so that two do not work on the rotation together.
    shakeTween.Complete();
    engine::ShakeParams params;
    params.vibrato = 8;
    params.randomness = 0;
    params.fadeOut = true;
    shakeTween = engine::TweenShakeRotation(transform(), duration, force, params);
}

void CameraManager::ChangeFoV() {
    const platform::Platform p = platform::RunningPlatform::Current();
    if ((p != platform::Platform::Android && p != platform::Platform::IPhone) || !cam) {
        return;
    }
    // The tween captures this Ref instead of the component and checks it on each update, so a
    // destroyed camera is skipped.
    engine::Ref<engine::Camera> camera = cam;
    engine::TweenFloat(cam->fieldOfView, 80, 1.0f, [camera](float v) {
        if (engine::Camera* c = camera.GetLive()) {
            c->fieldOfView = v;
        }
    }).SetLink(*cam);
}

} // namespace BriskTemplate

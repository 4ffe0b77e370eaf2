#include "game/runner/FollowCamera.h"

bool FollowCamera::Finish = false;

void FollowCamera::Describe(engine::Schema<FollowCamera>& s) {
    // The look step needs it every physics step, so a camera without one is a content error.
    s.Field("FollowObj", &FollowCamera::FollowObj).NotEmpty();
    s.Field("smoothSpeed", &FollowCamera::smoothSpeed);
    s.Field("offset", &FollowCamera::offset);
    s.Field("FinishPos", &FollowCamera::FinishPos);
}

void FollowCamera::OnStart() {
    Finish = false;
}

void FollowCamera::PhysicsUpdate() {
    const engine::SceneObject* follow = FollowObj.GetLive();
    if (!follow) {
        return; // its target is gone (content cannot leave it unset)
    }
    const float step = engine::Time::fixedDeltaTime; // seconds
    engine::Transform& camera = transform();
    const engine::Vec3 target = follow->transform().position();
    const engine::Vec3 from = camera.position();
    const engine::Vec3 toTarget = target - from;
    // Looking at a target the camera sits on has no direction: keep the rotation then.
    if (glm::length(toTarget) > 0) {
        camera.SetRotation(
            engine::Slerp(camera.rotation(), engine::LookRotation(toTarget, engine::kUp), step));
    }
    if (smoothSpeed != 0.125f) {
        smoothSpeed = engine::Clamp(smoothSpeed + step * 0.02f, 0.01f, 0.125f);
    }
    if (glm::length(toTarget) > 0) {
        camera.SetPosition(from + (target + offset - from) * engine::Clamp01(smoothSpeed));
    }
}

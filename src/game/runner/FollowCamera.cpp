#include "game/runner/FollowCamera.h"

bool FollowCamera::Finish = false;

void FollowCamera::Describe(engine::Schema<FollowCamera>& s) {
    // The look step needs it every physics step, so a camera without one is a content error.
    s.Field("FollowObj", &FollowCamera::FollowObj)
        .NotEmpty()
        .Doc("What the camera follows and looks at");
    s.Field("smoothSpeed", &FollowCamera::smoothSpeed)
        .Doc("Share of the remaining distance covered per physics step");
    s.Field("offset", &FollowCamera::offset).Doc("The camera's place relative to FollowObj");
    s.Field("FinishPos", &FollowCamera::FinishPos)
        .Doc("Where the camera goes once the course is finished");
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

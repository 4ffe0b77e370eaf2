// The camera rig: eases toward a followed object plus an offset and turns to look at it every
// physics step, shakes on request and can widen the field of view. Its first child carries the
// confetti played on success.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"

namespace BriskTemplate {

class CameraManager : public engine::Component {
public:
    engine::Ref<engine::SceneObject> FollowObj;
    float smoothSpeed = 0.125f;
    engine::Vec3 offset{0, 0, 0};
    /// Keeps its x while following, and a field of view of 75.
    bool Runner = false;
    engine::Ref<engine::Camera> cam;

    static engine::Ref<CameraManager> instance;

    static void Describe(engine::Schema<CameraManager>& s);
    void OnCreate() override;
    void OnStart() override;
    void PhysicsUpdate() override;

    void Shake(float force, float duration);
    void ChangeFoV();

private:
    engine::Tween shakeTween;
};

} // namespace BriskTemplate

// The runner's camera: every physics step it turns a little towards what it follows and eases
// towards that object plus a fixed offset.
#pragma once

#include "engine/core/Engine.h"

class FollowCamera : public engine::Component {
public:
    /// What the camera follows and looks at; content must set it.
    engine::Ref<engine::SceneObject> FollowObj;
    /// Share of the remaining distance covered per physics step; other values drift to 0.125.
    float smoothSpeed = 0.125f;
    /// The camera's place relative to FollowObj.
    engine::Vec3 offset{0, 0, 0};
    /// Reset at first run; nothing in the game sets it.
    static bool Finish;
    /// Used only while Finish is true.
    engine::Ref<engine::SceneObject> FinishPos;

    static void Describe(engine::Schema<FollowCamera>& s);
    void OnStart() override;
    void PhysicsUpdate() override;
};

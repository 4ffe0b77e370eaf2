// Steering of the line: while the finger is down, the stack's leader point slides sideways by
// the finger's drag of the last frame, kept within the course's width. The items follow the
// leader point on their own, so the line snakes after the finger.
#pragma once

#include "engine/core/Engine.h"

class DragSteering : public engine::Component {
public:
    /// The stack's leader point (a child of the runner); content must set it.
    engine::Ref<engine::SceneObject> FirstPos;
    /// Sideways units per full input (a drag of the input manager's maxDistance in one frame).
    float sideSpeed = 1.0f;
    /// The leader point's local x stays within ±halfWidth units.
    float halfWidth = 4.5f;

    static void Describe(engine::Schema<DragSteering>& s);
    void Update() override;
};

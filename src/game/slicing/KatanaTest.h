// A knife with the cutting knife's movement and no cutting, for trying the movement alone: the
// blade (child 0) follows the finger's vertical drag at `precision` alone, unaffected by the
// cutting code's shared speed factor and freeze, and nothing it touches is cut.
#pragma once

#include "engine/core/Engine.h"

class KatanaTest : public engine::Component {
public:
    /// Top height of the blade; must be above `downPos`.
    float mainPos = 1;
    float downPos = 0;
    /// The blade's target height.
    float currentPos = 0;
    float precision = 2;
    /// Tilt of the blade in degrees at a target height of mainPos − downPos.
    float rotFactor = 10;
    /// The blade: child 0 of the knife's object, taken at first run.
    engine::Ref<engine::SceneObject> katana;

    static void Describe(engine::Schema<KatanaTest>& s);
    void OnStart() override;
    void Update() override;
};

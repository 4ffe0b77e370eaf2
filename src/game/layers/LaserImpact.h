// Where the laser meets the fractured block: a trigger volume that travels with the laser. A
// fractured piece (tag "FracturedSubstance") that enters it is hit once: its collider goes
// off, its body wakes up and is pushed and spun away from the centre of the shatter group,
// and it leaves its group to fly on its own. Anything else passing through is ignored.
//
// Content: on the laser's object (or a child that moves with it), next to a trigger collider:
//          { "type": "LaserImpact" }
#pragma once

#include "engine/core/Engine.h"

class LaserImpact : public engine::Component {
public:
    /// World position of the shatter group, taken when the laser first runs.
    engine::Vec3 centerPos{0, 0, 0};

    static constexpr const char* kPieceTag = "FracturedSubstance";
    /// Force (N) and torque (N·m) along the way out from the centre, over one physics step.
    static constexpr float kKnockStrength = 1000;

    static void Describe(engine::Schema<LaserImpact>& s);
    void OnStart() override;
    void OnTriggerBegin(engine::Collider& other) override;
};

// Where the laser meets the fractured block.
#pragma once

#include "engine/core/Engine.h"

class LaserImpact : public engine::Component {
public:
    static void Describe(engine::Schema<LaserImpact>& s);
};

// An object revealed by the laser that the player puts in its place.
#pragma once

#include "engine/core/Engine.h"

class DraggableObject : public engine::Component {
public:
    static void Describe(engine::Schema<DraggableObject>& s);
};

// A slicing cube: a box of sand cut by scaling.
#pragma once

#include "engine/core/Engine.h"

class CubeSlicer : public engine::Component {
public:
    static void Describe(engine::Schema<CubeSlicer>& s);
};

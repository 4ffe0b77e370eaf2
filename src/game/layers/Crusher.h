// A sand piece of a glass level.
#pragma once

#include "engine/core/Engine.h"

class Crusher : public engine::Component {
public:
    static void Describe(engine::Schema<Crusher>& s);
};

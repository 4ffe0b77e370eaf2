// A knife with the cutting knife's movement and no cutting.
#pragma once

#include "engine/core/Engine.h"

class KatanaTest : public engine::Component {
public:
    static void Describe(engine::Schema<KatanaTest>& s);
};

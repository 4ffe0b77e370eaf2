// Cuts the block when the knife touches it and drives the bend of the slice.
#pragma once

#include "engine/core/Engine.h"

class CutManager : public engine::Component {
public:
    static void Describe(engine::Schema<CutManager>& s);
};

// Spins a course object about one of its own axes by a fixed angle every frame, also while the
// scene's time stands still.
#pragma once

#include "engine/core/Engine.h"

class RotateForObs : public engine::Component {
public:
    /// The axis to spin about; the first one set wins.
    bool x = false;
    bool y = false;
    bool z = false;
    /// Degrees per frame (not per second).
    float speed = 0;

    static void Describe(engine::Schema<RotateForObs>& s);
    void Update() override;
};

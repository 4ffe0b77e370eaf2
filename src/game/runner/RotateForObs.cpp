/*
 * Adds a fixed turn about one local axis each frame, so the spin quickens with the frame rate.
 */
#include "game/runner/RotateForObs.h"

void RotateForObs::Describe(engine::Schema<RotateForObs>& s) {
    s.Field("x", &RotateForObs::x).Doc("Spins about x (the first axis set wins)");
    s.Field("y", &RotateForObs::y).Doc("Spins about y");
    s.Field("z", &RotateForObs::z).Doc("Spins about z");
    s.Field("speed", &RotateForObs::speed).Doc("Degrees per frame (not per second)");
}

void RotateForObs::Update() {
    // With y and z both set only y turns; with none set the object keeps its rotation.
    if (x) {
        transform().Rotate({speed, 0, 0}, engine::Space::Self);
    } else if (y) {
        transform().Rotate({0, speed, 0}, engine::Space::Self);
    } else if (z) {
        transform().Rotate({0, 0, speed}, engine::Space::Self);
    }
}

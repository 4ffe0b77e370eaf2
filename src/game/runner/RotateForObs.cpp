#include "game/runner/RotateForObs.h"

void RotateForObs::Describe(engine::Schema<RotateForObs>& s) {
    s.Field("x", &RotateForObs::x);
    s.Field("y", &RotateForObs::y);
    s.Field("z", &RotateForObs::z);
    s.Field("speed", &RotateForObs::speed);
}

void RotateForObs::Update() {
    if (x) {
        transform().Rotate({speed, 0, 0}, engine::Space::Self);
    } else if (y) {
        transform().Rotate({0, speed, 0}, engine::Space::Self);
    } else if (z) {
        transform().Rotate({0, 0, speed}, engine::Space::Self);
    }
}

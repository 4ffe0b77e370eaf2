/*
 * Declares a brush's radius, colour and hardness with their limits, and keeps the sphere listed
 * with its world's PaintSystem between activation and deactivation; a world without that system is
 * skipped.
 */
#include "engine/geometry/PaintSphere.h"

#include "engine/geometry/PaintSystem.h"

namespace engine {

void PaintSphere::Describe(Schema<PaintSphere>& s) {
    s.Field("radius", &PaintSphere::radius).Above(0.0f);
    s.Field("color", &PaintSphere::color);
    s.Field("hardness", &PaintSphere::hardness).Min(0.0f).Max(1.0f);
}

void PaintSphere::OnActivate() {
    if (PaintSystem* system = PaintSystem::Of(world())) {
        system->Add(*this);
    }
}

void PaintSphere::OnDeactivate() {
    if (PaintSystem* system = PaintSystem::Of(world())) {
        system->Remove(*this);
    }
}

} // namespace engine

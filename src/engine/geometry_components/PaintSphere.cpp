/*
 * Keeps the brush listed in the world's PaintSystem from activation to deactivation; the system
 * reads its position, radius, colour and hardness afresh each round. In a world without a paint
 * system these hooks do nothing.
 */
#include "engine/geometry_components/PaintSphere.h"

#include "engine/geometry_components/PaintSystem.h"

namespace engine {

void PaintSphere::Describe(Schema<PaintSphere>& s) {
    s.Field("radius", &PaintSphere::radius).Above(0.0f).Doc("Reach of the brush, in world units");
    s.Field("color", &PaintSphere::color)
        .Doc("Colour it paints onto paintable textures within its radius");
    s.Field("hardness", &PaintSphere::hardness)
        .Min(0.0f)
        .Max(1.0f)
        .Doc("Share of the radius painted at full strength; beyond it the paint fades out (1: a "
             "hard edge)");
}

void PaintSphere::OnActivate() {
    if (PaintSystem* system = PaintSystem::CurrentOrNull()) {
        system->Add(*this);
    }
}

void PaintSphere::OnCreate() {
    // Created switched off, it is switched on in play (a painter waiting for its colour).
    if (!enabled()) {
        OnPrepare();
    }
}

// Each call raises the expected number of spheres by one, so it only reserves; the sphere is
// listed in OnActivate.
void PaintSphere::OnPrepare() {
    if (PaintSystem* system = PaintSystem::CurrentOrNull()) {
        system->ExpectSphere();
    }
}

// The system holds bare pointers, so the sphere must leave its list before it is destroyed.
void PaintSphere::OnDeactivate() {
    if (PaintSystem* system = PaintSystem::CurrentOrNull()) {
        system->Remove(*this);
    }
}

} // namespace engine

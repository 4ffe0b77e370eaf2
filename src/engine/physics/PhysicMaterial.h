// A physic material says how surfaces slide and bounce: friction and bounciness, shared by every
// collider that names it. Two touching colliders use the average of their two values.
//
// It is an asset of kind "physic-material", loaded by resource path ("sand-cube" is
// content/sand-cube.json):  { "kind": "physic-material", "friction": 0.4, "bounciness": 0 }
#pragma once

#include "engine/content/Assets.h"

namespace engine {

class PhysicMaterial final : public Asset {
public:
    static constexpr const char* kAssetKind = "physic-material";

    /// Coulomb friction coefficient (0 slides freely; the engine default is 0.6).
    float friction = 0.6f;
    /// Share of the approach speed given back after an impact, 0..1.
    float bounciness = 0;

    static void Describe(Schema<PhysicMaterial>& s);
};

/// Teaches `library` to load physic-material files.
void RegisterPhysicMaterialKind(AssetLibrary& library);

} // namespace engine

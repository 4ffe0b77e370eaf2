// Builds a glass vessel's physical walls when the level first runs: a square floor box and two
// rings of thin wall boxes facing the centre, the upper ring leaning outward into a funnel.
// The wall boxes take the physic material "sand-cube"; all are children of this object.
#pragma once

#include "engine/core/Engine.h"

class ColliderAligner : public engine::Component {
public:
    /// Radius of the wall rings, in local units.
    float radius = 2;
    /// Width of one wall box; sets how many boxes make a ring.
    float segmentSize = 0.25f;

    static constexpr const char* kWallMaterialPath = "sand-cube";

    static void Describe(engine::Schema<ColliderAligner>& s);
    void OnStart() override;
};

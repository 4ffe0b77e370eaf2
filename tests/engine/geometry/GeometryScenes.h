// Scenes shared by the geometry tests and benchmarks: the test checks what the benchmark
// times.
#pragma once

#include "engine/geometry/Mesh.h"
#include "engine/geometry/TexelMap.h"
#include "engine/math/Ray.h"

namespace scenes {

/// A closed, non-convex mesh of 20,000 triangles (a torus, 100 x 100) and the plane through
/// its middle (cutting the ring into an annulus on each side).
engine::Mesh SlicerMesh();
engine::Plane SlicerPlane();

/// A 10 x 10 painted floor with a 1024 x 1024 texture, and a brush covering 1 % of it.
struct PainterScene {
    engine::Mesh floor;
    int textureSize = 1024;
    engine::TexelMap::Brush brush;
};
PainterScene Painter();

/// A sheet of 100 x 100 = 10,000 vertices standing 4 units tall on the deformer, bent a
/// quarter turn from 1 to 3 units up.
struct BendScene {
    engine::Mesh sheet;
    float angle = 90;
    float bottomLimit = 1, topLimit = 3;
};
BendScene Bend();

} // namespace scenes

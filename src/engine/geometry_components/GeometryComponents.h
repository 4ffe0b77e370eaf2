// Makes the geometry module known to content: MeshFilter, Sliceable, BendDeformer,
// BendBinding, PaintableTexture, PaintSphere, Spline and SplineFollower. The host calls it
// once at start-up, and adds a PaintSystem to each world (see PaintSystem.h).
#pragma once

namespace engine {

void RegisterGeometryComponents();

} // namespace engine

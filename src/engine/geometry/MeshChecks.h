// Measurements of a mesh's shape, for tests, benchmarks and content checks: enclosed volume
// and whether the surface is closed. Vertices at the same position count as one, so UV and
// normal seams do not open a surface.
#pragma once

#include <cstddef>

#include "engine/geometry/Mesh.h"

namespace engine {

/// Volume enclosed by the triangles (all sub-meshes), in cubic mesh units; negative when the
/// surface faces inward.
double MeshVolume(const Mesh& mesh);

/// Directed edges that are not matched by exactly one opposite edge (0 for a closed surface
/// whose triangles all face the same way). Triangles with two equal corners are skipped.
size_t UnmatchedEdgeCount(const Mesh& mesh);

/// Every edge is shared by exactly two triangles, which run it in opposite directions.
inline bool IsClosed(const Mesh& mesh) {
    return mesh.triangleCount() > 0 && UnmatchedEdgeCount(mesh) == 0;
}

/// Surface area in square mesh units.
double MeshArea(const Mesh& mesh);

} // namespace engine

// A triangle mesh: vertex positions, normals and UVs, and triangles grouped in sub-meshes, one
// per material slot of the renderer that draws it. Meshes are plain values: copying one makes
// an independent mesh the copy owns.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

/// An axis-aligned box.
struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    void Encapsulate(Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

class Mesh {
public:
    std::vector<Vec3> positions;
    std::vector<Vec3> normals; ///< one per position, or empty
    std::vector<Vec2> uvs;     ///< one per position, or empty
    /// Triangles as index triples into the vertex arrays, one list per material slot.
    std::vector<std::vector<uint32_t>> subMeshes;

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const;
    const Bounds& bounds() const { return _bounds; }
    void RecalculateBounds();
    /// Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    /// Tells renderers and colliders that the mesh changed (the renderer re-uploads it).
    void MarkChanged() { ++_version; }
    uint32_t version() const { return _version; }

private:
    Bounds _bounds;
    uint32_t _version = 1;
};

} // namespace engine

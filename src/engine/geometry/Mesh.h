// A triangle mesh: vertex positions, normals and UVs, and triangles grouped in sub-meshes, one
// per material slot of the renderer that draws it. Meshes are plain values: copying one makes
// an independent mesh the copy owns.
//
// Winding: left-handed coordinates with clockwise front faces seen from outside, which in the
// vector algebra used everywhere means cross(b - a, c - a) points out of the surface.
#pragma once

#include <cstdint>
#include <string>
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

/// A blend shape: per-vertex offsets added to the rest mesh in proportion to its weight.
struct BlendShape {
    std::string name;
    std::vector<Vec3> deltaPositions; ///< one per vertex
    std::vector<Vec3> deltaNormals;   ///< one per vertex, or empty
};

class Mesh {
public:
    std::vector<Vec3> positions;
    std::vector<Vec3> normals; ///< one per position, or empty
    std::vector<Vec2> uvs;     ///< one per position, or empty
    /// Triangles as index triples into the vertex arrays, one list per material slot.
    std::vector<std::vector<uint32_t>> subMeshes;
    /// Shapes a skinned renderer blends (SkinnedMeshRenderer); other users ignore them.
    std::vector<BlendShape> blendShapes;

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const;
    const Bounds& bounds() const { return _bounds; }
    void RecalculateBounds();
    /// Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    /// Tells renderers and colliders that the mesh changed (the renderer re-uploads it).
    void MarkChanged();
    /// Unique among all meshes of the run until the content changes again, so a renderer that
    /// cached one mesh notices when another mesh is put in its place.
    uint32_t version() const { return _version; }

    /// Empties the mesh (keeps capacity, so a reused mesh does not reallocate).
    void Clear();
    /// Empties the mesh but keeps its sub-mesh lists, emptied, with their room: a mesh that is
    /// refilled again and again (a slicer's output) then allocates nothing.
    void ClearKeepingSubMeshes();
    /// Room for `vertices` vertices and, in each of `subMeshCount` sub-meshes, `indices`
    /// indices; the mesh keeps its contents, and has at least that many sub-meshes after.
    void Reserve(size_t vertices, size_t subMeshCount, size_t indices);
    /// Adds `other` with its vertices transformed by `transform` (normals by its inverse
    /// transpose); its sub-mesh i lands in sub-mesh `firstSubMesh + i`. Blend shapes are not
    /// carried over.
    void Append(const Mesh& other, const Mat4& transform, size_t firstSubMesh = 0);

private:
    Bounds _bounds;
    uint32_t _version = NewVersion();
    static uint32_t NewVersion();
};

} // namespace engine

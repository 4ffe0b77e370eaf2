// Cutting a closed mesh in two along a plane. Triangles that cross the plane are split; the
// opening of each part is capped with triangulated polygons (several loops and holes
// allowed), so both parts stay closed. Caps have their own sub-mesh, normals along the plane
// and UVs whose v is the height in the original mesh (its extent along y onto 0..1) and whose
// u runs across the plane over the mesh's extent: a texture in rows by height shows on any cut
// face as level bands lined up with the mesh's side.
//
// Works in the mesh's own space; Sliceable brings a world plane there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/geometry/Mesh.h"
#include "engine/math/Ray.h"

namespace engine {

struct SliceOptions {
    /// Sub-mesh that takes the cap of each part (appended when it does not exist yet; any
    /// sub-meshes between are left empty).
    size_t negativeCapSubMesh = 1;
    size_t positiveCapSubMesh = 1;
};

class MeshSlicer {
public:
    /// Cuts `mesh` by `plane`: what lies where the plane's signed distance is negative goes
    /// to `negative`, the rest to `positive`. Returns false, leaving both parts empty, when
    /// the plane misses the mesh or only touches it. Blend shapes are not carried over.
    bool Slice(const Mesh& mesh, const Plane& plane, const SliceOptions& options, Mesh& negative,
               Mesh& positive);
    /// Room for cutting meshes of up to `vertices` vertices and `triangles` triangles, so
    /// that such a cut allocates nothing here (the parts' own buffers are the caller's).
    void Reserve(size_t vertices, size_t triangles);

    MeshSlicer();
    ~MeshSlicer();
    MeshSlicer(const MeshSlicer&) = delete;
    MeshSlicer& operator=(const MeshSlicer&) = delete;

private:
    // Scratch kept between cuts, so that a cut allocates little besides its results.
    struct Scratch;
    std::unique_ptr<Scratch> _scratch;
};

} // namespace engine

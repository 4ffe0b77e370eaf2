// Holds the mesh an object draws (with its MeshRenderer) and collides with (mesh-shaped
// colliders). Content gives the mesh as a procedural description ({"primitive": "box", ...});
// see src/engine/geometry/README.md.
#pragma once

#include "engine/core/Engine.h"
#include "engine/geometry/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    static void Describe(Schema<MeshFilter>& s);

    const Mesh& mesh() const { return _mesh; }
    /// For changes in place; call Mesh::MarkChanged() after changing it.
    Mesh& mutableMesh() { return _mesh; }
    /// Replaces the mesh (bounds recalculated, marked changed).
    void SetMesh(Mesh mesh);
    /// Trades meshes with `other`, buffers and all (this one's bounds recalculated, marked
    /// changed): a mesh made elsewhere goes in, and the old one's room comes out for reuse.
    void SwapMesh(Mesh& other);

    void OnCopiedFrom(const Component& source) override;

private:
    Mesh _mesh;
};

} // namespace engine

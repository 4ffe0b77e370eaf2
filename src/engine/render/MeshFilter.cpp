#include "engine/render/MeshFilter.h"

#include "engine/geometry/Primitives.h"

#include <utility>

namespace engine {

void MeshFilter::Describe(Schema<MeshFilter>& s) {
    s.Field("mesh", &MeshFilter::_mesh)
        .Doc("The mesh, described inline ({\"primitive\": \"box\", ...}; see "
             "src/engine/geometry/README.md)");
}

void MeshFilter::SetMesh(Mesh mesh) {
    _mesh = std::move(mesh);
    _mesh.RecalculateBounds();
    // A fresh version even when the new mesh came with an old one, so that whoever cached
    // this filter's mesh uploads the new one.
    _mesh.MarkChanged();
}

void MeshFilter::SwapMesh(Mesh& other) {
    std::swap(_mesh, other);
    _mesh.RecalculateBounds();
    _mesh.MarkChanged();
}

void MeshFilter::OnCopiedFrom(const Component& /*source*/) {
    // The mesh is a described field: the copy already holds its own copy of it. A fresh
    // version keeps the two apart for renderers that cache by version.
    _mesh.MarkChanged();
}

} // namespace engine

/*
 * Bends a mesh by its weighted blend shapes on the CPU, and only when the result is asked for.
 * Setters store the new data and raise a dirty flag; the next call to mesh() starts again from the
 * unbent source, adds the weighted offsets and remembers which source version it used. Starting
 * from the source each time keeps offsets from piling up between blends.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include "engine/geometry/Primitives.h"

namespace engine {

void SkinnedMeshRenderer::Describe(Schema<SkinnedMeshRenderer>& s) {
    s.Field("mesh", &SkinnedMeshRenderer::_mesh)
        .Doc("The mesh with its blend shapes, described inline");
    s.Field("materials", &SkinnedMeshRenderer::_designerMaterials).Doc("One material per sub-mesh");
    s.Field("blendShapeWeights", &SkinnedMeshRenderer::_weights)
        .Doc("Weight of each blend shape, 0 to 100");
}

void SkinnedMeshRenderer::SetSharedMesh(Mesh mesh) {
    _mesh = std::move(mesh);
    _mesh.RecalculateBounds();
    _mesh.MarkChanged();
    _dirty = true;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && static_cast<size_t>(index) < _weights.size() && index < blendShapeCount()
               ? _weights[static_cast<size_t>(index)]
               : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= blendShapeCount()) {
        return;
    }
    // Content may give fewer weights than there are shapes; the list is filled up with zeros here,
    // and the getter and the blend treat a missing weight as 0.
    if (_weights.size() < _mesh.blendShapes.size()) {
        _weights.resize(_mesh.blendShapes.size(), 0.0f);
    }
    const float w = Clamp(weight, 0.0f, 100.0f);
    if (_weights[static_cast<size_t>(index)] != w) {
        _weights[static_cast<size_t>(index)] = w;
        _dirty = true;
    }
}

const Mesh* SkinnedMeshRenderer::mesh() const {
    if (_dirty || _blendedFrom != _mesh.version()) {
        Blend();
    }
    return &_blended;
}

void SkinnedMeshRenderer::Blend() const {
    // Assignments keep the blended mesh's capacity, so re-blending allocates nothing.
    _blended.positions = _mesh.positions;
    _blended.normals = _mesh.normals;
    _blended.uvs = _mesh.uvs;
    // Weights do not touch the indices, so they are copied only for a new source; this test must
    // run before _blendedFrom is updated below.
    if (_blended.subMeshes.size() != _mesh.subMeshes.size() || _blendedFrom != _mesh.version()) {
        _blended.subMeshes = _mesh.subMeshes;
    }
    bool normalsMoved = false;
    for (size_t s = 0; s < _mesh.blendShapes.size() && s < _weights.size(); ++s) {
        // Weights read from content have not passed the setter's clamp: 150 counts as 1.0 here, 25
        // as 0.25.
        const float w = Clamp(_weights[s], 0.0f, 100.0f) / 100.0f;
        if (w == 0.0f) {
            continue;
        }
        const BlendShape& shape = _mesh.blendShapes[s];
        const size_t n = std::min(shape.deltaPositions.size(), _blended.positions.size());
        for (size_t i = 0; i < n; ++i) {
            _blended.positions[i] += shape.deltaPositions[i] * w;
        }
        const size_t nn = std::min(shape.deltaNormals.size(), _blended.normals.size());
        for (size_t i = 0; i < nn; ++i) {
            _blended.normals[i] += shape.deltaNormals[i] * w;
        }
        normalsMoved = normalsMoved || nn > 0;
    }
    if (normalsMoved) {
        for (Vec3& n : _blended.normals) {
            // Added offsets change a normal's length; one that cancels out to zero becomes
            // straight up instead of dividing by zero.
            const float l = glm::length(n);
            n = l > 0 ? n / l : Vec3(0, 1, 0);
        }
    }
    _blended.RecalculateBounds();
    _blended.MarkChanged();
    _blendedFrom = _mesh.version();
    _dirty = false;
}

void SkinnedMeshRenderer::OnCopiedFrom(const Component& source) {
    Renderer::OnCopiedFrom(source);
    // The copied mesh may carry the version number last blended here, so the version test alone
    // could miss it.
    _dirty = true;
}

} // namespace engine

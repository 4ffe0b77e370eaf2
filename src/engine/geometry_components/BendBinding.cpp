#include "engine/geometry_components/BendBinding.h"

#include "engine/render/MeshFilter.h"

#include <cmath>

namespace engine {

namespace {

/// Equal up to rounding: a pivot that turns while carrying the object changes the product
/// of the two matrices only in its last bits.
bool SamePlacement(const Mat4& a, const Mat4& b) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const float x = a[c][r], y = b[c][r];
            if (std::abs(x - y) > 1e-5f * (1 + std::abs(x))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

void BendBinding::Describe(Schema<BendBinding>& s) {
    s.Field("deformer", &BendBinding::_deformer)
        .Doc("Bend deformer whose bend this object's mesh follows");
}

void BendBinding::Attach(BendDeformer* deformer) {
    if (_hasRest) {
        Detach();
    }
    _deformer = Ref<BendDeformer>(deformer);
    _hasRest = false;
    SetEnabled(true);
    Refresh();
}

void BendBinding::Detach() {
    MeshFilter* filter = object().Get<MeshFilter>();
    if (filter && _hasRest && filter->mesh().version() == _writtenVersion) {
        Mesh& mesh = filter->mutableMesh();
        mesh.positions = _restPositions;
        mesh.normals = _restNormals;
        mesh.RecalculateBounds();
        mesh.MarkChanged();
    }
    _deformer.Reset();
    _hasRest = false;
}

void BendBinding::OnCopiedFrom(const Component& /*source*/) {
    // The copy bends its own mesh, whose rest shape it takes when it first bends.
    _hasRest = false;
}

void BendBinding::OnPrepare() {
    // A binding made ahead (a slice's) first bends in play: the room for its rest shape is
    // made now, for a mesh up to twice the one it has.
    if (const MeshFilter* filter = object().Get<MeshFilter>()) {
        ReserveRest(2 * filter->mesh().vertexCount() + 64);
    }
}

void BendBinding::ReserveRest(size_t vertices) {
    _restPositions.reserve(vertices);
    _restNormals.reserve(vertices);
}

void BendBinding::CaptureRest(MeshFilter& filter) {
    _restPositions = filter.mesh().positions;
    _restNormals = filter.mesh().normals;
    _hasRest = true;
    _applied = {};
    _appliedPlacement = Mat4(0.0f);
}

bool BendBinding::Refresh() {
    BendDeformer* d = deformer();
    MeshFilter* filter = object().Get<MeshFilter>();
    if (!d || !filter) {
        return false;
    }
    // A mesh changed by someone else (a new cut, a new shape) becomes the new rest shape.
    if (!_hasRest || filter->mesh().version() != _writtenVersion ||
        filter->mesh().vertexCount() != _restPositions.size()) {
        CaptureRest(*filter);
    }
    const BendSettings settings = d->settings();
    const Mat4 placement = d->transform().worldToLocal() * transform().localToWorld();
    if (settings == _applied && SamePlacement(placement, _appliedPlacement) &&
        filter->mesh().version() == _writtenVersion) {
        return false;
    }
    Mesh& mesh = filter->mutableMesh();
    BendPoints(settings, placement, _restPositions, _restNormals, mesh.positions, mesh.normals);
    mesh.RecalculateBounds();
    mesh.MarkChanged();
    _writtenVersion = mesh.version();
    _applied = settings;
    _appliedPlacement = placement;
    return true;
}

} // namespace engine

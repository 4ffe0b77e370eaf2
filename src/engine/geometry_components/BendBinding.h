// Ties the mesh of one object (its MeshFilter) to a BendDeformer. The binding keeps the mesh
// as it was when attached and writes the bent mesh after each frame's updates, tweens
// included, but only when the deformer's values, the placement of the object relative to the
// deformer, or the mesh itself changed since the last write.
//
// Content: { "type": "BendBinding", "deformer": "#pivot" }
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/geometry_components/BendDeformer.h"

namespace engine {

class MeshFilter;

class BendBinding : public Component {
public:
    static void Describe(Schema<BendBinding>& s);

    /// Bends this object's mesh by `deformer` from now on; its current shape is the rest shape.
    void Attach(BendDeformer* deformer);
    /// Stops bending and puts the rest shape back.
    void Detach();
    BendDeformer* deformer() const { return _deformer.GetLive(); }

    /// Writes the bent mesh if something changed; true when it did.
    bool Refresh();

    void AfterUpdate() override { Refresh(); }
    void OnCopiedFrom(const Component& source) override;
    /// Room for the rest shape of its mesh, twice over (see Component::OnPrepare).
    void OnPrepare() override;
    /// Room for a rest shape of `vertices` vertices (a slice's, whose mesh a cut fills later).
    void ReserveRest(size_t vertices);

private:
    void CaptureRest(MeshFilter& filter);

    Ref<BendDeformer> _deformer; // "deformer"
    std::vector<Vec3> _restPositions;
    std::vector<Vec3> _restNormals;
    bool _hasRest = false;
    uint32_t _writtenVersion = 0; // the mesh version our last write left
    BendSettings _applied;
    Mat4 _appliedPlacement{0.0f};
};

} // namespace engine

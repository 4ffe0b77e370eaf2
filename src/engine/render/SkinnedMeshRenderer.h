// A renderer whose mesh is bent by blend shapes: each shape moves the vertices by its offsets
// times its weight (0 to 100), and the renderer draws the blend. The mesh and its shapes come
// from content like a MeshFilter's ({"primitive": ..., "blend_shapes": [...]}); the blend is
// worked out again only when a weight or the mesh changed.
//
// Content: { "type": "SkinnedMeshRenderer", "mesh": {...}, "materials": [...],
//            "blendShapeWeights": [0, 0] }.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
public:
    static void Describe(Schema<SkinnedMeshRenderer>& s);

    /// The mesh without any shape applied.
    const Mesh& sharedMesh() const { return _mesh; }
    void SetSharedMesh(Mesh mesh);
    int blendShapeCount() const { return static_cast<int>(_mesh.blendShapes.size()); }
    /// 0 when there is no such shape.
    float GetBlendShapeWeight(int index) const;
    /// Weights are kept within 0..100; an index without a shape is ignored.
    void SetBlendShapeWeight(int index, float weight);

    /// The blended mesh.
    const Mesh* mesh() const override;

    void OnCopiedFrom(const Component& source) override;

private:
    void Blend() const;

    Mesh _mesh;
    std::vector<float> _weights;
    mutable Mesh _blended;
    mutable bool _dirty = true;
    mutable uint32_t _blendedFrom = 0; // version of _mesh the blend was made from
};

} // namespace engine

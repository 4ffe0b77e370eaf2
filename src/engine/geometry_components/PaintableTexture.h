// A texture painted on an object: made with the component, filled with the fill colour, and
// given to the object's renderer as the main texture of its own material. It is shared by
// reference: any material given this texture shows the paint. Paint spheres paint it every
// frame while the component is enabled (PaintSystem); disabling it is the "stop painting"
// switch. Clear() fills it with the fill colour whenever asked, enabled or not.
//
// Where each texel lies on the mesh (its TexelMap) is baked when the component is created, so
// with the content that is loaded, not in a frame of play; meshes of the same shape share one
// map through the asset library. A mesh that changes its vertex or triangle count later (a cut
// part) is baked again on its next paint.
//
// Lifetime: the texture belongs to the asset library's paint-texture pool, not to the scene,
// so a material that outlives the scene (a shared cut-face material that was handed this
// texture) never points at freed memory; the pool reuses a texture once no painter holds it.
//
// Content: { "type": "PaintableTexture", "width": 256, "height": 256, "fillColor": "#F2545BFF" }
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/geometry/TexelMap.h"
#include "engine/image/Texture.h"

namespace engine {

class PaintTexturePool;

class PaintableTexture : public Component {
public:
    static void Describe(Schema<PaintableTexture>& s);

    /// The painted texture (made on first use; null only for a zero size).
    Texture* texture();
    Color fillColor() const { return _fillColor; }
    void SetFillColor(Color c) { _fillColor = c; }
    /// Fills the whole texture with the fill colour.
    void Clear();

    /// Paints one brush now, where it stands; returns the number of texels changed.
    size_t Paint(const TexelMap::Brush& brush);
    /// Paints the path the brush swept from `fromInMesh` (where it was, in the mesh's own
    /// space) to where it stands now; returns the number of texels changed.
    size_t PaintStroke(Vec3 fromInMesh, const TexelMap::Brush& brush);

    /// Bakes the texel map now if the mesh or the texture size changed since the last bake;
    /// true when there is a map to paint with.
    bool EnsureBaked();
    /// Bakes the texel map again on the next paint (after the mesh's shape changed; a change
    /// of vertex or triangle count is noticed without this).
    void Rebake() { _bakedVertices = SIZE_MAX; }
    /// Counts what made earlier paint stale: clears and bakes. A brush that painted before
    /// the count last changed has to paint again even where it stands.
    uint32_t resets() const { return _resets; }
    /// The object's world bounds (its mesh's), for skipping far brushes.
    Bounds worldBounds() const;

    void OnCreate() override;
    void OnStart() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;
    void OnCopiedFrom(const Component& source) override;

private:
    const Mesh* PaintedMesh() const;
    void ShowOnRenderer();
    void Release();

    int _width = 256;             // "width", texels
    int _height = 256;            // "height"
    Color _fillColor{1, 1, 1, 1}; // "fillColor"

    Texture* _texture = nullptr;
    PaintTexturePool* _pool = nullptr;    // the library's pool `_texture` came from
    std::unique_ptr<Texture> _ownTexture; // only without an asset library to hold it
    // The map painted with: one the asset library shares among meshes of the same shape, or
    // this component's own (a mesh that changed during play, or no library).
    const TexelMap* _map = nullptr;
    std::unique_ptr<TexelMap> _ownMap;
    size_t _bakedVertices = SIZE_MAX, _bakedTriangles = 0;
    uint32_t _resets = 0;
    bool _copied = false; // made by copying another: its mesh is about to be replaced
};

} // namespace engine

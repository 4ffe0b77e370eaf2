// A texture painted on an object: made with the component, filled with the fill colour, and
// given to the object's renderer as the main texture of its own material. It is shared by
// reference: any material given this texture shows the paint. Paint spheres paint it every
// frame while the component is enabled (PaintSystem); disabling it is the "stop painting"
// switch. Clear() fills it with the fill colour whenever asked, enabled or not.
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

class PaintSphere;

class PaintableTexture : public Component {
public:
    static void Describe(Schema<PaintableTexture>& s);

    /// The painted texture (made on first use; null only for a zero size).
    Texture* texture();
    Color fillColor() const { return _fillColor; }
    void SetFillColor(Color c) { _fillColor = c; }
    /// Fills the whole texture with the fill colour.
    void Clear();

    /// Paints one brush now; returns the number of texels changed.
    size_t Paint(const TexelMap::Brush& brush);

    /// What one brush's last paint of this texture saw. Painting is a function of the texels,
    /// the brush and the pose: when a paint changed nothing and none of them has changed since,
    /// painting again would change nothing either, and is skipped.
    struct PaintMemo {
        const Texture* texture = nullptr;
        uint64_t version = 0; // the texture's content version after that paint
        uint32_t bake = 0;
        Mat4 pose{1};
        TexelMap::Brush brush;
        bool settled = false; // that paint changed nothing
    };
    /// Paint for a brush painting every frame (PaintSystem keeps one memo per brush and texture).
    size_t Paint(const TexelMap::Brush& brush, PaintMemo& memo);
    /// Bakes the texel map again on the next paint (after the mesh's shape changed; a change
    /// of vertex or triangle count is noticed without this).
    void Rebake() { _bakedVertices = SIZE_MAX; }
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
    std::unique_ptr<Texture> _ownTexture; // only without an asset library to hold it
    TexelMap _map;
    size_t _bakedVertices = SIZE_MAX, _bakedTriangles = 0;
    uint32_t _bakeCount = 0;
};

} // namespace engine

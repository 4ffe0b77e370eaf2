// A soft contact shadow: a dark, blurred ellipse on the horizontal plane under an object, so
// that it reads as standing on something even where the scene has no floor. It costs one quad
// in one draw call shared by every shadow of the frame, on GL 3.3 and ES 3.0 alike.
//
// By default it measures the object each frame — the footprint and the bottom of the renderers
// on the object and its children — so it follows a block that is cut, a tray whose look is
// swapped, a heap that loses its pieces. A shadow under something that hovers or falls lies on
// a fixed plane instead (`useGround`) and fades as the object rises above it.
//
// Content: { "type": "BlobShadow", "spread": 1.6, "strength": 0.4 }
//          { "type": "BlobShadow", "size": [2, 1.5], "useGround": true, "ground": -1, "fade": 3 }
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/geometry/Mesh.h"

namespace engine {

class Renderer;

/// What a frame draws for one shadow (the render system works it out).
struct ShadowBlob {
    Vec3 center{0, 0, 0}; ///< on its plane, world units
    Vec2 radii{1, 1};     ///< half-axes along world x and z
    float strength = 0;   ///< darkness at the middle, 0 to 1
};

class BlobShadow : public Component {
public:
    /// Half-axes along world x and z; zero: the measured footprint times `spread`.
    Vec2 size{0, 0};
    float spread = 1.6f;
    /// Darkness at the middle: 0 none, 1 the full shadow colour.
    float strength = 0.4f;
    /// Lie on the world plane y = `ground` instead of under the object's own bottom.
    bool useGround = false;
    float ground = 0;
    /// With `useGround`: the height above the plane at which the shadow has faded away (0:
    /// it never fades).
    float fade = 0;

    static void Describe(Schema<BlobShadow>& s);
    void OnActivate() override;
    void OnDeactivate() override;

    /// This frame's shadow; false when there is nothing to cast it (no renderer shown, faded
    /// out). `scratch` is reused between calls, so that a frame allocates nothing.
    bool Measure(ShadowBlob& out, std::vector<Renderer*>& scratch) const;
};

/// Blob shadows on active objects, in no fixed order.
const std::vector<BlobShadow*>& ActiveBlobShadows();

} // namespace engine

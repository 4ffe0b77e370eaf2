// Paints once per frame: every enabled paint sphere into every enabled paintable texture
// whose object it reaches. Add it to the world with an order before the render system's, so
// that the frame shows this frame's paint:
//     world.AddSystem(std::make_unique<engine::PaintSystem>(), order);
#pragma once

#include <vector>

#include "engine/core/World.h"
#include "engine/geometry/PaintableTexture.h"

namespace engine {

class PaintSphere;
class PaintableTexture;

class PaintSystem : public System {
public:
    /// The world's paint system, or null when it has none.
    static PaintSystem* Of(World& world);

    void FrameLate() override { PaintAll(); }
    /// One round of painting; returns the texels changed.
    size_t PaintAll();

    // Registration by the components while they are enabled on active objects.
    void Add(PaintSphere& sphere);
    void Remove(PaintSphere& sphere);
    void Add(PaintableTexture& texture);
    void Remove(PaintableTexture& texture);

private:
    std::vector<PaintSphere*> _spheres;
    std::vector<PaintableTexture*> _textures;
    // One per (texture, sphere), texture-major; forgotten whenever either list changes.
    std::vector<PaintableTexture::PaintMemo> _memos;
};

} // namespace engine

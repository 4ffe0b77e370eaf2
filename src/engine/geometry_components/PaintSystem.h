// Paints once per frame: every enabled paint sphere into every enabled paintable texture
// whose object it reaches. Add it to the world with an order before the render system's, so
// that the frame shows this frame's paint:
//     world.AddSystem(std::make_unique<engine::PaintSystem>(), order);
//
// A brush paints the path it swept relative to each mesh since the last frame (a capsule in the
// mesh's own space), so a fast brush, or a mesh running past a still one, leaves an unbroken
// line. A brush that has not moved relative to a mesh, with the same colour and size, paints
// nothing there: it laid that paint already. Clearing or re-baking a texture makes the brushes
// on it paint once more where they stand.
#pragma once

#include <vector>

#include "engine/core/World.h"
#include "engine/geometry/TexelMap.h"

namespace engine {

class PaintSphere;
class PaintableTexture;

class PaintSystem : public System {
public:
    /// The current world's paint system, or null when it has none.
    static PaintSystem* CurrentOrNull() { return CurrentSystemOrNull<PaintSystem>(); }

    void FrameLate() override { PaintAll(); }
    /// One round of painting; returns the texels changed.
    size_t PaintAll();

    /// The object, and everything under it, was put somewhere else rather than moved there:
    /// its brushes and textures start afresh where they now are, with no stroke from where
    /// they were. Call it after a teleport while painting is on.
    void Lift(const SceneObject& object);

    /// A sphere built inactive will start painting in a frame of play: room for one more is
    /// made now, so that its start allocates nothing.
    void ExpectSphere();

    // Registration by the components while they are enabled on active objects.
    void Add(PaintSphere& sphere);
    void Remove(PaintSphere& sphere);
    void Add(PaintableTexture& texture);
    void Remove(PaintableTexture& texture);

private:
    /// One brush on one texture: where it was last, relative to the mesh, and what it laid.
    struct Memo {
        bool placed = false;  // `place` holds where the brush was in the last round
        bool painted = false; // the paint at `place` with the values below is on the texture
        Vec3 place{0, 0, 0};  // the brush's centre in the mesh's own space
        Mat3 linear{1};       // the mesh's scale and turn then
        Color color{0, 0, 0, 0};
        float radius = 0, hardness = 0;
        uint32_t resets = 0; // the texture's resets() after that paint
    };
    Memo& MemoOf(size_t texture, size_t sphere) {
        return _memos[texture * _spheres.size() + sphere];
    }

    std::vector<PaintSphere*> _spheres;
    std::vector<PaintableTexture*> _textures;
    // One per (texture, sphere), texture-major; kept while both stay registered.
    std::vector<Memo> _memos;
    std::vector<Memo> _scratch;
    size_t _roomForSpheres = 0; // the most spheres the lists have room for
};

} // namespace engine

// What one frame draws, gathered by the render system and handed to a backend (the GL one in
// render/gl, or none in headless runs). Plain data: pointers stay valid for the frame only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/geometry/Mesh.h"
#include "engine/math/Math.h"
#include "engine/render/BlobShadow.h"

namespace engine {

class Material;
class ParticleSystem;
struct UiDrawList;

struct DrawItem {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    Mat4 model{1.0f};
    /// Distance along the camera's view axis to the bounds' centre.
    float depth = 0;
    /// The renderer's object id, which names its mesh on the GPU.
    uint64_t key = 0;
    /// Opaque draws: the nearest depth among the draws with the same program, and among those
    /// with the same material, which order the batches near to far.
    float programNear = 0;
    float materialNear = 0;
};

struct RenderView {
    bool valid = false; ///< false: no camera; only the UI is drawn
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 position{0, 0, 0};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    Color background{0, 0, 0, 1};
};

struct RenderFrame {
    int width = 0; ///< pixels
    int height = 0;
    RenderView camera;
    const Material* skybox = nullptr;
    Vec3 lightDirection{0, -1, 0}; ///< the way light travels, unit length
    Color lightColor{1, 1, 1, 1};  ///< times intensity
    Color ambientSky{0.4f, 0.4f, 0.4f, 1};
    Color ambientGround{0.4f, 0.4f, 0.4f, 1};
    float time = 0; ///< game seconds, for shaders that move
    /// Only draws whose bounds reach into the view. Sorted by render queue, then in batches of
    /// one program and within them of one material, each batch and each draw in it near to far.
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent; ///< sorted by render queue, then back to front
    /// Draws outside the view, in no order: not drawn, but their meshes are kept on the GPU
    /// so that coming into view (the runner's course ahead) never uploads in a frame of play.
    std::vector<DrawItem> offView;
    /// Contact shadows, drawn over the opaque meshes and the sky, under the transparent ones.
    std::vector<ShadowBlob> shadows;
    std::vector<const ParticleSystem*> particles;
    const UiDrawList* ui = nullptr;
    /// The first frame drawn of a scene just loaded (or of the run): it pays for the load
    /// already, so one-time work that would stall a later frame is best done in it.
    bool sceneStart = false;
};

/// Draw calls and triangles of the last frame.
struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int textureUploads = 0;
    /// Triangles copied from the picture of still draws instead of being drawn.
    int keptTriangles = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Draw(const RenderFrame& frame) = 0;
    virtual RenderStats stats() const = 0;
};

} // namespace engine

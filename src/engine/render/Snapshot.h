// Pictures of objects for the UI: a template (a trophy, a level's finished object) drawn once
// into a texture, transparent around it, for the failure panel's picture of the object asked
// for and the trophy room's progress silhouettes.
//
// Drawing happens on the CPU with a small depth-buffered rasteriser, so that pictures exist
// in headless runs too, look the same on every device, and need no GL context at load time.
// The object is seen through an orthographic camera turned by `viewEuler` and fitted to the
// image; it is lit by the frame's default light and a soft ambient.
#pragma once

#include <memory>

#include "engine/image/Texture.h"
#include "engine/math/Math.h"

namespace engine {

class SceneObject;
class Template;

struct SnapshotOptions {
    int width = 256;  ///< pixels
    int height = 256; ///< pixels
    /// Turn of the viewing camera, Euler degrees; (0, 0, 0) looks along +z at the object.
    Vec3 viewEuler{12, -20, 0};
    /// Share of the picture's smaller side left empty around the object, on each side.
    float padding = 0.06f;
    /// Every covered pixel takes `silhouetteColor` (progress pictures).
    bool silhouette = false;
    Color silhouetteColor{1, 1, 1, 1};
    /// Samples per pixel along each axis (2: 4 samples), for smooth edges.
    int supersample = 2;
};

/// Draws the renderers of `root` and its active descendants into `out` (resized to the
/// options' size). Pixels the object does not cover get alpha 0.
void RenderObjectToTexture(const SceneObject& root, const SnapshotOptions& options, Texture& out);

/// Builds the template without running any of its components (nothing of it reaches the
/// game), draws it as above, and removes it again. Null when the template cannot be built.
std::unique_ptr<Texture> RenderTemplateToTexture(const Template& t, const SnapshotOptions& options);

} // namespace engine

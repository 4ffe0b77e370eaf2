// The scene's directional light: it shines along its object's +z (forward) axis. The first
// enabled light on an active object lights the frame; without one, a soft warm light from the
// upper left is used, so that an unlit scene is never black.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class Light : public Component {
public:
    Color color{1.0f, 0.96f, 0.9f, 1};
    float intensity = 1;

    static void Describe(Schema<Light>& s);
    /// The light that lights the frame, or null.
    static Light* Main();
    /// World direction the light travels in (unit length).
    Vec3 direction() const { return transform().forward(); }

    void OnActivate() override;
    void OnDeactivate() override;
};

/// The direction of the light used when a scene has none: down, right and away from the
/// viewer of an unrotated camera.
Vec3 DefaultLightDirection();

} // namespace engine

// A perspective camera on a scene object: it looks along the object's +z with +y up. Screen
// points are pixels from the bottom-left corner of Screen::Current(); the depth of a screen point
// is the distance along the camera's view axis.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/math/Ray.h"

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60; ///< vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color backgroundColor{0.2f, 0.2f, 0.25f, 1};
    /// Draw order among cameras; higher draws later.
    float depth = 0;

    static void Describe(Schema<Camera>& s);

    /// The camera the game draws with: the first live, enabled camera tagged "MainCamera",
    /// else the first live, enabled camera; null when there is none.
    static Camera* Main();

    float aspect() const;
    /// The ray from the near plane through a screen point (pixels from the bottom left); what a
    /// press on the 3D scene casts with Physics::Raycast.
    Ray ScreenPointToRay(Vec2 screenPixels) const;
    /// x, y in pixels; z the distance in front of the camera along its view axis.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screenPixelsAndDepth) const;

    /// World to view space, in the engine's left-handed axes (+z in front of the camera).
    Mat4 ViewMatrix() const;
    /// View space to OpenGL clip space (which looks down -z: the flip happens here, once).
    Mat4 ProjectionMatrix() const;

    void OnActivate() override;
    void OnDeactivate() override;
};

} // namespace engine

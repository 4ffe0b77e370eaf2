// A brush that paints every enabled PaintableTexture around it, every frame while it is
// enabled (PaintSystem does the painting): a sphere at its object's world position.
//
// Content: { "type": "PaintSphere", "radius": 0.4, "color": [1, 0.3, 0.3, 1], "hardness": 1 }
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class PaintSphere : public Component {
public:
    static void Describe(Schema<PaintSphere>& s);

    float radius = 0.5f; ///< world units
    Color color{1, 1, 1, 1};
    /// Share of the radius painted at full strength; the rest fades out (1: a hard edge).
    float hardness = 1;

    void SetColor(Color c) { color = c; }
    Vec3 worldPosition() const { return transform().position(); }

    void OnActivate() override;
    void OnCreate() override;
    void OnDeactivate() override;
    /// Makes room for it among the painters (see Component::OnPrepare).
    void OnPrepare() override;
};

} // namespace engine

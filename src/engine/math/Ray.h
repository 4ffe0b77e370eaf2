// A ray and a plane, shared by cameras, ray casts and the slicer.
#pragma once

#include "engine/math/Math.h"

namespace engine {

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1}; ///< unit length
    Vec3 PointAt(float distance) const { return origin + direction * distance; }
};

/// The points p with dot(normal, p) + distance == 0; normal has unit length.
struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0;

    static Plane FromPointNormal(Vec3 point, Vec3 normal) {
        const Vec3 n = glm::normalize(normal);
        return {n, -glm::dot(n, point)};
    }
    /// Positive on the side the normal points to.
    float SignedDistance(Vec3 p) const { return glm::dot(normal, p) + distance; }
    bool Raycast(const Ray& ray, float& enter) const {
        const float d = glm::dot(normal, ray.direction);
        if (d > -1e-8f && d < 1e-8f) {
            enter = 0;
            return false;
        }
        enter = -SignedDistance(ray.origin) / d;
        return enter > 0;
    }
};

} // namespace engine

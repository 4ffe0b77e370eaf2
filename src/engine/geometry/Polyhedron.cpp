// A convex solid from its corners and faces, as a generator writes it (the shards of a
// fractured layer): each face is a list of corner indices in order around it. Faces are turned
// to face away from the solid's middle, so content may list them either way round, and each
// gets its own corners with its own normal (flat shading) and its own cell of the texture.
#include <cmath>

#include "engine/geometry/Primitives.h"

namespace engine {

Mesh MakePolyhedron(const PolyhedronShape& shape) {
    Mesh mesh;
    mesh.subMeshes.resize(1);
    if (shape.points.empty() || shape.faces.empty()) {
        return mesh;
    }
    Vec3 middle(0);
    for (const Vec3& p : shape.points) {
        middle += p;
    }
    middle /= static_cast<float>(shape.points.size());

    const int columns =
        static_cast<int>(std::ceil(std::sqrt(static_cast<float>(shape.faces.size()))));
    const int rows = (static_cast<int>(shape.faces.size()) + columns - 1) / columns;
    const Vec2 grid(static_cast<float>(columns), static_cast<float>(rows));
    std::vector<uint32_t> ring;
    for (size_t f = 0; f < shape.faces.size(); ++f) {
        ring.clear();
        for (int index : shape.faces[f]) {
            if (index >= 0 && static_cast<size_t>(index) < shape.points.size()) {
                ring.push_back(static_cast<uint32_t>(index));
            }
        }
        if (ring.size() < 3) {
            continue;
        }
        // Newell's normal: the polygon's area vector, sound for any simple polygon.
        Vec3 area(0), centre(0);
        for (size_t i = 0; i < ring.size(); ++i) {
            const Vec3& a = shape.points[ring[i]];
            const Vec3& b = shape.points[ring[(i + 1) % ring.size()]];
            area += glm::cross(a, b);
            centre += a;
        }
        centre /= static_cast<float>(ring.size());
        const float length = glm::length(area);
        if (length <= 1e-12f) {
            continue; // no area: all corners on one line
        }
        Vec3 normal = area / length;
        if (glm::dot(normal, centre - middle) < 0) {
            normal = -normal;
        }
        // Wound so that cross(b - a, c - a) points out, the way the area vector then points.
        const bool reversed = glm::dot(area, normal) < 0;

        const Vec3 helper = std::abs(normal.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
        const Vec3 u = glm::normalize(glm::cross(helper, normal));
        const Vec3 v = glm::cross(normal, u);
        Vec2 low(INFINITY), high(-INFINITY);
        for (uint32_t r : ring) {
            const Vec2 q(glm::dot(shape.points[r], u), glm::dot(shape.points[r], v));
            low = glm::min(low, q);
            high = glm::max(high, q);
        }
        const Vec2 span = glm::max(high - low, Vec2(1e-6f));
        const Vec2 cell(static_cast<float>(f % static_cast<size_t>(columns)),
                        static_cast<float>(f / static_cast<size_t>(columns)));
        const auto first = static_cast<uint32_t>(mesh.positions.size());
        for (size_t i = 0; i < ring.size(); ++i) {
            const Vec3& p = shape.points[ring[reversed ? ring.size() - 1 - i : i]];
            const Vec2 q(glm::dot(p, u), glm::dot(p, v));
            // A margin of a tenth of the cell keeps filtering from bleeding between faces.
            mesh.positions.push_back(p);
            mesh.normals.push_back(normal);
            mesh.uvs.push_back((cell + (q - low) / span * 0.8f + 0.1f) / grid);
        }
        for (uint32_t i = 1; i + 1 < ring.size(); ++i) {
            mesh.subMeshes[0].insert(mesh.subMeshes[0].end(), {first, first + i, first + i + 1});
        }
    }
    mesh.RecalculateBounds();
    mesh.MarkChanged();
    return mesh;
}

} // namespace engine

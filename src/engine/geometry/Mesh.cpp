#include "engine/geometry/Mesh.h"

namespace engine {

size_t Mesh::triangleCount() const {
    size_t n = 0;
    for (const auto& s : subMeshes) {
        n += s.size() / 3;
    }
    return n;
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        _bounds = {};
        return;
    }
    _bounds = {positions[0], positions[0]};
    for (const Vec3& p : positions) {
        _bounds.Encapsulate(p);
    }
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3(0));
    for (const auto& indices : subMeshes) {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Vec3& a = positions[indices[i]];
            const Vec3& b = positions[indices[i + 1]];
            const Vec3& c = positions[indices[i + 2]];
            // Left-handed, clockwise front faces seen from outside: (b - a) x (c - a) points out.
            const Vec3 n = glm::cross(b - a, c - a);
            normals[indices[i]] += n;
            normals[indices[i + 1]] += n;
            normals[indices[i + 2]] += n;
        }
    }
    for (Vec3& n : normals) {
        const float l = glm::length(n);
        n = l > 0 ? n / l : Vec3(0, 1, 0);
    }
    MarkChanged();
}

} // namespace engine

/*
 * Measures a mesh without changing it. Volume and area are sums over the triangles in double
 * precision; the edge count first gives vertices at equal positions a common id, then tallies how
 * often each edge is run in either direction. Indices must lie within the positions, as they are
 * not checked here.
 */
#include "engine/geometry/MeshChecks.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// A position as the bits of its floats, so equality and hash agree. Only exact matches weld; a
// difference in the last bit makes two places.
struct PositionKey {
    uint32_t x, y, z;
    friend bool operator==(const PositionKey&, const PositionKey&) = default;
};

struct PositionHash {
    size_t operator()(const PositionKey& k) const {
        return (static_cast<size_t>(k.x) * 73856093u) ^ (static_cast<size_t>(k.y) * 19349663u) ^
               (static_cast<size_t>(k.z) * 83492791u);
    }
};

PositionKey KeyOf(Vec3 p) {
    // +0 and -0 are the same place.
    p += Vec3(0.0f);
    PositionKey k{};
    std::memcpy(&k.x, &p.x, 4);
    std::memcpy(&k.y, &p.y, 4);
    std::memcpy(&k.z, &p.z, 4);
    return k;
}

/// One id per distinct position.
std::vector<uint32_t> WeldedIds(const Mesh& mesh) {
    std::unordered_map<PositionKey, uint32_t, PositionHash> ids;
    std::vector<uint32_t> out(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        // The id offered is the number of ids so far, and emplace ignores it for a known position:
        // A, B, A gives 0, 1, 0.
        out[i] =
            ids.emplace(KeyOf(mesh.positions[i]), static_cast<uint32_t>(ids.size())).first->second;
    }
    return out;
}

} // namespace

double MeshVolume(const Mesh& mesh) {
    double sum = 0;
    for (const auto& indices : mesh.subMeshes) {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const glm::dvec3 a(mesh.positions[indices[i]]);
            const glm::dvec3 b(mesh.positions[indices[i + 1]]);
            const glm::dvec3 c(mesh.positions[indices[i + 2]]);
            // Six times the signed volume of the tetrahedron from the origin to the triangle. Over
            // a closed surface the parts outside cancel; over an open one the sum depends on where
            // the origin lies.
            sum += glm::dot(a, glm::cross(b, c));
        }
    }
    return sum / 6.0;
}

double MeshArea(const Mesh& mesh) {
    double sum = 0;
    for (const auto& indices : mesh.subMeshes) {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const glm::dvec3 a(mesh.positions[indices[i]]);
            const glm::dvec3 b(mesh.positions[indices[i + 1]]);
            const glm::dvec3 c(mesh.positions[indices[i + 2]]);
            sum += glm::length(glm::cross(b - a, c - a)) * 0.5;
        }
    }
    return sum;
}

size_t UnmatchedEdgeCount(const Mesh& mesh) {
    const std::vector<uint32_t> id = WeldedIds(mesh);
    // Count of a->b minus count of b->a per undirected edge, and the total uses.
    std::unordered_map<uint64_t, int> balance;
    std::unordered_map<uint64_t, int> uses;
    for (const auto& indices : mesh.subMeshes) {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const uint32_t v[3] = {id[indices[i]], id[indices[i + 1]], id[indices[i + 2]]};
            if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) {
                continue;
            }
            for (int e = 0; e < 3; ++e) {
                const uint32_t a = v[e];
                const uint32_t b = v[(e + 1) % 3];
                // The smaller id goes in the high half, so 2->5 and 5->2 share one key and their
                // balance returns to 0.
                const uint64_t key = a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
                balance[key] += a < b ? 1 : -1;
                uses[key] += 1;
            }
        }
    }
    size_t unmatched = 0;
    for (const auto& [key, n] : uses) {
        const int b = balance[key];
        // Closed and consistently wound: each edge used twice, once each way.
        if (n != 2 || b != 0) {
            // Adds the edge's uses: 1 on the rim of a hole, 2 for neighbours wound against each
            // other, 3 where three triangles meet.
            unmatched += static_cast<size_t>(n);
        }
    }
    return unmatched;
}

} // namespace engine

/*
 * Edits a mesh and keeps what is derived from its arrays, the box and the normals, in step with
 * them. The arrays are public, so code that writes to them directly must call the Recalculate
 * methods and MarkChanged itself. Clearing, appending and recalculating normals take a new version
 * on their own; RecalculateBounds and Reserve do not.
 */
#include "engine/geometry/Mesh.h"

namespace engine {

uint32_t Mesh::NewVersion() {
    // Main thread only, like everything that touches meshes.
    static uint32_t counter = 0;
    // Counts from 1, so 0 is not handed out before the counter wraps.
    return ++counter;
}

size_t Mesh::triangleCount() const {
    size_t n = 0;
    for (const auto& s : subMeshes) {
        // Rounds down: one or two leftover indices form no triangle, and the triangle loops below
        // skip them as well.
        n += s.size() / 3;
    }
    return n;
}

void Mesh::MarkChanged() {
    _version = NewVersion();
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        _bounds = {};
        return;
    }
    // Starts at a real vertex, since the default box would pull the origin in: a mesh from x = 5
    // to 6 would get 0 to 6.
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
            // Added at full length, which is twice the triangle's area: a right triangle with legs
            // of 2 weighs 4 against 1 for legs of 1.
            normals[indices[i]] += n;
            normals[indices[i + 1]] += n;
            normals[indices[i + 2]] += n;
        }
    }
    for (Vec3& n : normals) {
        const float l = glm::length(n);
        // A vertex that no triangle uses, or whose sum cancels out, gets an up vector instead of a
        // division by zero.
        n = l > 0 ? n / l : Vec3(0, 1, 0);
    }
    MarkChanged();
}

void Mesh::Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    for (auto& s : subMeshes) {
        s.clear();
    }
    subMeshes.clear();
    blendShapes.clear();
    _bounds = {};
    MarkChanged();
}

void Mesh::ClearKeepingSubMeshes() {
    positions.clear();
    normals.clear();
    uvs.clear();
    for (auto& s : subMeshes) {
        s.clear();
    }
    blendShapes.clear();
    _bounds = {};
    MarkChanged();
}

void Mesh::Reserve(size_t vertices, size_t subMeshCount, size_t indices) {
    positions.reserve(vertices);
    normals.reserve(vertices);
    uvs.reserve(vertices);
    // Only grows the list; existing sub-meshes beyond the count asked for stay.
    if (subMeshes.size() < subMeshCount) {
        subMeshes.resize(subMeshCount);
    }
    for (auto& s : subMeshes) {
        s.reserve(indices);
    }
}

void Mesh::Append(const Mesh& other, const Mat4& transform, size_t firstSubMesh) {
    // Taken before any vertex is added: with 24 vertices present, index 3 of the other mesh
    // becomes 27.
    const auto base = static_cast<uint32_t>(positions.size());
    const Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(transform)));
    // A mirroring transform turns the surface inside out; swapping two corners keeps the
    // triangles facing outward.
    const bool mirrored = glm::determinant(Mat3(transform)) < 0;
    // Vertex attributes stay aligned: a part without normals or UVs gets filler values.
    const bool keepNormals = !normals.empty() || positions.empty();
    // A mesh that has vertices but no UVs stays without them, because a list begun now would line
    // up with the wrong vertices.
    const bool keepUvs = !uvs.empty() || positions.empty();
    for (size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(Vec3(transform * Vec4(other.positions[i], 1)));
        if (keepNormals) {
            const Vec3 n =
                i < other.normals.size() ? normalMatrix * other.normals[i] : Vec3(0, 1, 0);
            const float l = glm::length(n);
            normals.push_back(l > 0 ? n / l : Vec3(0, 1, 0));
        }
        if (keepUvs) {
            uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2(0));
        }
    }
    if (subMeshes.size() < firstSubMesh + other.subMeshes.size()) {
        subMeshes.resize(firstSubMesh + other.subMeshes.size());
    }
    for (size_t s = 0; s < other.subMeshes.size(); ++s) {
        std::vector<uint32_t>& into = subMeshes[firstSubMesh + s];
        const std::vector<uint32_t>& from = other.subMeshes[s];
        for (size_t i = 0; i + 2 < from.size(); i += 3) {
            into.push_back(base + from[i]);
            into.push_back(base + (mirrored ? from[i + 2] : from[i + 1]));
            into.push_back(base + (mirrored ? from[i + 1] : from[i + 2]));
        }
    }
    RecalculateBounds();
    MarkChanged();
}

} // namespace engine

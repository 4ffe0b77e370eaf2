// [SECTION] builder helpers, boxes, round shapes (sphere, cylinder, torus, lathe, capsule),
// extrusion, plane and composite.
#include "engine/geometry/Primitives.h"

#include <algorithm>
#include <cmath>

#include "engine/geometry/Triangulate.h"

namespace engine {

namespace {

// ---- builder helpers ------------------------------------------------------------------------

class Builder {
public:
    explicit Builder(Mesh& mesh, size_t subMeshes = 1) : _mesh(mesh) {
        _mesh.subMeshes.resize(subMeshes);
    }

    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        _mesh.positions.push_back(p);
        _mesh.normals.push_back(n);
        _mesh.uvs.push_back(uv);
        return static_cast<uint32_t>(_mesh.positions.size() - 1);
    }
    /// A triangle, dropped when two corners sit at the same place (poles, collapsed spans).
    void Triangle(uint32_t a, uint32_t b, uint32_t c, size_t subMesh = 0) {
        const Vec3& pa = _mesh.positions[a];
        const Vec3& pb = _mesh.positions[b];
        const Vec3& pc = _mesh.positions[c];
        if (pa == pb || pb == pc || pc == pa) {
            return;
        }
        std::vector<uint32_t>& s = _mesh.subMeshes[subMesh];
        s.push_back(a);
        s.push_back(b);
        s.push_back(c);
    }
    /// Corners in order around the quad; counter-clockwise in (u, v) when u x v is outward.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, size_t subMesh = 0) {
        Triangle(a, b, c, subMesh);
        Triangle(a, c, d, subMesh);
    }
    /// A grid of quads over rows x columns of vertices made by `vertex(i, j)` (row-major);
    /// the step along columns (j) crossed with the step along rows (i) must point outward.
    template <class F> void Grid(int rows, int columns, F&& vertex, size_t subMesh = 0) {
        const auto first = static_cast<uint32_t>(_mesh.positions.size());
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                vertex(i, j);
            }
        }
        auto at = [&](int i, int j) { return first + static_cast<uint32_t>(i * columns + j); };
        for (int i = 0; i + 1 < rows; ++i) {
            for (int j = 0; j + 1 < columns; ++j) {
                Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), subMesh);
            }
        }
    }
    void Finish() {
        _mesh.RecalculateBounds();
        _mesh.MarkChanged();
    }

private:
    Mesh& _mesh;
};

Vec3 SafeNormalize(Vec3 v, Vec3 fallback = Vec3(0, 1, 0)) {
    const float l = glm::length(v);
    return l > 1e-20f ? v / l : fallback;
}

/// The six faces of a box: outward normal and two in-plane axes with u x v = normal.
struct BoxFace {
    int normalAxis;
    float sign;
    int uAxis, vAxis;
};
constexpr BoxFace kBoxFaces[6] = {
    {0, +1, 1, 2}, {0, -1, 2, 1}, {1, +1, 2, 0}, {1, -1, 0, 2}, {2, +1, 0, 1}, {2, -1, 1, 0},
};

/// UV of (s, t) in 0..1 on face f: one cell of a 3 x 2 atlas, kept off the cell borders so
/// that filtering does not bleed between faces.
Vec2 BoxUv(int face, float s, float t, bool atlas) {
    if (!atlas) {
        return {s, t};
    }
    constexpr float pad = 1.0f / 64;
    const float cu = static_cast<float>(face % 3) / 3.0f;
    const float cv = static_cast<float>(face / 3) / 2.0f;
    return {cu + (pad + s * (1 - 2 * pad)) / 3.0f, cv + (pad + t * (1 - 2 * pad)) / 2.0f};
}

int AtLeast(int v, int lo) {
    return std::max(v, lo);
}

/// (cos, sin) of step k of n around a circle; step n is exactly step 0, so seams close.
Vec2 Around(int k, int n) {
    const float a = 2 * kPi * static_cast<float>(k % n) / static_cast<float>(n);
    return {std::cos(a), std::sin(a)};
}

// ---- round shapes ---------------------------------------------------------------------------

struct ProfilePoint {
    Vec2 p;      // (radius, height)
    Vec2 normal; // outward, in the (radius, height) plane
    float v;     // texture coordinate along the profile
};

/// A profile as rows of a surface of revolution: creases duplicate a point with each side's
/// normal, smooth points share the average.
std::vector<ProfilePoint> ProfileRows(std::span<const Vec2> profile, float smoothAngleDegrees) {
    std::vector<ProfilePoint> rows;
    const size_t n = profile.size();
    std::vector<float> along(n, 0);
    for (size_t i = 1; i < n; ++i) {
        along[i] = along[i - 1] + glm::length(profile[i] - profile[i - 1]);
    }
    const float total = along[n - 1] > 0 ? along[n - 1] : 1;
    auto segmentNormal = [&](size_t s) {
        const Vec2 d = profile[s + 1] - profile[s];
        const float l = glm::length(d);
        return l > 0 ? Vec2(d.y, -d.x) / l : Vec2(1, 0);
    };
    const float cosSmooth = std::cos(smoothAngleDegrees * kDegToRad);
    for (size_t i = 0; i < n; ++i) {
        const float v = along[i] / total;
        if (i == 0 || i == n - 1) {
            rows.push_back({profile[i], segmentNormal(i == 0 ? 0 : n - 2), v});
            continue;
        }
        const Vec2 a = segmentNormal(i - 1);
        const Vec2 b = segmentNormal(i);
        if (glm::dot(a, b) >= cosSmooth) {
            const Vec2 m = a + b;
            const float l = glm::length(m);
            rows.push_back({profile[i], l > 0 ? m / l : a, v});
        } else {
            rows.push_back({profile[i], a, v});
            rows.push_back({profile[i], b, v});
        }
    }
    return rows;
}

/// Revolves rows about the y axis. Rows must run so that the enclosed region is on their
/// left in the (radius, height) plane (counter-clockwise with the axis).
void Revolve(Builder& b, std::span<const ProfilePoint> rows, int segments, Vec2 uvOrigin,
             Vec2 uvSize) {
    // Rows around the axis, columns along the profile: profile step x turn step points out.
    b.Grid(segments + 1, static_cast<int>(rows.size()), [&](int i, int j) {
        const ProfilePoint& r = rows[static_cast<size_t>(j)];
        const Vec2 cs = Around(i, segments);
        const float c = cs.x, s = cs.y;
        b.Vertex(Vec3(r.p.x * c, r.p.y, r.p.x * s),
                 SafeNormalize(Vec3(r.normal.x * c, r.normal.y, r.normal.x * s)),
                 uvOrigin +
                     uvSize * Vec2(static_cast<float>(i) / static_cast<float>(segments), r.v));
    });
}

/// A flat disc closing a surface of revolution at height y, facing up or down.
void Disc(Builder& b, float radius, float y, int segments, bool up, Vec2 uvCentre, float uvRadius) {
    const Vec3 n(0, up ? 1.0f : -1.0f, 0);
    const uint32_t centre = b.Vertex(Vec3(0, y, 0), n, uvCentre);
    std::vector<uint32_t> ring;
    for (int j = 0; j <= segments; ++j) {
        const Vec2 cs = Around(j, segments);
        const float c = cs.x, s = cs.y;
        ring.push_back(
            b.Vertex(Vec3(radius * c, y, radius * s), n, uvCentre + uvRadius * Vec2(c, s)));
    }
    for (int j = 0; j < segments; ++j) {
        if (up) {
            b.Triangle(centre, ring[static_cast<size_t>(j + 1)], ring[static_cast<size_t>(j)]);
        } else {
            b.Triangle(centre, ring[static_cast<size_t>(j)], ring[static_cast<size_t>(j + 1)]);
        }
    }
}

/// Twice the area enclosed by a profile and the axis (positive: counter-clockwise).
double ProfileArea(std::span<const Vec2> profile) {
    std::vector<Vec2> loop(profile.begin(), profile.end());
    loop.push_back(Vec2(0, profile.back().y));
    loop.push_back(Vec2(0, profile.front().y));
    double sum = 0;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        sum += double(loop[j].x) * loop[i].y - double(loop[i].x) * loop[j].y;
    }
    return sum;
}

// ---- extrusion ------------------------------------------------------------------------------

/// Points moved `distance` to the left of the loop's direction (into the solid for an
/// outline running counter-clockwise and a hole running clockwise).
std::vector<Vec2> Inset(std::span<const Vec2> loop, float distance) {
    const size_t n = loop.size();
    std::vector<Vec2> out(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2 prev = loop[(i + n - 1) % n], p = loop[i], next = loop[(i + 1) % n];
        auto left = [](Vec2 d) {
            const float l = glm::length(d);
            return l > 0 ? Vec2(-d.y, d.x) / l : Vec2(0);
        };
        const Vec2 n1 = left(p - prev), n2 = left(next - p);
        const Vec2 m = n1 + n2;
        const float ml = glm::length(m);
        if (ml < 1e-6f) {
            out[i] = p + n1 * distance;
            continue;
        }
        const Vec2 dir = m / ml;
        // Sharp corners would shoot far out; three bevel widths is plenty.
        const float len = std::min(distance / std::max(glm::dot(dir, n1), 1e-3f), 3 * distance);
        out[i] = p + dir * len;
    }
    return out;
}

double SignedArea(std::span<const Vec2> loop) {
    double sum = 0;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        sum += double(loop[j].x) * loop[i].y - double(loop[i].x) * loop[j].y;
    }
    return sum * 0.5;
}

/// Side walls of one loop between heights z0 and z1, going from loop `from` at z0 to loop
/// `to` at z1 (the same loop for a straight wall, the inset for a chamfer).
void Wall(Builder& b, std::span<const Vec2> from, std::span<const Vec2> to, float z0, float z1,
          std::span<const Vec2> sideNormals, const std::vector<bool>& smooth, float zTilt0,
          float zTilt1, float uStart, float uPerLength, float v0, float v1) {
    const size_t n = from.size();
    float u = uStart;
    for (size_t i = 0; i < n; ++i) {
        const size_t k = (i + 1) % n;
        const Vec2 edge = from[k] - from[i];
        const float len = glm::length(edge);
        const Vec2 flat = len > 0 ? Vec2(edge.y, -edge.x) / len : Vec2(0);
        auto normalAt = [&](size_t corner, float tilt) {
            const Vec2 s = smooth[corner] ? sideNormals[corner] : flat;
            return SafeNormalize(Vec3(s, 0) + Vec3(0, 0, tilt));
        };
        const float u1 = u + len * uPerLength;
        const uint32_t a = b.Vertex(Vec3(from[i], z0), normalAt(i, zTilt0), {u, v0});
        const uint32_t c = b.Vertex(Vec3(from[k], z0), normalAt(k, zTilt0), {u1, v0});
        const uint32_t d = b.Vertex(Vec3(to[k], z1), normalAt(k, zTilt1), {u1, v1});
        const uint32_t e = b.Vertex(Vec3(to[i], z1), normalAt(i, zTilt1), {u, v1});
        b.Quad(a, c, d, e);
        u = u1;
    }
}

} // namespace

// ---- boxes ------------------------------------------------------------------------------------

Mesh MakeBox(const BoxShape& shape) {
    Mesh mesh;
    Builder b(mesh);
    const Vec3 half = glm::abs(shape.size) * 0.5f;
    const glm::ivec3 div = glm::max(shape.subdivisions, glm::ivec3(1));
    for (int f = 0; f < 6; ++f) {
        const BoxFace& face = kBoxFaces[f];
        const int nu = div[face.uAxis], nv = div[face.vAxis];
        b.Grid(nv + 1, nu + 1, [&](int i, int j) {
            const float s = static_cast<float>(j) / static_cast<float>(nu);
            const float t = static_cast<float>(i) / static_cast<float>(nv);
            Vec3 p(0), n(0);
            p[face.normalAxis] = face.sign * half[face.normalAxis];
            p[face.uAxis] = -half[face.uAxis] + 2 * half[face.uAxis] * s;
            p[face.vAxis] = -half[face.vAxis] + 2 * half[face.vAxis] * t;
            n[face.normalAxis] = face.sign;
            b.Vertex(p, n, BoxUv(f, s, t, shape.atlasUvs));
        });
    }
    b.Finish();
    return mesh;
}

Mesh MakeRoundedBox(const RoundedBoxShape& shape) {
    const Vec3 half = glm::abs(shape.size) * 0.5f;
    const float radius = std::clamp(shape.radius, 0.0f, std::min({half.x, half.y, half.z}));
    if (radius <= 0) {
        return MakeBox({shape.size, shape.subdivisions, shape.atlasUvs});
    }
    const int segments = AtLeast(shape.segments, 1);
    const glm::ivec3 div = glm::max(shape.subdivisions, glm::ivec3(1));
    // One list of coordinates per axis, shared by every face, so that faces meet exactly.
    // The rounded bands are spaced by equal angles of the projection below.
    std::vector<float> coords[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float inner = half[axis] - radius;
        std::vector<float>& c = coords[axis];
        for (int k = segments; k >= 1; --k) {
            c.push_back(-inner - radius * std::tan(0.25f * kPi * static_cast<float>(k) /
                                                   static_cast<float>(segments)));
        }
        if (inner > 1e-6f) {
            for (int j = 0; j <= div[axis]; ++j) {
                c.push_back(-inner +
                            2 * inner * static_cast<float>(j) / static_cast<float>(div[axis]));
            }
        } else {
            c.push_back(0);
        }
        for (int k = 1; k <= segments; ++k) {
            c.push_back(inner + radius * std::tan(0.25f * kPi * static_cast<float>(k) /
                                                  static_cast<float>(segments)));
        }
    }
    Mesh mesh;
    Builder b(mesh);
    const Vec3 inner = half - Vec3(radius);
    for (int f = 0; f < 6; ++f) {
        const BoxFace& face = kBoxFaces[f];
        const std::vector<float>& cu = coords[face.uAxis];
        const std::vector<float>& cv = coords[face.vAxis];
        const float span[2] = {cu.front(), cu.back()};
        const float spanV[2] = {cv.front(), cv.back()};
        b.Grid(static_cast<int>(cv.size()), static_cast<int>(cu.size()), [&](int i, int j) {
            Vec3 p(0);
            p[face.normalAxis] = face.sign * half[face.normalAxis];
            p[face.uAxis] = cu[static_cast<size_t>(j)];
            p[face.vAxis] = cv[static_cast<size_t>(i)];
            // Push the cube's surface onto the rounded box: the nearest point of the inner box
            // plus `radius` toward the original point.
            const Vec3 q = glm::clamp(p, -inner, inner);
            const Vec3 n = SafeNormalize(p - q);
            const float s = (p[face.uAxis] - span[0]) / (span[1] - span[0]);
            const float t = (p[face.vAxis] - spanV[0]) / (spanV[1] - spanV[0]);
            b.Vertex(q + radius * n, n, BoxUv(f, s, t, shape.atlasUvs));
        });
    }
    b.Finish();
    return mesh;
}

// ---- round shapes -----------------------------------------------------------------------------

Mesh MakeSphere(const SphereShape& shape) {
    const int segments = AtLeast(shape.segments, 3);
    const int rings = AtLeast(shape.rings, 2);
    Mesh mesh;
    Builder b(mesh);
    // Rows from the top pole down, columns around: column step x row step points out.
    b.Grid(rings + 1, segments + 1, [&](int i, int j) {
        const float theta = kPi * static_cast<float>(i) / static_cast<float>(rings);
        const Vec2 cs = Around(j, segments);
        float u = static_cast<float>(j) / static_cast<float>(segments);
        const bool pole = i == 0 || i == rings;
        if (pole) {
            // One vertex per column at the poles, with the column's middle U.
            u = std::min(u + 0.5f / static_cast<float>(segments), 1.0f);
        }
        const Vec3 n = pole ? Vec3(0, i == 0 ? 1.0f : -1.0f, 0)
                            : Vec3(std::sin(theta) * cs.x, std::cos(theta), std::sin(theta) * cs.y);
        b.Vertex(n * shape.radius, n, {u, 1 - static_cast<float>(i) / static_cast<float>(rings)});
    });
    b.Finish();
    return mesh;
}

Mesh MakeLathe(const LatheShape& shape) {
    Mesh mesh;
    if (shape.profile.size() < 2) {
        return mesh;
    }
    std::vector<Vec2> profile;
    for (const Vec2& p : shape.profile) {
        const Vec2 q(std::max(p.x, 0.0f), p.y);
        if (profile.empty() || profile.back() != q) {
            profile.push_back(q);
        }
    }
    if (profile.size() < 2) {
        return mesh;
    }
    // Run the profile so that the solid lies on its left; then its first end is closed by a
    // disc facing down and its last by one facing up.
    if (ProfileArea(profile) < 0) {
        std::reverse(profile.begin(), profile.end());
    }
    const int segments = AtLeast(shape.segments, 3);
    Builder b(mesh);
    const std::vector<ProfilePoint> rows = ProfileRows(profile, shape.smoothAngle);
    const bool bottomDisc = profile.front().x > 1e-6f;
    const bool topDisc = profile.back().x > 1e-6f;
    const bool discs = bottomDisc || topDisc;
    // With discs the walls take the lower half of the texture and the discs the upper corners.
    Revolve(b, rows, segments, Vec2(0), discs ? Vec2(1, 0.5f) : Vec2(1));
    float rMax = 0;
    for (const Vec2& p : profile) {
        rMax = std::max(rMax, p.x);
    }
    if (bottomDisc) {
        Disc(b, profile.front().x, profile.front().y, segments, false, {0.75f, 0.75f},
             0.24f * profile.front().x / rMax);
    }
    if (topDisc) {
        Disc(b, profile.back().x, profile.back().y, segments, true, {0.25f, 0.75f},
             0.24f * profile.back().x / rMax);
    }
    b.Finish();
    return mesh;
}

Mesh MakeCylinder(const CylinderShape& shape) {
    const float r = std::abs(shape.radius);
    const float h = std::abs(shape.height) * 0.5f;
    const int hs = AtLeast(shape.heightSegments, 1);
    std::vector<Vec2> profile;
    if (!shape.openTop) {
        for (int i = 0; i <= hs; ++i) {
            profile.push_back({r, -h + 2 * h * static_cast<float>(i) / static_cast<float>(hs)});
        }
        LatheShape lathe{profile, shape.segments, 50};
        return MakeLathe(lathe);
    }
    // A vessel: down the inside, across the floor, up the outside... drawn as one profile from
    // the centre of the inner floor round the rim to the centre of the outer bottom.
    const float w = std::clamp(shape.wall, 1e-4f, std::min(r, h));
    profile.push_back({0, -h});
    profile.push_back({r, -h});
    for (int i = 1; i <= hs; ++i) {
        profile.push_back({r, -h + 2 * h * static_cast<float>(i) / static_cast<float>(hs)});
    }
    profile.push_back({r - w, h});
    for (int i = hs - 1; i >= 0; --i) {
        profile.push_back(
            {r - w, -h + w + (2 * h - w) * static_cast<float>(i) / static_cast<float>(hs)});
    }
    profile.push_back({0, -h + w});
    LatheShape lathe{profile, shape.segments, 50};
    return MakeLathe(lathe);
}

Mesh MakeCapsule(const CapsuleShape& shape) {
    const float r = std::abs(shape.radius);
    const float half = std::max(std::abs(shape.height) * 0.5f, r);
    const int rings = AtLeast(shape.rings, 2);
    std::vector<Vec2> profile;
    for (int k = 0; k <= rings; ++k) {
        const float a =
            -0.5f * kPi + 0.5f * kPi * static_cast<float>(k) / static_cast<float>(rings);
        profile.push_back({r * std::cos(a), -(half - r) + r * std::sin(a)});
    }
    for (int k = 0; k <= rings; ++k) {
        const float a = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(rings);
        profile.push_back({r * std::cos(a), (half - r) + r * std::sin(a)});
    }
    profile.front().x = 0;
    profile.back().x = 0;
    LatheShape lathe{profile, shape.segments, 50};
    return MakeLathe(lathe);
}

Mesh MakeTorus(const TorusShape& shape) {
    const int segments = AtLeast(shape.segments, 3);
    const int sides = AtLeast(shape.sides, 3);
    Mesh mesh;
    Builder b(mesh);
    // Rows around the y axis, columns around the tube: tube step x axis step points out.
    b.Grid(segments + 1, sides + 1, [&](int i, int j) {
        const Vec2 phi = Around(i, segments);
        const Vec2 theta = Around(j, sides);
        const Vec3 n(theta.x * phi.x, theta.y, theta.x * phi.y);
        const Vec3 centre(shape.radius * phi.x, 0, shape.radius * phi.y);
        b.Vertex(centre + shape.tube * n, n,
                 {static_cast<float>(i) / static_cast<float>(segments),
                  static_cast<float>(j) / static_cast<float>(sides)});
    });
    b.Finish();
    return mesh;
}

// ---- extrusion ------------------------------------------------------------------------------

Mesh MakeExtrusion(const ExtrusionShape& shape) {
    Mesh mesh;
    if (shape.outline.size() < 3) {
        return mesh;
    }
    // Outline counter-clockwise, holes clockwise: "left of the direction" is then always
    // inside the solid.
    std::vector<std::vector<Vec2>> loops;
    loops.push_back(shape.outline);
    if (SignedArea(loops[0]) < 0) {
        std::reverse(loops[0].begin(), loops[0].end());
    }
    for (const std::vector<Vec2>& hole : shape.holes) {
        if (hole.size() >= 3) {
            loops.push_back(hole);
            if (SignedArea(loops.back()) > 0) {
                std::reverse(loops.back().begin(), loops.back().end());
            }
        }
    }
    const float half = std::abs(shape.depth) * 0.5f;
    const float bevel = std::clamp(shape.bevel, 0.0f, half);
    const float cosSmooth = std::cos(shape.smoothAngle * kDegToRad);

    Vec2 lo = loops[0][0], hi = loops[0][0];
    for (const Vec2& p : loops[0]) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float extent = std::max(hi.x - lo.x, hi.y - lo.y);

    Builder b(mesh);
    std::vector<std::vector<Vec2>> faces; // the loops as the flat faces see them
    for (const std::vector<Vec2>& loop : loops) {
        const size_t n = loop.size();
        std::vector<Vec2> normals(n);
        std::vector<bool> smooth(n);
        float length = 0;
        for (size_t i = 0; i < n; ++i) {
            const Vec2 e0 = loop[i] - loop[(i + n - 1) % n];
            const Vec2 e1 = loop[(i + 1) % n] - loop[i];
            const Vec2 n0 = glm::length(e0) > 0 ? glm::normalize(Vec2(e0.y, -e0.x)) : Vec2(0);
            const Vec2 n1 = glm::length(e1) > 0 ? glm::normalize(Vec2(e1.y, -e1.x)) : Vec2(0);
            smooth[i] = glm::dot(n0, n1) >= cosSmooth;
            normals[i] = glm::length(n0 + n1) > 0 ? glm::normalize(n0 + n1) : n1;
            length += glm::length(e1);
        }
        const float uPerLength = length > 0 ? 1 / length : 0;
        // Walls take the lower half of the texture: chamfer, wall, chamfer bottom to top.
        const float z0 = -half + bevel, z1 = half - bevel;
        Wall(b, loop, loop, z0, z1, normals, smooth, 0, 0, 0, uPerLength, 0.05f, 0.45f);
        if (bevel > 0) {
            const std::vector<Vec2> inset = Inset(loop, bevel);
            Wall(b, loop, inset, z1, half, normals, smooth, 1, 1, 0, uPerLength, 0.45f, 0.5f);
            Wall(b, inset, loop, -half, z0, normals, smooth, -1, -1, 0, uPerLength, 0.0f, 0.05f);
            faces.push_back(inset);
        } else {
            faces.push_back(loop);
        }
    }
    // The two flat faces: one triangulation, used as is facing +z and reversed facing -z.
    std::vector<Vec2> points;
    std::vector<std::vector<uint32_t>> indexLoops;
    for (const std::vector<Vec2>& face : faces) {
        std::vector<uint32_t>& l = indexLoops.emplace_back();
        for (const Vec2& p : face) {
            l.push_back(static_cast<uint32_t>(points.size()));
            points.push_back(p);
        }
    }
    std::vector<uint32_t> triangles;
    Triangulator().Triangulate(points, indexLoops, triangles);
    for (int side = 0; side < 2; ++side) {
        const bool front = side == 0;
        const float z = front ? half : -half;
        const auto first = static_cast<uint32_t>(mesh.positions.size());
        for (const Vec2& p : points) {
            const Vec2 t = extent > 0 ? (p - lo) / extent : Vec2(0);
            b.Vertex(Vec3(p, z), Vec3(0, 0, front ? 1.0f : -1.0f),
                     Vec2((front ? 0.0f : 0.5f) + 0.02f + 0.46f * t.x, 0.52f + 0.46f * t.y));
        }
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            if (front) {
                b.Triangle(first + triangles[i], first + triangles[i + 1],
                           first + triangles[i + 2]);
            } else {
                b.Triangle(first + triangles[i], first + triangles[i + 2],
                           first + triangles[i + 1]);
            }
        }
    }
    b.Finish();
    return mesh;
}

// ---- plane and composite ------------------------------------------------------------------------

Mesh MakePlane(const PlaneShape& shape) {
    Mesh mesh;
    Builder b(mesh);
    const glm::ivec2 div = glm::max(shape.subdivisions, glm::ivec2(1));
    const Vec2 half = glm::abs(shape.size) * 0.5f;
    // Columns along z, rows along x: z step x x step = +y.
    b.Grid(div.x + 1, div.y + 1, [&](int i, int j) {
        const float s = static_cast<float>(i) / static_cast<float>(div.x);
        const float t = static_cast<float>(j) / static_cast<float>(div.y);
        b.Vertex(Vec3(-half.x + 2 * half.x * s, 0, -half.y + 2 * half.y * t), Vec3(0, 1, 0),
                 {s, t});
    });
    b.Finish();
    return mesh;
}

Mesh MakeComposite(std::span<const CompositePart> parts) {
    Mesh mesh;
    for (const CompositePart& part : parts) {
        const Mat4 m = glm::translate(Mat4(1), part.position) * glm::mat4_cast(part.rotation) *
                       glm::scale(Mat4(1), part.scale);
        mesh.Append(part.mesh, m, static_cast<size_t>(std::max(part.material, 0)));
    }
    mesh.RecalculateBounds();
    return mesh;
}

} // namespace engine

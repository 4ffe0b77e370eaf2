// [SECTION] points on the plane, the two parts, splitting triangles, capping, Slice.
#include "engine/geometry/MeshSlicer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/geometry/Triangulate.h"

namespace engine {

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

size_t HashBits(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<size_t>(k);
}

/// Open-addressed map from a 64-bit key to an index; cleared without freeing.
class IndexTable {
public:
    void Clear(size_t expected) {
        size_t capacity = std::max<size_t>(64, _room);
        while (capacity < expected * 2) {
            capacity *= 2;
        }
        _keys.assign(capacity, kEmpty);
        _values.resize(capacity);
        _count = 0;
    }
    /// The index stored under `key`, or `make()` stored there now.
    template <class F> uint32_t FindOrAdd(uint64_t key, F&& make) {
        if ((_count + 1) * 2 > _keys.size()) {
            Grow();
        }
        const size_t mask = _keys.size() - 1;
        for (size_t i = HashBits(key) & mask;; i = (i + 1) & mask) {
            if (_keys[i] == key) {
                return _values[i];
            }
            if (_keys[i] == kEmpty) {
                _keys[i] = key;
                _values[i] = make();
                ++_count;
                return _values[i];
            }
        }
    }

    /// Room for `entries` without growing: every Clear makes a table of at least that.
    void Reserve(size_t entries) {
        size_t capacity = 64;
        while (capacity < entries * 2) {
            capacity *= 2;
        }
        _room = std::max(_room, capacity);
        _keys.reserve(_room);
        _values.reserve(_room);
    }

private:
    static constexpr uint64_t kEmpty = std::numeric_limits<uint64_t>::max();
    void Grow() {
        std::vector<uint64_t> keys = std::move(_keys);
        std::vector<uint32_t> values = std::move(_values);
        _keys.assign(keys.size() * 2, kEmpty);
        _values.resize(keys.size() * 2);
        const size_t mask = _keys.size() - 1;
        for (size_t j = 0; j < keys.size(); ++j) {
            if (keys[j] == kEmpty) {
                continue;
            }
            size_t i = HashBits(keys[j]) & mask;
            while (_keys[i] != kEmpty) {
                i = (i + 1) & mask;
            }
            _keys[i] = keys[j];
            _values[i] = values[j];
        }
    }
    std::vector<uint64_t> _keys;
    std::vector<uint32_t> _values;
    size_t _count = 0;
    size_t _room = 0; // the least capacity Clear makes
};

// ---- points on the plane ------------------------------------------------------------------

/// Points of the cut, one id per distinct position: seams duplicate vertices (same place,
/// other UVs), but the outline of a cap must run through each place once.
class PlanePoints {
public:
    void Clear() {
        _table.Clear(256);
        positions.clear();
    }
    uint32_t Id(Vec3 p) {
        p += Vec3(0.0f); // -0 and +0 are one place
        uint32_t bits[3];
        std::memcpy(bits, &p, sizeof bits);
        // Positions are compared exactly; the hash only needs to spread them.
        const uint64_t key = (uint64_t(bits[0]) * 0x9E3779B1u) ^ (uint64_t(bits[1]) << 21) ^
                             (uint64_t(bits[2]) << 42) ^ bits[2];
        // Collisions of the folded key are resolved by probing the exact positions.
        for (uint64_t k = key;; ++k) {
            const uint32_t id = _table.FindOrAdd(k, [&] {
                positions.push_back(p);
                return static_cast<uint32_t>(positions.size() - 1);
            });
            if (positions[id] == p) {
                return id;
            }
        }
    }
    void Reserve(size_t points) {
        _table.Reserve(points);
        positions.reserve(points);
    }
    std::vector<Vec3> positions;

private:
    IndexTable _table;
};

struct Edge {
    uint32_t from, to;
    friend bool operator<(const Edge& a, const Edge& b) {
        return a.from != b.from ? a.from < b.from : a.to < b.to;
    }
};

} // namespace

// ---- the two parts --------------------------------------------------------------------------

struct MeshSlicer::Scratch {
    std::vector<float> distance;
    std::vector<int8_t> side;       // -1, 0 (on the plane), +1
    std::vector<uint32_t> pointOf;  // plane point of an on-plane original vertex
    IndexTable cutOfEdge;           // edge (a, b) -> cut vertex
    std::vector<Vec3> cutPositions; // cut vertices: where an edge crosses the plane
    std::vector<Vec3> cutNormals;
    std::vector<Vec2> cutUvs;
    std::vector<uint32_t> cutPoint;
    PlanePoints points;
    Triangulator triangulator;
    std::vector<Edge> edges;
    std::vector<std::vector<uint32_t>> loops;
    std::vector<Vec2> flat;
    std::vector<uint32_t> triangles;
    std::vector<uint8_t> used;

    struct Part {
        Mesh* mesh = nullptr;
        std::vector<uint32_t> fromOriginal;
        std::vector<uint32_t> fromCut;
        std::vector<uint32_t> fromPoint;
        std::vector<Edge> planeEdges; // edges of this part's triangles lying in the plane
        bool normals = false, uvs = false;
    };
    Part parts[2]; // 0: negative, 1: positive
};

MeshSlicer::MeshSlicer() : _scratch(std::make_unique<Scratch>()) {}

void MeshSlicer::Reserve(size_t vertices, size_t triangles) {
    Scratch& s = *_scratch;
    // A crossing edge is shared by two crossing triangles, each with two: at most one cut
    // vertex per triangle. The plane's points are those and the vertices lying on it.
    const size_t cuts = triangles + 64;
    const size_t points = cuts + vertices;
    s.distance.reserve(vertices);
    s.side.reserve(vertices);
    s.pointOf.reserve(vertices);
    s.cutOfEdge.Reserve(cuts);
    s.cutPositions.reserve(cuts);
    s.cutNormals.reserve(cuts);
    s.cutUvs.reserve(cuts);
    s.cutPoint.reserve(cuts);
    s.points.Reserve(points);
    // Edges in the plane: two per cut triangle piece, three per triangle lying in it.
    const size_t planeEdges = 2 * cuts + 3 * triangles;
    s.edges.reserve(planeEdges);
    s.used.reserve(planeEdges);
    constexpr size_t kLoops = 16;
    while (s.loops.size() < kLoops) {
        s.loops.emplace_back();
    }
    for (std::vector<uint32_t>& loop : s.loops) {
        loop.reserve(points);
    }
    s.flat.reserve(points);
    s.triangles.reserve(3 * points);
    s.triangulator.Reserve(points, kLoops);
    for (Scratch::Part& p : s.parts) {
        p.fromOriginal.reserve(vertices);
        p.fromCut.reserve(cuts);
        p.fromPoint.reserve(points);
        p.planeEdges.reserve(planeEdges);
    }
}
MeshSlicer::~MeshSlicer() = default;

namespace {

/// A corner of a triangle being emitted: an original vertex or a cut vertex.
struct Corner {
    uint32_t index;
    bool cut;
};

} // namespace

bool MeshSlicer::Slice(const Mesh& mesh, const Plane& plane, const SliceOptions& options,
                       Mesh& negative, Mesh& positive) {
    Scratch& s = *_scratch;
    using Part = Scratch::Part;
    // The parts keep their sub-mesh lists' room: refilled cut after cut, they allocate nothing.
    negative.ClearKeepingSubMeshes();
    positive.ClearKeepingSubMeshes();
    const size_t n = mesh.positions.size();
    if (n == 0) {
        negative.Clear();
        positive.Clear();
        return false;
    }

    // ---- which side each vertex is on ----
    s.distance.resize(n);
    float lo = std::numeric_limits<float>::max(), hi = -lo;
    for (size_t i = 0; i < n; ++i) {
        const float d = plane.SignedDistance(mesh.positions[i]);
        s.distance[i] = d;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    // Vertices closer than this are on the plane, so that a plane through a row of vertices
    // does not leave slivers.
    const float onPlane = 1e-6f * (hi - lo);
    if (hi <= onPlane || lo >= -onPlane) {
        negative.Clear();
        positive.Clear();
        return false;
    }
    s.side.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const float d = s.distance[i];
        s.side[i] = static_cast<int8_t>(d > onPlane ? 1 : (d < -onPlane ? -1 : 0));
    }

    // ---- the parts ----
    const bool withNormals = mesh.normals.size() == n;
    const bool withUvs = mesh.uvs.size() == n;
    Mesh* outputs[2] = {&negative, &positive};
    const size_t capSubMesh[2] = {options.negativeCapSubMesh, options.positiveCapSubMesh};
    for (int k = 0; k < 2; ++k) {
        Part& p = s.parts[k];
        p.mesh = outputs[k];
        p.fromOriginal.assign(n, kNone);
        p.fromCut.clear();
        p.fromPoint.clear();
        p.planeEdges.clear();
        p.normals = withNormals;
        p.uvs = withUvs;
        p.mesh->subMeshes.resize(std::max(mesh.subMeshes.size(), capSubMesh[k] + 1));
        p.mesh->positions.reserve(n / 2 + 64);
    }
    s.pointOf.assign(n, kNone);
    s.cutOfEdge.Clear(256);
    s.cutPositions.clear();
    s.cutNormals.clear();
    s.cutUvs.clear();
    s.cutPoint.clear();
    s.points.Clear();

    auto addVertex = [](Part& part, Vec3 pos, const Vec3* normal, const Vec2* uv) {
        Mesh& m = *part.mesh;
        m.positions.push_back(pos);
        if (part.normals) {
            m.normals.push_back(normal ? *normal : Vec3(0, 1, 0));
        }
        if (part.uvs) {
            m.uvs.push_back(uv ? *uv : Vec2(0));
        }
        return static_cast<uint32_t>(m.positions.size() - 1);
    };
    auto lexLess = [](Vec3 a, Vec3 b) {
        return a.x != b.x ? a.x < b.x : (a.y != b.y ? a.y < b.y : a.z < b.z);
    };
    // The vertex where edge (a, b) crosses the plane, made once per edge. Its endpoints are
    // taken in a fixed order of their positions, so that twins of the edge across a UV seam
    // get exactly the same point.
    auto cutVertex = [&](uint32_t a, uint32_t b) {
        if (lexLess(mesh.positions[b], mesh.positions[a]) ||
            (mesh.positions[a] == mesh.positions[b] && b < a)) {
            std::swap(a, b);
        }
        const uint64_t key = uint64_t(a) << 32 | b;
        return s.cutOfEdge.FindOrAdd(key, [&] {
            const float da = s.distance[a], db = s.distance[b];
            const float t = da / (da - db);
            const Vec3 pa = mesh.positions[a], pb = mesh.positions[b];
            const Vec3 p = pa + (pb - pa) * t;
            s.cutPositions.push_back(p);
            if (withNormals) {
                const Vec3 nn = glm::mix(mesh.normals[a], mesh.normals[b], t);
                const float l = glm::length(nn);
                s.cutNormals.push_back(l > 0 ? nn / l : mesh.normals[a]);
            }
            if (withUvs) {
                s.cutUvs.push_back(glm::mix(mesh.uvs[a], mesh.uvs[b], t));
            }
            s.cutPoint.push_back(s.points.Id(p));
            return static_cast<uint32_t>(s.cutPositions.size() - 1);
        });
    };
    auto vertexIn = [&](Part& p, Corner c) -> uint32_t {
        if (!c.cut) {
            uint32_t& slot = p.fromOriginal[c.index];
            if (slot == kNone) {
                slot = addVertex(p, mesh.positions[c.index],
                                 withNormals ? &mesh.normals[c.index] : nullptr,
                                 withUvs ? &mesh.uvs[c.index] : nullptr);
            }
            return slot;
        }
        if (p.fromCut.size() <= c.index) {
            p.fromCut.resize(c.index + 1, kNone);
        }
        uint32_t& slot = p.fromCut[c.index];
        if (slot == kNone) {
            slot = addVertex(p, s.cutPositions[c.index],
                             withNormals ? &s.cutNormals[c.index] : nullptr,
                             withUvs ? &s.cutUvs[c.index] : nullptr);
        }
        return slot;
    };
    auto planePoint = [&](Corner c) -> uint32_t {
        if (c.cut) {
            return s.cutPoint[c.index];
        }
        if (s.side[c.index] != 0) {
            return kNone;
        }
        uint32_t& id = s.pointOf[c.index];
        if (id == kNone) {
            id = s.points.Id(mesh.positions[c.index]);
        }
        return id;
    };
    auto emit = [&](int k, size_t subMesh, Corner a, Corner b, Corner c) {
        Part& p = s.parts[k];
        const uint32_t ia = vertexIn(p, a), ib = vertexIn(p, b), ic = vertexIn(p, c);
        const std::vector<Vec3>& pos = p.mesh->positions;
        if (pos[ia] == pos[ib] || pos[ib] == pos[ic] || pos[ic] == pos[ia]) {
            return;
        }
        std::vector<uint32_t>& list = p.mesh->subMeshes[subMesh];
        list.push_back(ia);
        list.push_back(ib);
        list.push_back(ic);
        // Edges in the plane, kept to find where the part is open.
        const uint32_t pa = planePoint(a), pb = planePoint(b), pc = planePoint(c);
        if (pa != kNone && pb != kNone) {
            p.planeEdges.push_back({pa, pb});
        }
        if (pb != kNone && pc != kNone) {
            p.planeEdges.push_back({pb, pc});
        }
        if (pc != kNone && pa != kNone) {
            p.planeEdges.push_back({pc, pa});
        }
    };
    auto partOf = [](int8_t side) { return side < 0 ? 0 : 1; };

    // ---- split the triangles ----
    for (size_t sub = 0; sub < mesh.subMeshes.size(); ++sub) {
        const std::vector<uint32_t>& indices = mesh.subMeshes[sub];
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            uint32_t v[3] = {indices[t], indices[t + 1], indices[t + 2]};
            int8_t sd[3] = {s.side[v[0]], s.side[v[1]], s.side[v[2]]};
            const bool anyNeg = sd[0] < 0 || sd[1] < 0 || sd[2] < 0;
            const bool anyPos = sd[0] > 0 || sd[1] > 0 || sd[2] > 0;
            if (!anyNeg || !anyPos) {
                int k = anyNeg ? 0 : 1;
                if (!anyNeg && !anyPos) {
                    // Lying in the plane: it closes the side it faces away from.
                    const Vec3 face = glm::cross(mesh.positions[v[1]] - mesh.positions[v[0]],
                                                 mesh.positions[v[2]] - mesh.positions[v[0]]);
                    k = glm::dot(face, plane.normal) > 0 ? 0 : 1;
                }
                emit(k, sub, {v[0], false}, {v[1], false}, {v[2], false});
                continue;
            }
            // Turn the corners (keeping the winding) into one of two forms.
            const int zeros = (sd[0] == 0) + (sd[1] == 0) + (sd[2] == 0);
            auto rotate = [&] {
                std::rotate(v, v + 1, v + 3);
                std::rotate(sd, sd + 1, sd + 3);
            };
            if (zeros == 1) {
                // (Z, A, B): the cut runs from Z to the crossing of AB.
                while (sd[0] != 0) {
                    rotate();
                }
                const Corner z{v[0], false}, a{v[1], false}, b{v[2], false};
                const Corner x{cutVertex(v[1], v[2]), true};
                emit(partOf(sd[1]), sub, z, a, x);
                emit(partOf(sd[2]), sub, z, x, b);
            } else {
                // (L, A, B): L alone on its side.
                while (sd[0] == sd[1] || sd[0] == sd[2]) {
                    rotate();
                }
                const Corner l{v[0], false}, a{v[1], false}, b{v[2], false};
                const Corner x1{cutVertex(v[0], v[1]), true};
                const Corner x2{cutVertex(v[2], v[0]), true};
                emit(partOf(sd[0]), sub, l, x1, x2);
                emit(partOf(sd[1]), sub, x1, a, b);
                emit(partOf(sd[1]), sub, x1, b, x2);
            }
        }
    }
    if (s.parts[0].mesh->triangleCount() == 0 || s.parts[1].mesh->triangleCount() == 0) {
        negative.Clear();
        positive.Clear();
        return false;
    }

    // ---- cap each part ----
    // Cap UVs: v is the height in the original mesh (its extent along y onto 0..1) and u runs
    // across the plane over the mesh's extent. A texture laid out in rows by height thus shows
    // on every cut face as level bands at the heights they have on the mesh's side, whatever
    // way the plane turns (a level cut shows the one row of its height).
    const Vec3 nrm = plane.normal;
    const Vec3 up = std::abs(nrm.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    const Vec3 uvV = glm::normalize(up - nrm * glm::dot(nrm, up));
    const Vec3 uvU = glm::cross(uvV, nrm);
    Vec2 uvLo(std::numeric_limits<float>::max()), uvHi(-std::numeric_limits<float>::max());
    for (const Vec3& p : mesh.positions) {
        const Vec2 q(glm::dot(p, uvU), p.y);
        uvLo = glm::min(uvLo, q);
        uvHi = glm::max(uvHi, q);
    }
    const Vec2 uvSpan = glm::max(uvHi - uvLo, Vec2(1e-12f));

    for (int k = 0; k < 2; ++k) {
        Part& p = s.parts[k];
        // Open edges: those not matched by a reverse edge of the same part.
        s.edges.clear();
        std::vector<Edge>& pe = p.planeEdges;
        std::sort(pe.begin(), pe.end());
        auto count = [&](Edge e) {
            const auto range = std::equal_range(pe.begin(), pe.end(), e);
            return static_cast<int>(range.second - range.first);
        };
        for (size_t i = 0; i < pe.size();) {
            size_t j = i;
            while (j < pe.size() && pe[j].from == pe[i].from && pe[j].to == pe[i].to) {
                ++j;
            }
            const int open = static_cast<int>(j - i) - count({pe[i].to, pe[i].from});
            for (int c = 0; c < open; ++c) {
                // The cap runs each open edge the other way.
                s.edges.push_back({pe[i].to, pe[i].from});
            }
            i = j;
        }
        if (s.edges.empty()) {
            continue;
        }
        // Chain the edges into loops.
        std::sort(s.edges.begin(), s.edges.end());
        s.used.assign(s.edges.size(), 0);
        for (std::vector<uint32_t>& l : s.loops) {
            l.clear();
        }
        size_t loopCount = 0;
        for (size_t e0 = 0; e0 < s.edges.size(); ++e0) {
            if (s.used[e0]) {
                continue;
            }
            if (s.loops.size() <= loopCount) {
                s.loops.emplace_back();
            }
            std::vector<uint32_t>& loop = s.loops[loopCount];
            loop.clear();
            size_t e = e0;
            bool closed = false;
            while (true) {
                s.used[e] = 1;
                loop.push_back(s.edges[e].from);
                const uint32_t next = s.edges[e].to;
                if (next == s.edges[e0].from) {
                    closed = true;
                    break;
                }
                auto it = std::lower_bound(s.edges.begin(), s.edges.end(), Edge{next, 0});
                size_t found = kNone;
                for (; it != s.edges.end() && it->from == next; ++it) {
                    const auto idx = static_cast<size_t>(it - s.edges.begin());
                    if (!s.used[idx]) {
                        found = idx;
                        break;
                    }
                }
                if (found == kNone) {
                    break; // an open chain: the mesh was not closed here
                }
                e = found;
            }
            if (closed && loop.size() >= 3) {
                ++loopCount;
            }
        }
        if (loopCount == 0) {
            continue;
        }
        // Flatten onto the plane, seen from the cap's outside (u x v = cap normal).
        const Vec3 capNormal = k == 0 ? nrm : -nrm;
        const Vec3 u = uvU;
        const Vec3 v = glm::cross(capNormal, u);
        s.flat.resize(s.points.positions.size());
        for (size_t i = 0; i < s.points.positions.size(); ++i) {
            s.flat[i] =
                Vec2(glm::dot(s.points.positions[i], u), glm::dot(s.points.positions[i], v));
        }
        s.triangles.clear();
        s.triangulator.Triangulate(s.flat, std::span(s.loops.data(), loopCount), s.triangles);
        p.fromPoint.assign(s.points.positions.size(), kNone);
        std::vector<uint32_t>& cap = p.mesh->subMeshes[capSubMesh[k]];
        for (size_t i = 0; i + 2 < s.triangles.size(); i += 3) {
            uint32_t idx[3];
            for (int c = 0; c < 3; ++c) {
                const uint32_t point = s.triangles[i + static_cast<size_t>(c)];
                uint32_t& slot = p.fromPoint[point];
                if (slot == kNone) {
                    const Vec3 pos = s.points.positions[point];
                    const Vec2 uv = (Vec2(glm::dot(pos, uvU), pos.y) - uvLo) / uvSpan;
                    slot = addVertex(p, pos, &capNormal, &uv);
                }
                idx[c] = slot;
            }
            cap.push_back(idx[0]);
            cap.push_back(idx[1]);
            cap.push_back(idx[2]);
        }
    }
    for (Mesh* m : outputs) {
        m->RecalculateBounds();
        m->MarkChanged();
    }
    return true;
}

} // namespace engine

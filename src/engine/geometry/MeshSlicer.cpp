// [SECTION] index table and plane points, 1. classify, 2. split triangles, 3. cap loops,
// 4. triangulate caps, 5. assemble parts, Slice.
#include "engine/geometry/MeshSlicer.h"

#include <algorithm>
#include <cstring>

#include "engine/geometry/MeshSlicerStages.h"

namespace engine {

namespace slicing {

// ---- index table and plane points ---------------------------------------------------------

void IndexTable::Clear(size_t expected) {
    // Starts from the room set by Reserve and doubles until at most half the slots would be used
    // by `expected` entries. With no room reserved, 256 entries take 64 through 128 and 256 to 512
    // slots. Doubling from a power of two keeps the size one, which the masks in Grow rely on.
    size_t capacity = std::max<size_t>(64, _room);
    while (capacity < expected * 2) {
        capacity *= 2;
    }
    // Only the keys are reset: a slot whose key is kEmpty counts as free, so whatever old value
    // lies beside it does not matter.
    _keys.assign(capacity, kEmpty);
    _values.resize(capacity);
    _count = 0;
}

// Works out a power-of-two capacity of at least twice `entries` (100 entries give 256) and
// remembers it in `_room`, which never shrinks here. This only sets memory aside: the table takes
// that size at the next Clear, which fills the slots within the reserved buffers.
void IndexTable::Reserve(size_t entries) {
    size_t capacity = 64;
    while (capacity < entries * 2) {
        capacity *= 2;
    }
    _room = std::max(_room, capacity);
    _keys.reserve(_room);
    _values.reserve(_room);
}

// Doubles the table and places each entry anew, because its slot depends on the mask and so on the
// size. `_count` stays as it is, since the entries are the same. The table must have been sized by
// Clear before: doubling zero slots would give no room.
void IndexTable::Grow() {
    std::vector<uint64_t> keys = std::move(_keys);
    std::vector<uint32_t> values = std::move(_values);
    _keys.assign(keys.size() * 2, kEmpty);
    _values.resize(keys.size() * 2);
    const size_t mask = _keys.size() - 1;
    for (size_t j = 0; j < keys.size(); ++j) {
        if (keys[j] == kEmpty) {
            continue;
        }
        // Linear probing from the hashed slot, wrapping around through the mask. The old keys are
        // distinct, so the search needs only a free slot and no comparison of keys.
        size_t i = HashBits(keys[j]) & mask;
        while (_keys[i] != kEmpty) {
            i = (i + 1) & mask;
        }
        _keys[i] = keys[j];
        _values[i] = values[j];
    }
}

void PlanePoints::Reserve(size_t points) {
    _table.Reserve(points);
    positions.reserve(points);
}

void PlanePoints::Clear() {
    _table.Clear(256);
    positions.clear();
}

// Gives equal positions one id, which is their index in `positions`. This is what joins vertices
// that the mesh keeps apart, such as those along a UV seam, so that plane edges can be matched by
// id.
uint32_t PlanePoints::Id(Vec3 p) {
    // The two zeros compare equal but differ in their bits, and the key below is made from the
    // bits. Without this, one place could get two ids.
    p += Vec3(0.0f); // -0 and +0 are one place
    uint32_t bits[3];
    std::memcpy(bits, &p, sizeof bits);
    // Positions are compared exactly; the hash only needs to spread them.
    const uint64_t key = (uint64_t(bits[0]) * 0x9E3779B1u) ^ (uint64_t(bits[1]) << 21) ^
                         (uint64_t(bits[2]) << 42) ^ bits[2];
    // Collisions of the folded key are resolved by probing the exact positions.
    for (uint64_t k = key;; ++k) {
        // A new key stores the point, so the test below succeeds at once. If a different position
        // already holds key K, the test fails and the search goes on with K + 1, until it meets
        // this position or a key not yet taken. A later lookup repeats the same steps and ends at
        // the same id.
        const uint32_t id = _table.FindOrAdd(k, [&] {
            positions.push_back(p);
            return static_cast<uint32_t>(positions.size() - 1);
        });
        if (positions[id] == p) {
            return id;
        }
    }
}

// ---- 1. classify --------------------------------------------------------------------------

bool ClassifyVertices(std::span<const Vec3> positions, const Plane& plane,
                      std::vector<float>& distance, std::vector<Side>& side) {
    const size_t n = positions.size();
    // With no vertices, `lo` and `hi` would keep their starting values and the tolerance would
    // mean nothing.
    if (n == 0) {
        return false;
    }
    distance.resize(n);
    float lo = std::numeric_limits<float>::max(), hi = -lo;
    for (size_t i = 0; i < n; ++i) {
        const float d = plane.SignedDistance(positions[i]);
        distance[i] = d;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    // The tolerance follows the spread of the distances, so it scales with the mesh: distances
    // from -3 to 1 give a band of 4e-6 on either side of the plane.
    const float onPlane = 1e-6f * (hi - lo);
    // Getting past this means at least one vertex is beyond the band on each side. A mesh that is
    // flat and parallel to the plane has `hi == lo` and a band of zero, so it ends here too.
    // `side` is left untouched in that case, while `distance` has been overwritten.
    if (hi <= onPlane || lo >= -onPlane) {
        return false;
    }
    side.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const float d = distance[i];
        side[i] = d > onPlane ? Side::Positive : (d < -onPlane ? Side::Negative : Side::On);
    }
    return true;
}

// ---- 2. split triangles -------------------------------------------------------------------

void PrepareParts(const Mesh& mesh, std::span<const size_t, 2> capSubMesh,
                  std::span<Mesh* const, 2> outputs, std::span<SlicePart, 2> parts) {
    // Sets up both parts for one cut. The output meshes must have been emptied before, since the
    // resize below keeps any indices their sub-mesh lists still hold.
    const size_t n = mesh.positions.size();
    for (size_t k = 0; k < 2; ++k) {
        SlicePart& p = parts[k];
        p.mesh = outputs[k];
        p.fromOriginal.assign(n, kNone);
        p.fromCut.clear();
        p.fromPoint.clear();
        p.planeEdges.clear();
        // Normals and UVs are carried over only when there is one for each vertex. AddVertex goes
        // by these flags, so a part's arrays are either as long as its positions or not filled at
        // all.
        p.normals = mesh.normals.size() == n;
        p.uvs = mesh.uvs.size() == n;
        // Makes sure the cap's sub-mesh exists beside the mesh's own. One sub-mesh and a cap index
        // of 1 give two lists; a cap index of 0 puts the cap's triangles into the same list as the
        // sides.
        p.mesh->subMeshes.resize(std::max(mesh.subMeshes.size(), capSubMesh[k] + 1));
        p.mesh->positions.reserve(n / 2 + 64);
    }
}

namespace {

// Appends to the parallel arrays together and returns the new index. A missing normal or UV is
// replaced by a default instead of skipped, because skipping would shift the entries of later
// vertices.
uint32_t AddVertex(SlicePart& part, Vec3 pos, const Vec3* normal, const Vec2* uv) {
    Mesh& m = *part.mesh;
    m.positions.push_back(pos);
    if (part.normals) {
        m.normals.push_back(normal ? *normal : Vec3(0, 1, 0));
    }
    if (part.uvs) {
        m.uvs.push_back(uv ? *uv : Vec2(0));
    }
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// A strict order by x, then y, then z. It depends on positions alone, so two vertices at one place
// rank alike whatever their indices are.
bool LexLess(Vec3 a, Vec3 b) {
    return a.x != b.x ? a.x < b.x : (a.y != b.y ? a.y < b.y : a.z < b.z);
}

// Meant for corners off the plane: Side::On would count as positive. SplitTriangles passes only
// the sides of corners that are strictly on one side.
int PartOf(Side side) {
    return side == Side::Negative ? 0 : 1;
}

/// A corner of a triangle being emitted: an original vertex or a cut vertex.
struct Corner {
    // Indexes the mesh's vertices when `cut` is false and the arrays of CutVertices when it is
    // true.
    uint32_t index;
    bool cut;
};

/// The mesh, its classification and the parts at hand while SplitTriangles walks the
/// triangles.
class Splitter {
public:
    Splitter(const Mesh& mesh, std::span<const float> distance, std::span<const Side> side,
             SplitScratch& scratch, std::span<SlicePart, 2> parts)
        : _mesh(mesh), _distance(distance), _side(side), _s(scratch), _parts(parts),
          _withNormals(mesh.normals.size() == mesh.positions.size()),
          _withUvs(mesh.uvs.size() == mesh.positions.size()) {}

    /// The vertex where edge (a, b) crosses the plane, made once per edge. Its endpoints are
    /// taken in a fixed order of their positions, so that twins of the edge across a UV seam
    /// get exactly the same point.
    uint32_t CutVertex(uint32_t a, uint32_t b) {
        const std::vector<Vec3>& positions = _mesh.positions;
        // The interpolation below rounds differently when run from the other end, so the direction
        // must not depend on which triangle asks. The swap also gives both triangles along an edge
        // the same key.
        if (LexLess(positions[b], positions[a]) || (positions[a] == positions[b] && b < a)) {
            std::swap(a, b);
        }
        CutVertices& cuts = _s.cuts;
        const uint64_t key = uint64_t(a) << 32 | b;
        return cuts.ofEdge.FindOrAdd(key, [&] {
            const float da = _distance[a], db = _distance[b];
            // The ends lie on opposite sides, so the divisor is not zero and t falls between 0 and
            // 1. Distances of -1 and 3 give -1 / -4 = 0.25, a quarter of the way from a to b.
            const float t = da / (da - db);
            const Vec3 pa = positions[a], pb = positions[b];
            const Vec3 p = pa + (pb - pa) * t;
            cuts.positions.push_back(p);
            if (_withNormals) {
                const Vec3 nn = glm::mix(_mesh.normals[a], _mesh.normals[b], t);
                const float l = glm::length(nn);
                // Opposite normals can cancel out to zero length, which cannot be normalised; the
                // first end's normal stands in then.
                cuts.normals.push_back(l > 0 ? nn / l : _mesh.normals[a]);
            }
            if (_withUvs) {
                cuts.uvs.push_back(glm::mix(_mesh.uvs[a], _mesh.uvs[b], t));
            }
            // Twins across a seam stay separate cut vertices, with their own normals and UVs, but
            // get the same point id here.
            cuts.point.push_back(_s.points.Id(p));
            return static_cast<uint32_t>(cuts.positions.size() - 1);
        });
    }

    /// Adds triangle (a, b, c) to part `k`'s sub-mesh, unless it collapsed to a line, and
    /// keeps its edges that lie in the plane.
    void Emit(int k, size_t subMesh, Corner a, Corner b, Corner c) {
        SlicePart& p = _parts[static_cast<size_t>(k)];
        const uint32_t ia = VertexIn(p, a), ib = VertexIn(p, b), ic = VertexIn(p, c);
        const std::vector<Vec3>& pos = p.mesh->positions;
        // Compares positions, not indices, because different vertices can share a place, and a
        // crossing may round onto a corner. Returning before the edges are recorded keeps edges of
        // zero length out of `planeEdges`.
        if (pos[ia] == pos[ib] || pos[ib] == pos[ic] || pos[ic] == pos[ia]) {
            return;
        }
        std::vector<uint32_t>& list = p.mesh->subMeshes[subMesh];
        list.push_back(ia);
        list.push_back(ib);
        list.push_back(ic);
        // Edges are stored in the direction of the triangle's winding. FindOpenEdges depends on
        // that: neighbours that share an edge run along it in opposite directions and cancel out.
        const uint32_t pa = PlanePoint(a), pb = PlanePoint(b), pc = PlanePoint(c);
        if (pa != kNone && pb != kNone) {
            p.planeEdges.push_back({pa, pb});
        }
        if (pb != kNone && pc != kNone) {
            p.planeEdges.push_back({pb, pc});
        }
        if (pc != kNone && pa != kNone) {
            p.planeEdges.push_back({pc, pa});
        }
    }

private:
    // Returns the part's own index for a corner, copying the vertex on first use. A vertex on the
    // plane may be used by both parts and then gets a copy in each.
    uint32_t VertexIn(SlicePart& p, Corner c) {
        if (!c.cut) {
            uint32_t& slot = p.fromOriginal[c.index];
            if (slot == kNone) {
                slot = AddVertex(p, _mesh.positions[c.index],
                                 _withNormals ? &_mesh.normals[c.index] : nullptr,
                                 _withUvs ? &_mesh.uvs[c.index] : nullptr);
            }
            return slot;
        }
        // The number of cut vertices is not known when the parts are prepared, so this map grows
        // as they appear. The slot reference below is taken only after the resize, which could
        // move the storage.
        if (p.fromCut.size() <= c.index) {
            p.fromCut.resize(c.index + 1, kNone);
        }
        const CutVertices& cuts = _s.cuts;
        uint32_t& slot = p.fromCut[c.index];
        if (slot == kNone) {
            slot = AddVertex(p, cuts.positions[c.index],
                             _withNormals ? &cuts.normals[c.index] : nullptr,
                             _withUvs ? &cuts.uvs[c.index] : nullptr);
        }
        return slot;
    }

    /// The plane point of a corner, or kNone when it is off the plane.
    uint32_t PlanePoint(Corner c) {
        if (c.cut) {
            return _s.cuts.point[c.index];
        }
        if (_side[c.index] != Side::On) {
            return kNone;
        }
        // Remembers the id for each mesh vertex, so the position is hashed only the first time the
        // vertex is met.
        uint32_t& id = _s.pointOf[c.index];
        if (id == kNone) {
            id = _s.points.Id(_mesh.positions[c.index]);
        }
        return id;
    }

    const Mesh& _mesh;
    std::span<const float> _distance;
    std::span<const Side> _side;
    SplitScratch& _s;
    std::span<SlicePart, 2> _parts;
    bool _withNormals, _withUvs;
};

} // namespace

void SplitTriangles(const Mesh& mesh, const Plane& plane, std::span<const float> distance,
                    std::span<const Side> side, SplitScratch& scratch,
                    std::span<SlicePart, 2> parts) {
    // The caches and the point list are reset together, because `pointOf` and `cuts.point` hold
    // ids into `points`; any left from an earlier cut would refer to other places.
    scratch.pointOf.assign(mesh.positions.size(), kNone);
    scratch.cuts.ofEdge.Clear(256);
    scratch.cuts.positions.clear();
    scratch.cuts.normals.clear();
    scratch.cuts.uvs.clear();
    scratch.cuts.point.clear();
    scratch.points.Clear();
    Splitter split(mesh, distance, side, scratch, parts);

    for (size_t sub = 0; sub < mesh.subMeshes.size(); ++sub) {
        const std::vector<uint32_t>& indices = mesh.subMeshes[sub];
        // Steps over whole triples; one or two leftover indices at the end are ignored.
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            uint32_t v[3] = {indices[t], indices[t + 1], indices[t + 2]};
            Side sd[3] = {side[v[0]], side[v[1]], side[v[2]]};
            const bool anyNeg =
                sd[0] == Side::Negative || sd[1] == Side::Negative || sd[2] == Side::Negative;
            const bool anyPos =
                sd[0] == Side::Positive || sd[1] == Side::Positive || sd[2] == Side::Positive;
            // Without corners on both sides nothing crosses, and the triangle goes over whole,
            // even if it touches the plane with a corner or an edge. Such an edge still reaches
            // `planeEdges` through Emit.
            if (!anyNeg || !anyPos) {
                int k = anyNeg ? 0 : 1;
                if (!anyNeg && !anyPos) {
                    // Lying in the plane: it closes the side it faces away from.
                    const Vec3 face = glm::cross(mesh.positions[v[1]] - mesh.positions[v[0]],
                                                 mesh.positions[v[2]] - mesh.positions[v[0]]);
                    // A face pointing along the plane normal bounds the negative part from
                    // outside, so it goes to part 0. A product of zero goes to part 1.
                    k = glm::dot(face, plane.normal) > 0 ? 0 : 1;
                }
                split.Emit(k, sub, {v[0], false}, {v[1], false}, {v[2], false});
                continue;
            }
            // Turn the corners (keeping the winding) into one of two forms.
            const int zeros = (sd[0] == Side::On) + (sd[1] == Side::On) + (sd[2] == Side::On);
            // Moves the corners one place to the left, together with their sides. A cyclic shift
            // keeps the winding, so the pieces face the way the triangle did.
            auto rotate = [&] {
                std::rotate(v, v + 1, v + 3);
                std::rotate(sd, sd + 1, sd + 3);
            };
            // With both signs present at most one corner can lie on the plane, and the other two
            // are then on opposite sides. (Negative, On, Positive) becomes (On, Positive,
            // Negative) after one turn.
            if (zeros == 1) {
                // (Z, A, B): the cut runs from Z to the crossing of AB.
                while (sd[0] != Side::On) {
                    rotate();
                }
                const Corner z{v[0], false}, a{v[1], false}, b{v[2], false};
                const Corner x{split.CutVertex(v[1], v[2]), true};
                // The two pieces share the edge between z and x, but the first runs along it from
                // x to z and the second from z to x. Each part thus gets the edge in its own
                // winding.
                split.Emit(PartOf(sd[1]), sub, z, a, x);
                split.Emit(PartOf(sd[2]), sub, z, x, b);
            } else {
                // (L, A, B): L alone on its side.
                while (sd[0] == sd[1] || sd[0] == sd[2]) {
                    // Stops when the first corner's side differs from both others: (Negative,
                    // Positive, Negative) turns once into (Positive, Negative, Negative). No
                    // corner is on the plane here, so two of the three share a side and this form
                    // can be reached.
                    rotate();
                }
                const Corner l{v[0], false}, a{v[1], false}, b{v[2], false};
                const Corner x1{split.CutVertex(v[0], v[1]), true};
                const Corner x2{split.CutVertex(v[2], v[0]), true};
                // The tip is one triangle, and what remains is the quad x1, a, b, x2, divided
                // along x1 to b. The tip has the plane edge x1 to x2 and the quad has it reversed,
                // from x2 to x1.
                split.Emit(PartOf(sd[0]), sub, l, x1, x2);
                split.Emit(PartOf(sd[1]), sub, x1, a, b);
                split.Emit(PartOf(sd[1]), sub, x1, b, x2);
            }
        }
    }
}

// ---- 3. cap loops -------------------------------------------------------------------------

void FindOpenEdges(std::vector<Edge>& planeEdges, std::vector<Edge>& open) {
    // Finds the edges where a part is still open and returns them reversed, the direction a cap
    // needs to run along its neighbours. `planeEdges` is sorted in place for this, so its order is
    // lost.
    open.clear();
    std::vector<Edge>& pe = planeEdges;
    std::sort(pe.begin(), pe.end());
    auto count = [&](Edge e) {
        const auto range = std::equal_range(pe.begin(), pe.end(), e);
        return static_cast<int>(range.second - range.first);
    };
    for (size_t i = 0; i < pe.size();) {
        size_t j = i;
        while (j < pe.size() && pe[j] == pe[i]) {
            ++j;
        }
        // Counts copies of an edge against copies of its reverse. Two of (3, 5) and one of (5, 3)
        // leave one unmatched, so (5, 3) is added once; the run of (5, 3) then gives -1 and adds
        // nothing.
        const int unmatched = static_cast<int>(j - i) - count({pe[i].to, pe[i].from});
        for (int c = 0; c < unmatched; ++c) {
            open.push_back({pe[i].to, pe[i].from});
        }
        i = j;
    }
}

size_t ChainLoops(std::vector<Edge>& open, std::vector<uint8_t>& used,
                  std::vector<std::vector<uint32_t>>& loops) {
    // Joins the edges end to start into closed loops of point ids. Sorting brings edges with the
    // same start together for the binary search below. Edges (1, 2), (2, 3) and (3, 1) give the
    // loop 1, 2, 3.
    std::sort(open.begin(), open.end());
    used.assign(open.size(), 0);
    // Empties the inner lists but keeps them, so their memory serves the next cut. `loops` may
    // therefore be longer than the returned count, and only that many entries from the front are
    // valid.
    for (std::vector<uint32_t>& l : loops) {
        l.clear();
    }
    size_t loopCount = 0;
    for (size_t e0 = 0; e0 < open.size(); ++e0) {
        if (used[e0]) {
            continue;
        }
        if (loops.size() <= loopCount) {
            loops.emplace_back();
        }
        std::vector<uint32_t>& loop = loops[loopCount];
        loop.clear();
        size_t e = e0;
        bool closed = false;
        while (true) {
            // Each step uses up one edge and only unused edges are followed, so the walk must end
            // even if it does not return to its start.
            used[e] = 1;
            loop.push_back(open[e].from);
            const uint32_t next = open[e].to;
            if (next == open[e0].from) {
                closed = true;
                break;
            }
            // The target 0 makes this the lowest possible edge leaving `next`, so the search lands
            // on the first of them. Where several leave one point, the first unused one in sorted
            // order is taken.
            auto it = std::lower_bound(open.begin(), open.end(), Edge{next, 0});
            size_t found = kNone;
            for (; it != open.end() && it->from == next; ++it) {
                const auto idx = static_cast<size_t>(it - open.begin());
                if (!used[idx]) {
                    found = idx;
                    break;
                }
            }
            if (found == kNone) {
                break;
            }
            e = found;
        }
        // A chain that does not close, or has fewer than three points, is dropped: the count
        // stays, and the next start clears and refills the same slot. Its edges remain used and
        // are not tried again.
        if (closed && loop.size() >= 3) {
            ++loopCount;
        }
    }
    return loopCount;
}

size_t BuildCapLoops(std::vector<Edge>& planeEdges, LoopScratch& scratch,
                     std::vector<std::vector<uint32_t>>& loops) {
    FindOpenEdges(planeEdges, scratch.open);
    // No open edges means the part needs no cap, for instance when triangles lying in the plane
    // already close it.
    if (scratch.open.empty()) {
        return 0;
    }
    return ChainLoops(scratch.open, scratch.used, loops);
}

// ---- 4. triangulate caps ------------------------------------------------------------------

CapUvFrame MakeCapUvFrame(std::span<const Vec3> positions, Vec3 planeNormal) {
    // Expects a normal of unit length; otherwise the projection below would not lie in the plane.
    const Vec3 nrm = planeNormal;
    // Y serves as the up direction unless the normal is close to it. Its projection onto the plane
    // would then shrink towards zero and could not be normalised reliably, so Z takes over.
    const Vec3 up = std::abs(nrm.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
    const Vec3 uvV = glm::normalize(up - nrm * glm::dot(nrm, up));
    CapUvFrame frame;
    // A unit direction within the plane, at right angles to the projected up direction. For the
    // normal (1, 0, 0), `uvV` is (0, 1, 0) and `u` becomes (0, 0, -1).
    frame.u = glm::cross(uvV, nrm);
    Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vec3& p : positions) {
        // The second coordinate is the plain height, not the distance along `uvV`, so a slanted
        // cut keeps the heights of the mesh. The range covers all of the mesh's vertices, not only
        // those of the cap.
        const Vec2 q(glm::dot(p, frame.u), p.y);
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    frame.lo = lo;
    // The lower bound keeps the span above zero for a mesh with no extent along one of the two
    // directions.
    frame.span = glm::max(hi - lo, Vec2(1e-12f));
    return frame;
}

void TriangulateCap(std::span<const Vec3> points, std::span<const std::vector<uint32_t>> loops,
                    Vec3 capNormal, Vec3 u, CapScratch& scratch) {
    // Built so that u × v equals `capNormal` when `u` is a unit vector in the plane. The opposite
    // normals of the two caps flip `v`, and each cap is seen from its own outer side.
    const Vec3 v = glm::cross(capNormal, u);
    // Every plane point is flattened, including those outside these loops, so that the ids in
    // `loops` index `flat` directly.
    scratch.flat.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        scratch.flat[i] = Vec2(glm::dot(points[i], u), glm::dot(points[i], v));
    }
    scratch.triangles.clear();
    scratch.triangulator.Triangulate(scratch.flat, loops, scratch.triangles);
}

// ---- 5. assemble parts --------------------------------------------------------------------

void AddCap(SlicePart& part, size_t capSubMesh, std::span<const uint32_t> triangles,
            std::span<const Vec3> points, Vec3 capNormal, const CapUvFrame& uv) {
    // Cap vertices are new ones, even where the part's side already has a vertex, because they
    // need the cap's normal and UVs. This map only lets triangles of the same cap share them.
    part.fromPoint.assign(points.size(), kNone);
    std::vector<uint32_t>& cap = part.mesh->subMeshes[capSubMesh];
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        uint32_t idx[3];
        for (size_t c = 0; c < 3; ++c) {
            const uint32_t point = triangles[i + c];
            uint32_t& slot = part.fromPoint[point];
            if (slot == kNone) {
                const Vec3 pos = points[point];
                const Vec2 at = uv.UvAt(pos);
                slot = AddVertex(part, pos, &capNormal, &at);
            }
            idx[c] = slot;
        }
        cap.push_back(idx[0]);
        cap.push_back(idx[1]);
        cap.push_back(idx[2]);
    }
}

} // namespace slicing

// ---- Slice --------------------------------------------------------------------------------

struct MeshSlicer::Scratch {
    // Working memory for one cut at a time. `loop`, `loops` and `cap` serve both parts in turn,
    // while `split.points` is filled once and read for both caps.
    std::vector<float> distance;
    std::vector<slicing::Side> side;
    slicing::SplitScratch split;
    slicing::LoopScratch loop;
    std::vector<std::vector<uint32_t>> loops;
    slicing::CapScratch cap;
    slicing::SlicePart parts[2]; // 0: negative, 1: positive
};

MeshSlicer::MeshSlicer() : _scratch(std::make_unique<Scratch>()) {}

void MeshSlicer::Reserve(size_t vertices, size_t triangles) {
    Scratch& s = *_scratch;
    // A crossing edge is shared by two crossing triangles, each with two: at most one cut
    // vertex per triangle. The plane's points are those and the vertices lying on it.
    const size_t cuts = triangles + 64;
    // For 600 vertices and 1000 triangles this makes 1064 cuts and 1664 points, and 5128 plane
    // edges below.
    const size_t points = cuts + vertices;
    s.distance.reserve(vertices);
    s.side.reserve(vertices);
    s.split.pointOf.reserve(vertices);
    s.split.cuts.ofEdge.Reserve(cuts);
    s.split.cuts.positions.reserve(cuts);
    s.split.cuts.normals.reserve(cuts);
    s.split.cuts.uvs.reserve(cuts);
    s.split.cuts.point.reserve(cuts);
    s.split.points.Reserve(points);
    // Edges in the plane: two per cut triangle piece, three per triangle lying in it.
    const size_t planeEdges = 2 * cuts + 3 * triangles;
    s.loop.open.reserve(planeEdges);
    s.loop.used.reserve(planeEdges);
    // Further loops still work, since ChainLoops adds lists as needed, but those allocate.
    constexpr size_t kLoops = 16;
    while (s.loops.size() < kLoops) {
        s.loops.emplace_back();
    }
    for (std::vector<uint32_t>& loop : s.loops) {
        loop.reserve(points);
    }
    s.cap.flat.reserve(points);
    s.cap.triangles.reserve(3 * points);
    s.cap.triangulator.Reserve(points, kLoops);
    for (slicing::SlicePart& p : s.parts) {
        p.fromOriginal.reserve(vertices);
        p.fromCut.reserve(cuts);
        p.fromPoint.reserve(points);
        p.planeEdges.reserve(planeEdges);
    }
}
// Defined here because destroying the unique_ptr needs the complete Scratch, which the header only
// declares.
MeshSlicer::~MeshSlicer() = default;

bool MeshSlicer::Slice(const Mesh& mesh, const Plane& plane, const SliceOptions& options,
                       Mesh& negative, Mesh& positive) {
    using namespace slicing;
    Scratch& s = *_scratch;
    // The parts keep their sub-mesh lists' room: refilled cut after cut, they allocate nothing.
    negative.ClearKeepingSubMeshes();
    // The outputs are emptied before the mesh is read, so neither of them may be the input mesh
    // itself.
    positive.ClearKeepingSubMeshes();
    if (!ClassifyVertices(mesh.positions, plane, s.distance, s.side)) {
        negative.Clear();
        positive.Clear();
        return false;
    }
    // Index 0 is the negative part and 1 the positive one, the order PartOf and the flat-triangle
    // case in SplitTriangles use.
    Mesh* const outputs[2] = {&negative, &positive};
    const size_t capSubMesh[2] = {options.negativeCapSubMesh, options.positiveCapSubMesh};
    PrepareParts(mesh, capSubMesh, outputs, s.parts);
    SplitTriangles(mesh, plane, s.distance, s.side, s.split, s.parts);
    // Vertices on both sides do not guarantee triangles on both: a vertex may belong to no
    // triangle, or its triangles may have collapsed in Emit.
    if (negative.triangleCount() == 0 || positive.triangleCount() == 0) {
        negative.Clear();
        positive.Clear();
        return false;
    }
    // Cap UVs: a texture laid out in rows by height shows on every cut face as level bands at
    // the heights they have on the mesh's side, whatever way the plane turns (a level cut
    // shows the one row of its height).
    const CapUvFrame uv = MakeCapUvFrame(mesh.positions, plane.normal);
    const std::vector<Vec3>& points = s.split.points.positions;
    for (size_t k = 0; k < 2; ++k) {
        SlicePart& part = s.parts[k];
        // Overwrites the loops of the previous part, so each cap has to be triangulated and added
        // before the next pass.
        const size_t loopCount = BuildCapLoops(part.planeEdges, s.loop, s.loops);
        if (loopCount == 0) {
            continue;
        }
        // Each cap faces out of its part: the negative part lies behind the plane, so its cap
        // looks along the normal, and the other looks against it.
        const Vec3 capNormal = k == 0 ? plane.normal : -plane.normal;
        TriangulateCap(points, std::span(s.loops.data(), loopCount), capNormal, uv.u, s.cap);
        AddCap(part, capSubMesh[k], s.cap.triangles, points, capNormal, uv);
    }
    // Comes last so that the bounds are taken from the finished parts, caps included.
    for (Mesh* m : outputs) {
        m->RecalculateBounds();
        m->MarkChanged();
    }
    return true;
}

} // namespace engine

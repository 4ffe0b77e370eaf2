// The stages of MeshSlicer::Slice, each a function from its input to its output so that each
// can be tested alone. A cut runs them in this order:
//
//   1. ClassifyVertices   which side of the plane each vertex is on (or on it)
//   2. SplitTriangles     every triangle to its part, crossing ones split at the plane; each
//                         part keeps the edges its triangles have in the plane
//   3. BuildCapLoops      a part's open plane edges chained into closed loops
//   4. TriangulateCap     the loops flattened onto the plane and filled with triangles
//   5. AddCap             the cap triangles appended to the part, with cap normals and UVs
//
// Everything here works on scratch the caller keeps between cuts, so a cut allocates little
// besides its results. Not part of the engine's interface: MeshSlicer is.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/geometry/Mesh.h"
#include "engine/geometry/Triangulate.h"
#include "engine/math/Ray.h"

namespace engine::slicing {

/// "No index yet" in the index maps below.
inline constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

/// Open-addressed map from a 64-bit key to an index; cleared without freeing.
class IndexTable {
public:
    void Clear(size_t expected);
    /// Room for `entries` without growing: every Clear makes a table of at least that.
    void Reserve(size_t entries);
    /// The index stored under `key`, or `make()` stored there now.
    template <class F> uint32_t FindOrAdd(uint64_t key, F&& make);

private:
    static constexpr uint64_t kEmpty = std::numeric_limits<uint64_t>::max();
    static size_t HashBits(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        return static_cast<size_t>(k);
    }
    void Grow();
    std::vector<uint64_t> _keys;
    std::vector<uint32_t> _values;
    size_t _count = 0;
    size_t _room = 0; // the least capacity Clear makes
};

/// Points of the cut, one id per distinct position: seams duplicate vertices (same place,
/// other UVs), but the outline of a cap must run through each place once.
class PlanePoints {
public:
    void Clear();
    void Reserve(size_t points);
    uint32_t Id(Vec3 p);
    std::vector<Vec3> positions; ///< by id

private:
    IndexTable _table;
};

/// A directed edge between two plane points.
struct Edge {
    uint32_t from, to;
    friend bool operator==(const Edge&, const Edge&) = default;
    friend bool operator<(const Edge& a, const Edge& b) {
        return a.from != b.from ? a.from < b.from : a.to < b.to;
    }
};

// ---- 1. classify --------------------------------------------------------------------------

enum class Side : int8_t { Negative = -1, On = 0, Positive = 1 };

/// Signed distance of every vertex to `plane` and its side. Vertices within a millionth of
/// the mesh's extent across the plane count as on it, so that a plane through a row of
/// vertices leaves no slivers. False when the plane misses the mesh or only touches it.
bool ClassifyVertices(std::span<const Vec3> positions, const Plane& plane,
                      std::vector<float>& distance, std::vector<Side>& side);

// ---- 2. split triangles -------------------------------------------------------------------

/// One of the two parts being built.
struct SlicePart {
    Mesh* mesh = nullptr;
    std::vector<uint32_t> fromOriginal; ///< part vertex of an original vertex, or kNone
    std::vector<uint32_t> fromCut;      ///< part vertex of a cut vertex, or kNone
    std::vector<uint32_t> fromPoint;    ///< part vertex of a plane point (cap), or kNone
    std::vector<Edge> planeEdges;       ///< edges of this part's triangles lying in the plane
    bool normals = false, uvs = false;  ///< whether the part carries them (as the mesh does)
};

/// Where edges cross the plane: one cut vertex per crossed edge, shared by both parts.
struct CutVertices {
    IndexTable ofEdge; ///< edge (a, b) of original vertices -> cut vertex
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> point; ///< plane point of each cut vertex
};

struct SplitScratch {
    CutVertices cuts;
    PlanePoints points;            ///< output: every place on the plane a part touches
    std::vector<uint32_t> pointOf; ///< plane point of an on-plane original vertex
};

/// Empties both parts and gets them ready for `mesh`: its sub-meshes plus room for each cap
/// sub-mesh, and normals and UVs when the mesh has them.
void PrepareParts(const Mesh& mesh, std::span<const size_t, 2> capSubMesh,
                  std::span<Mesh* const, 2> outputs, std::span<SlicePart, 2> parts);

/// Sends every triangle to the part of its side (0: negative, 1: positive). A triangle lying
/// in the plane closes the side it faces away from; one that crosses is split at the plane
/// into a triangle on one side and one or two on the other, keeping its winding. Triangles
/// that collapse to a line are dropped. Each part's plane edges and `scratch.points` come out
/// filled.
void SplitTriangles(const Mesh& mesh, const Plane& plane, std::span<const float> distance,
                    std::span<const Side> side, SplitScratch& scratch,
                    std::span<SlicePart, 2> parts);

// ---- 3. build cap loops -------------------------------------------------------------------

struct LoopScratch {
    std::vector<Edge> open;
    std::vector<uint8_t> used;
};

/// The edges where a part is open (plane edges without a reverse twin), reversed so that a
/// cap runs them the other way. Sorts `planeEdges`.
void FindOpenEdges(std::vector<Edge>& planeEdges, std::vector<Edge>& open);

/// Chains `open` (sorted on return) into closed loops of plane points; `loops[0, count)` are
/// the loops, the count returned. A chain that does not close (the mesh was not closed there)
/// and loops of fewer than three points are left out. `loops` keeps its inner buffers.
size_t ChainLoops(std::vector<Edge>& open, std::vector<uint8_t>& used,
                  std::vector<std::vector<uint32_t>>& loops);

/// FindOpenEdges, then ChainLoops.
size_t BuildCapLoops(std::vector<Edge>& planeEdges, LoopScratch& scratch,
                     std::vector<std::vector<uint32_t>>& loops);

// ---- 4. triangulate caps ------------------------------------------------------------------

/// How cap UVs are laid: v is the height in the original mesh (its extent along y onto
/// 0..1) and u runs along `u` across the plane over the mesh's extent.
struct CapUvFrame {
    Vec3 u{1, 0, 0}; ///< unit, in the plane
    Vec2 lo{0};      ///< (extent along u, y) of the mesh: lowest
    Vec2 span{1};    ///< and size, never zero
    Vec2 UvAt(Vec3 p) const { return (Vec2(glm::dot(p, u), p.y) - lo) / span; }
};

CapUvFrame MakeCapUvFrame(std::span<const Vec3> positions, Vec3 planeNormal);

struct CapScratch {
    Triangulator triangulator;
    std::vector<Vec2> flat;
    std::vector<uint32_t> triangles; ///< output: index triples into the plane points
};

/// Triangles (into `points`) covering `loops`, wound to face `capNormal`: the points are
/// flattened onto the plane as seen from the cap's outside (u x v = cap normal).
void TriangulateCap(std::span<const Vec3> points, std::span<const std::vector<uint32_t>> loops,
                    Vec3 capNormal, Vec3 u, CapScratch& scratch);

// ---- 5. assemble parts --------------------------------------------------------------------

/// Appends the cap `triangles` (into `points`) to `part` in sub-mesh `capSubMesh`, one new
/// vertex per plane point, facing `capNormal` with UVs from `uv`.
void AddCap(SlicePart& part, size_t capSubMesh, std::span<const uint32_t> triangles,
            std::span<const Vec3> points, Vec3 capNormal, const CapUvFrame& uv);

// ---- template definitions -----------------------------------------------------------------

template <class F> uint32_t IndexTable::FindOrAdd(uint64_t key, F&& make) {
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

} // namespace engine::slicing

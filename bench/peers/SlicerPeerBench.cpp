// Cutting a closed mesh in two beside CGAL: the geometry tests' torus of 20,000 triangles
// through its middle plane. Ours makes both halves, capped, in one call; CGAL's Polygon Mesh
// Processing clip (closed volumes, exact predicates) keeps one side of a plane, so it runs
// twice, once per side, on fresh copies of the welded mesh (copied outside the timing). Both
// report whether each half is closed and its share of the whole volume.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "GeometryScenes.h"
#include "engine/geometry/MeshChecks.h"
#include "engine/geometry/MeshSlicer.h"

namespace {

using namespace engine;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

/// The same triangles with the vertices a UV seam splits welded back into one.
CgalMesh ToCgal(const Mesh& mesh) {
    CgalMesh out;
    std::map<std::tuple<float, float, float>, CgalMesh::Vertex_index> welded;
    std::vector<CgalMesh::Vertex_index> vertexOf(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3 p = mesh.positions[i];
        const auto key = std::make_tuple(p.x, p.y, p.z);
        auto it = welded.find(key);
        if (it == welded.end()) {
            it = welded.emplace(key, out.add_vertex(Kernel::Point_3(p.x, p.y, p.z))).first;
        }
        vertexOf[i] = it->second;
    }
    for (const std::vector<uint32_t>& sub : mesh.subMeshes) {
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            out.add_face(vertexOf[sub[t]], vertexOf[sub[t + 1]], vertexOf[sub[t + 2]]);
        }
    }
    return out;
}

void BM_Ours(benchmark::State& state) {
    const Mesh mesh = scenes::SlicerMesh();
    const Plane plane = scenes::SlicerPlane();
    MeshSlicer slicer;
    Mesh negative, positive;
    for (auto _ : state) {
        slicer.Slice(mesh, plane, {1, 1}, negative, positive);
        benchmark::DoNotOptimize(positive.positions.data());
    }
    const double whole = MeshVolume(mesh);
    state.counters["triangles"] = static_cast<double>(mesh.triangleCount());
    state.counters["below_share"] = MeshVolume(negative) / whole;
    state.counters["above_share"] = MeshVolume(positive) / whole;
    state.counters["both_closed"] = IsClosed(negative) && IsClosed(positive) ? 1 : 0;
}
BENCHMARK(BM_Ours)->Unit(benchmark::kMicrosecond);

void BM_CgalClip(benchmark::State& state) {
    const CgalMesh mesh = ToCgal(scenes::SlicerMesh());
    const Plane plane = scenes::SlicerPlane();
    const Vec3 n = plane.normal;
    // CGAL keeps the negative side of a plane a x + b y + c z + d = 0.
    const Kernel::Plane_3 keepBelow(n.x, n.y, n.z, plane.distance);
    const Kernel::Plane_3 keepAbove(-n.x, -n.y, -n.z, -plane.distance);
    CgalMesh below, above;
    bool clipped = true;
    for (auto _ : state) {
        state.PauseTiming();
        below = mesh;
        above = mesh;
        state.ResumeTiming();
        clipped = PMP::clip(below, keepBelow, CGAL::parameters::clip_volume(true)) &&
                  PMP::clip(above, keepAbove, CGAL::parameters::clip_volume(true)) && clipped;
        benchmark::DoNotOptimize(below.number_of_faces());
    }
    const double whole = PMP::volume(mesh);
    state.counters["triangles"] = static_cast<double>(mesh.number_of_faces());
    state.counters["below_share"] = PMP::volume(below) / whole;
    state.counters["above_share"] = PMP::volume(above) / whole;
    state.counters["both_closed"] =
        clipped && CGAL::is_closed(below) && CGAL::is_closed(above) ? 1 : 0;
}
BENCHMARK(BM_CgalClip)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

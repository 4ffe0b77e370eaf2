// Geometry: cutting a 20,000-triangle mesh through its middle, one frame of a paint sphere on a
// 1024 x 1024 painted texture beside the same paint found by scanning every texel, the stroke
// of a moving brush, baking the texel maps of the shipped painted blocks, and bending a
// 10,000-vertex mesh. The scenes are the geometry tests' (GeometryScenes).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "GeometryScenes.h"
#include "engine/geometry/BendDeformer.h"
#include "engine/geometry/MeshChecks.h"
#include "engine/geometry/MeshSlicer.h"
#include "engine/geometry/Primitives.h"

namespace {

using namespace engine;

void BM_SliceTorus20kThroughItsMiddle(benchmark::State& state) {
    const Mesh mesh = scenes::SlicerMesh();
    const Plane plane = scenes::SlicerPlane();
    MeshSlicer slicer;
    Mesh negative, positive;
    for (auto _ : state) {
        slicer.Slice(mesh, plane, {1, 1}, negative, positive);
        benchmark::DoNotOptimize(positive.positions.data());
    }
    const double whole = MeshVolume(mesh);
    const double vn = MeshVolume(negative), vp = MeshVolume(positive);
    state.counters["triangles"] = static_cast<double>(mesh.triangleCount());
    state.counters["negative_share"] = vn / whole;
    state.counters["positive_share"] = vp / whole;
    state.counters["sum_rel_error"] = std::abs(vn + vp - whole) / whole;
    state.counters["both_closed"] = IsClosed(negative) && IsClosed(positive) ? 1 : 0;
}
BENCHMARK(BM_SliceTorus20kThroughItsMiddle)->Unit(benchmark::kMicrosecond);

/// One frame's paint: the colour alternates, so every texel under the brush is rewritten.
void PaintFrames(benchmark::State& state, bool scanEverything) {
    const scenes::PainterScene scene = scenes::Painter();
    TexelMap map;
    map.Bake(scene.floor, scene.textureSize, scene.textureSize);
    Texture texture(scene.textureSize, scene.textureSize, Rgba8{40, 90, 200, 255});
    const Mat4 toWorld(1);
    TexelMap::Brush brush = scene.brush;
    const Color colours[2] = {scene.brush.color, {0.2f, 0.6f, 0.9f, 1}};
    size_t frame = 0, changed = 0;
    const long long allocationsBefore = bench::Allocations();
    for (auto _ : state) {
        brush.color = colours[frame++ & 1];
        if (!scanEverything) {
            changed = map.Paint(texture, toWorld, brush);
        } else {
            // The same test for every texel of the map, without the grid.
            const Rgba8 value = ToRgba8(brush.color);
            const float r2 = brush.radius * brush.radius;
            changed = 0;
            Rgba8* pixels = texture.data();
            for (size_t i = 0; i < map.texelCount(); ++i) {
                const float dx = map.xs()[i] - brush.center.x, dy = map.ys()[i] - brush.center.y,
                            dz = map.zs()[i] - brush.center.z;
                if (dx * dx + dy * dy + dz * dz <= r2) {
                    Rgba8& p = pixels[map.pixels()[i]];
                    if (!(p == value)) {
                        p = value;
                        ++changed;
                    }
                }
            }
        }
        texture.ClearDirty();
        benchmark::DoNotOptimize(changed);
    }
    state.counters["texels_painted"] = static_cast<double>(changed);
    state.counters["texture_share"] =
        static_cast<double>(changed) / (scene.textureSize * scene.textureSize);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - allocationsBefore) / static_cast<double>(frame);
}
void BM_PaintSphereOnePercent_Indexed(benchmark::State& state) {
    PaintFrames(state, false);
}
void BM_PaintSphereOnePercent_ScanEveryTexel(benchmark::State& state) {
    PaintFrames(state, true);
}
/// One frame's paint of a brush that moved its own radius since the last frame: the capsule it
/// swept, in the floor's space. The colour alternates, so every texel under it is rewritten.
void BM_PaintStrokeOfItsRadius(benchmark::State& state) {
    const scenes::PainterScene scene = scenes::Painter();
    TexelMap map;
    map.Bake(scene.floor, scene.textureSize, scene.textureSize);
    Texture texture(scene.textureSize, scene.textureSize, Rgba8{40, 90, 200, 255});
    TexelMap::Brush brush = scene.brush;
    const Color colours[2] = {scene.brush.color, {0.2f, 0.6f, 0.9f, 1}};
    const Vec3 from = brush.center - Vec3(brush.radius, 0, 0);
    size_t frame = 0, changed = 0;
    const long long allocationsBefore = bench::Allocations();
    for (auto _ : state) {
        brush.color = colours[frame++ & 1];
        changed = map.PaintStroke(texture, Mat4(1), from, brush);
        texture.ClearDirty();
        benchmark::DoNotOptimize(changed);
    }
    state.counters["texels_painted"] = static_cast<double>(changed);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - allocationsBefore) / static_cast<double>(frame);
}
BENCHMARK(BM_PaintSphereOnePercent_Indexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintStrokeOfItsRadius)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintSphereOnePercent_ScanEveryTexel)->Unit(benchmark::kMicrosecond);

/// Baking the texel map of a shipped painted block: the glass levels' cylinder at 256 x 256
/// and the one-big-sand block at 512 x 512 (the work a level's load does per painted mesh).
void BM_BakeGlassBlock256(benchmark::State& state) {
    const Mesh block = MakeCylinder({1.9f, 3.0f, 40});
    TexelMap map;
    for (auto _ : state) {
        map.Bake(block, 256, 256);
        benchmark::DoNotOptimize(map.texelCount());
    }
    state.counters["texels"] = static_cast<double>(map.texelCount());
}
void BM_BakeOneBigBlock512(benchmark::State& state) {
    const Mesh block = MakeRoundedBox({{5, 8.05f, 4}, 0.2f, 2});
    TexelMap map;
    for (auto _ : state) {
        map.Bake(block, 512, 512);
        benchmark::DoNotOptimize(map.texelCount());
    }
    state.counters["texels"] = static_cast<double>(map.texelCount());
}
BENCHMARK(BM_BakeGlassBlock256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BakeOneBigBlock512)->Unit(benchmark::kMicrosecond);

void BM_Bend10kVertices(benchmark::State& state) {
    const scenes::BendScene scene = scenes::Bend();
    std::vector<Vec3> points(scene.sheet.vertexCount()), normals(scene.sheet.vertexCount());
    BendSettings settings{scene.angle,           0, BendAxis::Y, scene.bottomLimit, scene.topLimit,
                          BendLimitMode::Limited};
    size_t frame = 0;
    for (auto _ : state) {
        // A new factor each frame, as the knife goes deeper.
        settings.factor = 0.1f + 0.8f * static_cast<float>(frame++ % 64) / 64.0f;
        BendDeformer::Bend(settings, Mat4(1), scene.sheet.positions, scene.sheet.normals, points,
                           normals);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["vertices"] = static_cast<double>(scene.sheet.vertexCount());
}
BENCHMARK(BM_Bend10kVertices)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

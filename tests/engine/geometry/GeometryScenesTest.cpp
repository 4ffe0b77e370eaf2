// The benchmark scenes do what the benchmarks say they do.
#include <gtest/gtest.h>

#include "GeometryScenes.h"
#include "engine/geometry/Bend.h"
#include "engine/geometry/MeshChecks.h"
#include "engine/geometry/MeshSlicer.h"

namespace {

using namespace engine;

TEST(GeometryScenesTest, SlicerSceneCutsTwentyThousandTrianglesIntoClosedHalves) {
    const Mesh mesh = scenes::SlicerMesh();
    // 100 x 100 grid cells of two triangles each.
    ASSERT_EQ(mesh.triangleCount(), 20000u);
    // The volumes compared below mean something only for a closed mesh.
    ASSERT_TRUE(IsClosed(mesh));
    MeshSlicer slicer;
    Mesh negative, positive;
    ASSERT_TRUE(slicer.Slice(mesh, scenes::SlicerPlane(), {1, 1}, negative, positive));
    EXPECT_TRUE(IsClosed(negative));
    EXPECT_TRUE(IsClosed(positive));
    const double whole = MeshVolume(mesh);
    EXPECT_NEAR(MeshVolume(negative) + MeshVolume(positive), whole, 1e-4 * whole);
    // The plane y = 0 is the torus's plane of symmetry, so the halves must be equal.
    EXPECT_NEAR(MeshVolume(negative), whole / 2, 1e-4 * whole);
}

TEST(GeometryScenesTest, PainterSceneCoversOnePercentOfTheTexture) {
    const scenes::PainterScene scene = scenes::Painter();
    TexelMap map;
    map.Bake(scene.floor, scene.textureSize, scene.textureSize);
    Texture texture(scene.textureSize, scene.textureSize);
    const size_t painted = map.Paint(texture, Mat4(1), scene.brush);
    const double share = static_cast<double>(painted) / (scene.textureSize * scene.textureSize);
    // The brush's radius is sqrt(1 / pi), so it covers 1 of the floor's 100 square units. The
    // tolerance allows for texels being painted whole along the rim.
    EXPECT_NEAR(share, 0.01, 0.0005);
}

TEST(GeometryScenesTest, BendSceneHasTenThousandVerticesAcrossTheRegion) {
    const scenes::BendScene scene = scenes::Bend();
    ASSERT_EQ(scene.sheet.vertexCount(), 10000u);
    EXPECT_NEAR(scene.sheet.bounds().min.y, 0, 1e-5f);
    EXPECT_NEAR(scene.sheet.bounds().max.y, 4, 1e-5f);
    std::vector<Vec3> points(10000), normals(10000);
    const BendSettings bend{
        scene.angle, 1, BendAxis::Y, scene.bottomLimit, scene.topLimit, BendLimitMode::Limited};
    BendPoints(bend, Mat4(1), scene.sheet.positions, scene.sheet.normals, points, normals);
    // The sheet's top, 1 unit past the region, now lies along -x.
    float lowest = 0;
    for (const Vec3& p : points) {
        lowest = std::min(lowest, p.x);
    }
    // The 2 units from 1 to 3 bend through pi / 2, so the arc's radius is 2 / (pi / 2) = 1.273.
    // The last unit runs on straight, which puts the tip at -2.273.
    EXPECT_NEAR(lowest, -(2 * 2 / 3.14159265f) - 1, 1e-3f);
}

} // namespace

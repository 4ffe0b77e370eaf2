/*
 * Cuts whole meshes with MeshSlicer and judges the two parts from outside, by closedness, volume,
 * vertex positions, cap facing and cap UVs. A table of shapes and planes feeds two parameterised
 * tests, which build the mesh afresh and slice it into a negative and a positive part. The tests
 * after them use fixed meshes to look at texture height on caps, planes that miss, sub-mesh slots
 * and repeated cuts. The pair of numbers given to Slice picks the sub-mesh that receives the cap,
 * first for the negative part, then for the positive one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/geometry/MeshChecks.h"
#include "engine/geometry/MeshSlicer.h"
#include "engine/geometry/Primitives.h"

namespace {

using namespace engine;

Mesh LShape() {
    // Concave outline, 2 deep: area 5, volume 10.
    return MakeExtrusion({{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, {}, 2});
}

// The mesh is held as a function, so listing the cases builds nothing and each test gets a mesh of
// its own.
struct SliceCase {
    std::string name;
    std::function<Mesh()> make;
    Plane plane;
    double negativeVolume; ///< negative when only the sum is checked
    size_t capLoopsAtLeast;
};

// GoogleTest prints a parameter through this operator when a test fails; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const SliceCase& c) {
    return os << c.name;
}

// Expected volumes are worked by hand. The box cut at y = 0.5 keeps heights -1 to 0.5 on the
// negative side: 1.5 x 2 x 2 = 6. A plane through the centre halves the cube's 8 into 4. The line
// x + y = 2.5 takes an area of 1 off each arm of the L, leaving 5 - 2 = 3, which times the depth
// of 2 is 6.
std::vector<SliceCase> Cases() {
    const Vec3 diagonal = glm::normalize(Vec3(1, 1, 1));
    return {
        {"cube_off_centre",
         [] {
             return MakeBox({{2, 2, 2}});
         },
         Plane::FromPointNormal({0, 0.5f, 0}, {0, 1, 0}), 6, 1},
        {"cube_oblique_through_centre",
         [] {
             return MakeBox({{2, 2, 2}});
         },
         {diagonal, 0},
         4,
         1},
        {"cube_through_a_row_of_vertices",
         [] {
             return MakeBox({{2, 2, 2}, {2, 2, 2}});
         },
         {{0, 1, 0}, 0},
         4,
         1},
        {"l_shape_into_two_pieces", LShape, Plane::FromPointNormal({2.5f, 0, 0}, {1, 1, 0}), 6, 2},
        {"torus_through_its_ring",
         [] {
             return MakeTorus({1, 0.3f, 48, 24});
         },
         {{0, 1, 0}, 0},
         -1,
         2},
        {"torus_across_the_tube_twice",
         [] {
             return MakeTorus({1, 0.3f, 48, 24});
         },
         {{1, 0, 0}, 0},
         -1,
         2},
        {"sphere_near_its_top",
         [] {
             return MakeSphere({1, 32, 24});
         },
         Plane::FromPointNormal({0, 0.9f, 0}, {0.1f, 1, 0}), -1, 1},
        {"rounded_box_tilted",
         [] {
             return MakeRoundedBox({{1, 3, 1}, 0.2f, 4, {1, 6, 1}});
         },
         Plane::FromPointNormal({0.1f, 0.3f, 0}, {1, 0.2f, 0.1f}), -1, 1},
    };
}

class MeshSlicerTest : public ::testing::TestWithParam<SliceCase> {};

TEST_P(MeshSlicerTest, BothPartsAreClosedAndShareTheVolume) {
    const Mesh whole = GetParam().make();
    const Plane plane = GetParam().plane;
    MeshSlicer slicer;
    Mesh negative, positive;
    ASSERT_TRUE(slicer.Slice(whole, plane, {1, 1}, negative, positive));

    // A cap has vertices of its own along the cut, so its edges can only pair with those of the
    // sides by position, not by index.
    EXPECT_EQ(UnmatchedEdgeCount(negative), 0u);
    EXPECT_EQ(UnmatchedEdgeCount(positive), 0u);
    const double total = MeshVolume(whole);
    const double vn = MeshVolume(negative), vp = MeshVolume(positive);
    // The sum must hold for any plane, so it also covers the curved shapes, whose share below the
    // plane is not given.
    EXPECT_NEAR(vn + vp, total, 1e-5 * total);
    if (GetParam().negativeVolume >= 0) {
        EXPECT_NEAR(vn, GetParam().negativeVolume, 1e-4 * total);
    }
    // Every vertex is on its own side of the plane.
    for (const Vec3& p : negative.positions) {
        // Cut vertices are interpolated in float and can land slightly off the plane, hence the
        // small allowance here and below.
        EXPECT_LE(plane.SignedDistance(p), 1e-5f);
    }
    for (const Vec3& p : positive.positions) {
        EXPECT_GE(plane.SignedDistance(p), -1e-5f);
    }
}

TEST_P(MeshSlicerTest, CapsFaceOutAlongThePlaneInTheirOwnSubMesh) {
    const Mesh whole = GetParam().make();
    const Plane plane = GetParam().plane;
    MeshSlicer slicer;
    Mesh negative, positive;
    // Different slots for the two caps show that each part follows its own number. Slot 2 leaves a
    // gap at slot 1 in the negative part, which must exist and be empty, while the positive part
    // ends at slot 1.
    ASSERT_TRUE(slicer.Slice(whole, plane, {2, 1}, negative, positive));
    ASSERT_EQ(negative.subMeshes.size(), 3u);
    ASSERT_EQ(positive.subMeshes.size(), 2u);
    EXPECT_TRUE(negative.subMeshes[1].empty());
    struct Cap {
        const Mesh& mesh;
        size_t subMesh;
        Vec3 normal;
    };
    for (const Cap& cap : {Cap{negative, 2, plane.normal}, Cap{positive, 1, -plane.normal}}) {
        const std::vector<uint32_t>& tris = cap.mesh.subMeshes[cap.subMesh];
        ASSERT_FALSE(tris.empty());
        double area = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            const Vec3 a = cap.mesh.positions[tris[i]], b = cap.mesh.positions[tris[i + 1]],
                       c = cap.mesh.positions[tris[i + 2]];
            // Measured along the cap normal, a triangle wound outward adds its area and one wound
            // inward subtracts it.
            area += glm::dot(glm::cross(b - a, c - a), cap.normal) * 0.5;
            for (size_t k = 0; k < 3; ++k) {
                // Compared exactly: the cap must carry the plane's normal itself, since one
                // recomputed from its triangles could differ in the last bits.
                EXPECT_EQ(cap.mesh.normals[tris[i + k]], cap.normal);
                const Vec2 uv = cap.mesh.uvs[tris[i + k]];
                EXPECT_TRUE(uv.x >= -1e-5f && uv.x <= 1.00001f && uv.y >= -1e-5f &&
                            uv.y <= 1.00001f);
            }
        }
        EXPECT_GT(area, 0); // wound to face out of the part
    }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Meshes, MeshSlicerTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// A cut face shows a texture laid out in rows by height as level bands at the heights they have
// on the side: v is the point's height in the mesh, whatever way the plane turns.
TEST(MeshSlicerCapUvTest, CapVIsTheHeightInTheMeshSoBandsLieLevel) {
    struct PlaneCase {
        const char* name;
        Vec3 normal;
        bool level; ///< the cut itself is level: its whole face is one height
    };
    const PlaneCase planes[] = {
        {"across_x", {1, 0, 0}, false},
        {"across_z", {0, 0, -1}, false},
        {"leaning_30_degrees", {0.866f, 0.5f, 0}, false},
        {"oblique", {1, 1, 1}, false},
        {"nearly_level", {0.1f, 1, 0.05f}, false},
        {"level", {0, 1, 0}, true},
    };
    // A block standing off the origin, taller than wide, as the blocks that are cut.
    Mesh block;
    // Height 3 centred at y = 1.1 puts the bottom at -0.4. The level plane at y = 1.3 therefore
    // has v = (1.3 + 0.4) / 3, about 0.57, over its whole cap.
    block.Append(MakeCylinder({1.9f, 3, 40}), glm::translate(Mat4(1), Vec3(0.3f, 1.1f, -0.2f)));
    const float bottom = block.bounds().min.y, height = block.bounds().size().y;
    MeshSlicer slicer;
    for (const PlaneCase& c : planes) {
        SCOPED_TRACE(c.name);
        Mesh negative, positive;
        ASSERT_TRUE(slicer.Slice(block,
                                 Plane::FromPointNormal({0.5f, 1.3f, 0}, glm::normalize(c.normal)),
                                 {1, 1}, negative, positive));
        for (const Mesh* part : {&negative, &positive}) {
            const std::vector<uint32_t>& cap = part->subMeshes[1];
            ASSERT_FALSE(cap.empty());
            // The starting values lie outside 0 to 1 on the far side, so the first vertex replaces
            // them all.
            float vLo = 2, vHi = -1, uLo = 2, uHi = -1;
            for (uint32_t i : cap) {
                const Vec3 p = part->positions[i];
                const Vec2 uv = part->uvs[i];
                EXPECT_NEAR(uv.y, (p.y - bottom) / height, 1e-5f);
                vLo = std::min(vLo, uv.y), vHi = std::max(vHi, uv.y);
                uLo = std::min(uLo, uv.x), uHi = std::max(uHi, uv.x);
            }
            // Even the nearly level plane passes clearly: it drops about 0.42 across the block's
            // width of 3.8, a v range of roughly 0.14.
            EXPECT_EQ(vHi - vLo < 1e-5f, c.level) << "a slanted face spans several heights";
            EXPECT_GT(uHi - uLo, 0.2f) << "u runs along each level line";
            EXPECT_TRUE(uLo >= -1e-5f && uHi <= 1.00001f);
        }
    }
}

TEST(MeshSlicerMissTest, ReportsNothingCutWhenThePlaneMissesOrOnlyTouches) {
    const Mesh cube = MakeBox({{2, 2, 2}});
    const Plane planes[] = {
        {{0, 1, 0}, -5},                              // far above
        {{0, 1, 0}, -1},                              // touching the top face
        Plane::FromPointNormal({1, 1, 1}, {1, 1, 1}), // touching a corner
    };
    MeshSlicer slicer;
    for (const Plane& plane : planes) {
        Mesh negative, positive;
        // A plane that only touches has vertices at distance 0 but none beyond them on one side.
        // The cube's top is at y = 1, so the second plane gives 1 - 1 = 0 there and negative
        // distances below.
        EXPECT_FALSE(slicer.Slice(cube, plane, {}, negative, positive));
        EXPECT_EQ(negative.triangleCount() + positive.triangleCount(), 0u);
    }
}

TEST(MeshSlicerMaterialTest, TrianglesKeepTheirSubMesh) {
    // Two boxes in slots 0 and 1, side by side along x; a cut along x divides both.
    CompositePart left{MakeBox({{1, 1, 1}}), {-0.6f, 0, 0}, IdentityRotation(), {1, 1, 1}, 0};
    // The boxes span x from -1.1 to -0.1 and from 0.1 to 1.1, so the sign of x tells which box a
    // vertex came from.
    CompositePart right{MakeBox({{1, 1, 1}}), {0.6f, 0, 0}, IdentityRotation(), {1, 1, 1}, 1};
    const Mesh m = MakeComposite(std::vector<CompositePart>{left, right});
    MeshSlicer slicer;
    Mesh negative, positive;
    // Both caps go to slot 2, clear of the source's slots 0 and 1, which therefore hold side
    // triangles alone.
    ASSERT_TRUE(slicer.Slice(m, {{0, 0, 1}, 0}, {2, 2}, negative, positive));
    for (const Mesh* part : {&negative, &positive}) {
        ASSERT_EQ(part->subMeshes.size(), 3u);
        for (uint32_t i : part->subMeshes[0]) {
            EXPECT_LT(part->positions[i].x, 0);
        }
        for (uint32_t i : part->subMeshes[1]) {
            EXPECT_GT(part->positions[i].x, 0);
        }
        EXPECT_EQ(UnmatchedEdgeCount(*part), 0u);
    }
}

TEST(MeshSlicerMaterialTest, CutOfACutPartStaysClosed) {
    // Cutting twice, as the knife does slice after slice: earlier caps are cut like any face.
    const Mesh cube = MakeRoundedBox({{2, 2, 2}, 0.2f, 3, {4, 4, 4}});
    MeshSlicer slicer;
    Mesh block = cube, slice, rest;
    for (int cut = 0; cut < 4; ++cut) {
        // The planes pass through x = 0.8, 0.4, 0 and -0.4, each tilted a little more than the
        // last, so successive cuts are not parallel.
        const Plane plane = Plane::FromPointNormal({0.8f - 0.4f * static_cast<float>(cut), 0, 0},
                                                   {1, 0.05f * static_cast<float>(cut), 0});
        // The normal points along +x, so the positive part is the slice taken off and the negative
        // part is what remains. The remainder's cap goes to slot 1 and the slice's new cap to slot
        // 2, which keeps it apart from the cap left by the cut before.
        ASSERT_TRUE(slicer.Slice(block, plane, {1, 2}, rest, slice)) << cut;
        EXPECT_EQ(UnmatchedEdgeCount(rest), 0u) << cut;
        EXPECT_EQ(UnmatchedEdgeCount(slice), 0u) << cut;
        // The remainder is copied, so the next cut reads from a mesh other than the one it writes
        // to.
        block = rest;
    }
}

} // namespace

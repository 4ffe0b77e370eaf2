/*
 * Builds every kind of primitive and checks it against facts known from geometry. A table pairs
 * each shape with its ideal volume, and two parameterised tests run over it: one for a closed
 * surface of the right volume, the other for normals and UVs that suit the triangles. The
 * remaining tests look at single promises, such as flat shading, separate UV areas per box face,
 * placing and mirroring of composite parts, and version numbers that tell meshes apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/geometry/MeshChecks.h"
#include "engine/geometry/Primitives.h"

namespace {

using namespace engine;

// The tolerance is a fraction of the volume: the box of 6 with 1e-6 may be off by 6e-6.
struct PrimitiveCase {
    std::string name;
    std::function<Mesh()> make;
    double volume;    ///< the ideal shape's
    double tolerance; ///< relative; facets make round shapes a little smaller
};

std::ostream& operator<<(std::ostream& os, const PrimitiveCase& c) {
    return os << c.name;
}

const double kPiD = 3.14159265358979323846;

std::vector<PrimitiveCase> Cases() {
    const double a = 1.0, b = 2.0, c = 3.0, r = 0.25;
    // A rounded box is a core box, a slab on each face, quarter cylinders along the edges and
    // sphere octants at the corners. Four parallel edges make one full cylinder and the eight
    // corners one sphere. With these numbers the sum is 1.875 + 2.875 + 0.884 + 0.065, about 5.70,
    // against 6 for the sharp box. The sizes must match those in the rounded_box case below.
    const double roundedBox =
        (a - 2 * r) * (b - 2 * r) * (c - 2 * r) +
        2 * r *
            ((a - 2 * r) * (b - 2 * r) + (b - 2 * r) * (c - 2 * r) + (a - 2 * r) * (c - 2 * r)) +
        kPiD * r * r * ((a - 2 * r) + (b - 2 * r) + (c - 2 * r)) + 4.0 / 3 * kPiD * r * r * r;
    return {
        {"box",
         [] {
             return MakeBox({{1, 2, 3}, {2, 3, 4}});
         },
         6, 1e-6},
        {"rounded_box",
         [] {
             return MakeRoundedBox({{1, 2, 3}, 0.25f, 8, {2, 2, 2}});
         },
         roundedBox, 0.01},
        {"rounded_box_fully_round",
         [] {
             // The radius is half the side, so no flat part is left and the volume is that of a
             // sphere of radius 0.5.
             return MakeRoundedBox({{1, 1, 1}, 0.5f, 8});
         },
         4.0 / 3 * kPiD * 0.125, 0.02},
        {"sphere",
         [] {
             return MakeSphere({1, 48, 32});
         },
         4.0 / 3 * kPiD, 0.01},
        {"cylinder",
         [] {
             // A regular prism with 64 sides has about 0.16% less volume than the round cylinder,
             // well inside the 0.5% allowed.
             return MakeCylinder({0.5f, 2, 64, 3});
         },
         kPiD * 0.25 * 2, 0.005},
        {"vessel",
         [] {
             // Walls and floor are 0.1 thick and the top is open, so the hollow has radius 0.9
             // (squared, 0.81) and depth 2 - 0.1 = 1.9.
             return MakeCylinder({1, 2, 64, 2, true, 0.1f});
         },
         kPiD * 1 * 2 - kPiD * 0.81 * 1.9, 0.01},
        {"capsule",
         [] {
             // The height of 3 includes both round ends: the straight part is 3 - 2 x 0.5 = 2, and
             // the ends together make one sphere.
             return MakeCapsule({0.5f, 3, 48, 12});
         },
         kPiD * 0.25 * 2 + 4.0 / 3 * kPiD * 0.125, 0.01},
        {"torus",
         [] {
             return MakeTorus({1, 0.25f, 64, 32});
         },
         2 * kPiD * kPiD * 1 * 0.0625, 0.01},
        {"lathe_cone",
         [] {
             // Profile points are radius and height. This one stops at radius 1 on the bottom, so
             // the base disc has to be added for the surface to be closed.
             return MakeLathe({{{1, 0}, {0, 1}}, 64});
         },
         kPiD / 3, 0.005},
        {"lathe_given_top_down",
         [] {
             // The same kind of profile run from the top down, which must still give a solid
             // facing outward.
             return MakeLathe({{{0, 1}, {1, 1}, {1, 0}}, 64});
         },
         kPiD, 0.005},
        {"extrusion_concave",
         [] {
             return MakeExtrusion({{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, {}, 2});
         },
         10, 1e-6},
        {"extrusion_clockwise_with_hole",
         [] {
             // The outline runs clockwise and the hole counter-clockwise, so the result must not
             // depend on the order given. The area is 16 - 4 = 12.
             return MakeExtrusion(
                 {{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}}, 0.5f});
         },
         12 * 0.5, 1e-6},
        {"extrusion_bevelled",
         [] {
             // The estimate is 10 - 0.12 = 9.88. It ignores what happens at the corners, and the
             // tolerance leaves room for that.
             return MakeExtrusion({{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, {}, 2, 0.1f});
         },
         // full prism minus the two chamfers: each removes about bevel^2/2 per unit of perimeter
         10 - 2 * 0.005 * 12, 0.002},
        {"polyhedron_cube_faces_listed_either_way_round",
         [] {
             // As listed, the faces have cross products that point into the cube; {0, 1, 2, 3} on
             // z = 0 gives +z, for example. They have to be turned round to face out.
             return MakePolyhedron({{{0, 0, 0},
                                     {2, 0, 0},
                                     {2, 2, 0},
                                     {0, 2, 0},
                                     {0, 0, 2},
                                     {2, 0, 2},
                                     {2, 2, 2},
                                     {0, 2, 2}},
                                    {{0, 1, 2, 3},
                                     {7, 6, 5, 4},
                                     {4, 5, 1, 0},
                                     {3, 2, 6, 7},
                                     {0, 3, 7, 4},
                                     {5, 6, 2, 1}}});
         },
         8, 1e-5},
        {"polyhedron_tetrahedron",
         [] {
             // Here the listed windings are mixed: {0, 1, 2} points into the solid and {0, 1, 3}
             // out of it. The volume is a base of 1/2 times height 1, over 3.
             return MakePolyhedron({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                    {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}});
         },
         1.0 / 6, 1e-5},
        {"polyhedron_wedge",
         [] {
             // A 2 x 1 x 1 box with one top edge lowered to half height: a slanted top.
             return MakePolyhedron({{{0, 0, 0},
                                     {2, 0, 0},
                                     {2, 0.5f, 0},
                                     {0, 1, 0},
                                     {0, 0, 1},
                                     {2, 0, 1},
                                     {2, 0.5f, 1},
                                     {0, 1, 1}},
                                    {{0, 1, 2, 3},
                                     {4, 5, 6, 7},
                                     {0, 1, 5, 4},
                                     {3, 2, 6, 7},
                                     {0, 3, 7, 4},
                                     {1, 2, 6, 5}}});
         },
         1.5, 1e-5},
    };
}

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, IsClosedWithTheRightVolume) {
    const Mesh m = GetParam().make();
    ASSERT_GT(m.triangleCount(), 0u);
    // Flat-shaded shapes repeat their corners for each face, so a count of 0 means edges are
    // paired by position rather than by vertex index.
    EXPECT_EQ(UnmatchedEdgeCount(m), 0u);
    const double v = MeshVolume(m);
    EXPECT_NEAR(v, GetParam().volume, GetParam().volume * GetParam().tolerance);
}

TEST_P(PrimitiveTest, NormalsAndUvsFitTheTriangles) {
    const Mesh m = GetParam().make();
    ASSERT_EQ(m.normals.size(), m.vertexCount());
    ASSERT_EQ(m.uvs.size(), m.vertexCount());
    // Every corner's normal leans the way its triangle faces (wound outward).
    size_t against = 0, corners = 0;
    for (const auto& s : m.subMeshes) {
        for (size_t i = 0; i < s.size(); i += 3) {
            // Left unnormalised because only the sign of the dot product matters. A triangle
            // without area gives a zero vector and is not counted as against.
            const Vec3 face = glm::cross(m.positions[s[i + 1]] - m.positions[s[i]],
                                         m.positions[s[i + 2]] - m.positions[s[i]]);
            for (int k = 0; k < 3; ++k, ++corners) {
                against += glm::dot(face, m.normals[s[i + k]]) < 0 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(against, 0u) << "of " << corners;
    for (const Vec2& uv : m.uvs) {
        // No rounding allowance here: a UV even slightly outside 0 to 1 fails.
        EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << uv.x << ", " << uv.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

TEST(PrimitivesTest, PolyhedronIsFlatShadedAndDropsFacesWithoutArea) {
    // Point 4 is the midpoint of points 1 and 2, so the face {1, 4, 2} has no area. No other face
    // uses that point, and the 12 vertices are 4 triangles of 3 corners.
    const Mesh m = MakePolyhedron({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0}},
                                   {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}, {1, 4, 2}}});
    EXPECT_EQ(m.triangleCount(), 4u) << "the last face is a line";
    EXPECT_EQ(m.vertexCount(), 12u) << "each face its own corners";
    for (size_t i = 0; i < m.vertexCount(); i += 3) {
        EXPECT_EQ(m.normals[i], m.normals[i + 1]);
        EXPECT_EQ(m.normals[i], m.normals[i + 2]);
    }
}

TEST(PrimitivesTest, BoxBoundsAreCentred) {
    const Mesh m = MakeBox({{2, 4, 6}});
    // Exact comparison works because the half sizes 1, 2 and 3 have no rounding error in float.
    EXPECT_EQ(m.bounds().min, Vec3(-1, -2, -3));
    EXPECT_EQ(m.bounds().max, Vec3(1, 2, 3));
}

TEST(PrimitivesTest, BoxAtlasGivesEveryFaceItsOwnTexels) {
    // A painted box must not show paint of one face on another: the faces' UV rectangles
    // do not overlap.
    const Mesh m = MakeBox({{1, 1, 1}});
    std::vector<Bounds> faces;
    for (size_t f = 0; f < 6; ++f) {
        // Relies on the box storing four consecutive vertices per face. The bounds start from the
        // face's first UV, not from zero, so they do not stretch to the origin.
        Bounds b{Vec3(m.uvs[f * 4], 0), Vec3(m.uvs[f * 4], 0)};
        for (size_t k = 0; k < 4; ++k) {
            b.Encapsulate(Vec3(m.uvs[f * 4 + k], 0));
        }
        faces.push_back(b);
    }
    for (size_t i = 0; i < 6; ++i) {
        for (size_t j = i + 1; j < 6; ++j) {
            // Two rectangles overlap only if their ranges do on both axes. The strict comparison
            // lets neighbours share a border.
            const bool overlap = faces[i].min.x < faces[j].max.x &&
                                 faces[j].min.x < faces[i].max.x &&
                                 faces[i].min.y < faces[j].max.y && faces[j].min.y < faces[i].max.y;
            EXPECT_FALSE(overlap) << i << " and " << j;
        }
    }
}

TEST(PrimitivesTest, PlaneIsOpenAndFacesUp) {
    const Mesh m = MakePlane({{2, 3}, {4, 2}});
    EXPECT_FALSE(IsClosed(m));
    EXPECT_NEAR(MeshArea(m), 6.0, 1e-5);
    for (const Vec3& n : m.normals) {
        EXPECT_EQ(n, Vec3(0, 1, 0));
    }
}

TEST(PrimitivesTest, CompositePutsPartsInTheirSlotsAndPlaces) {
    // The blade comes first in the list but asks for slot 1, so slots must follow the part's
    // number and not its order. Scaled to 2 along x and centred at 2, it spans 1 to 3 and has
    // volume 2.
    CompositePart blade{MakeBox({{1, 1, 1}}), {2, 0, 0}, IdentityRotation(), {2, 1, 1}, 1};
    CompositePart handle{
        MakeCylinder({0.5f, 1}), {-2, 0, 0}, EulerToQuat({0, 0, 90}), {1, 1, 1}, 0};
    const Mesh m = MakeComposite(std::vector<CompositePart>{blade, handle});
    ASSERT_EQ(m.subMeshes.size(), 2u);
    EXPECT_EQ(m.subMeshes[1].size(), blade.mesh.subMeshes[0].size());
    EXPECT_EQ(UnmatchedEdgeCount(m), 0u);
    // The handle's volume is measured from its own mesh, so the loss from its facets cancels out.
    EXPECT_NEAR(MeshVolume(m), 2.0 + MeshVolume(handle.mesh), 1e-4);
    EXPECT_NEAR(m.bounds().max.x, 3.0f, 1e-5);
    EXPECT_NEAR(m.bounds().min.x, -2.5f, 1e-5);
}

TEST(PrimitivesTest, MirroredCompositePartStillFacesOut) {
    // A scale of -1 on one axis reverses the winding of every triangle, so the composite has to
    // flip them back to keep the sphere facing out.
    CompositePart mirrored{MakeSphere({1, 16, 8}), {0, 0, 0}, IdentityRotation(), {-1, 1, 1}, 0};
    const Mesh m = MakeComposite(std::vector<CompositePart>{mirrored});
    EXPECT_GT(MeshVolume(m), 0);
    EXPECT_EQ(UnmatchedEdgeCount(m), 0u);
}

TEST(PrimitivesTest, EachNewMeshAndEachChangeHasItsOwnVersion) {
    Mesh a = MakeBox({});
    Mesh b = MakeBox({});
    EXPECT_NE(a.version(), b.version());
    const uint32_t before = a.version();
    a.MarkChanged();
    EXPECT_NE(a.version(), before);
    // Versions must differ across meshes too. If each mesh counted for itself, a at 1 and b at 2
    // would meet at 2 once a changed.
    EXPECT_NE(a.version(), b.version());
}

} // namespace

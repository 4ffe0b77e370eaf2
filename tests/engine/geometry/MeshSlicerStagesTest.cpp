// Each stage of a cut on its own, on the smallest input that shows what it must get right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/geometry/MeshSlicerStages.h"
#include "engine/geometry/Primitives.h"

namespace {

using namespace engine;
using namespace engine::slicing;

const Plane kLevel{{0, 1, 0}, 0}; // y = 0, positive above

/// One triangle (or a few) as a mesh with normals and UVs.
Mesh Triangles(std::vector<Vec3> positions, std::vector<uint32_t> indices) {
    Mesh m;
    m.normals.assign(positions.size(), Vec3(0, 0, -1));
    m.uvs.assign(positions.size(), Vec2(0.5f));
    m.positions = std::move(positions);
    m.subMeshes = {std::move(indices)};
    return m;
}

Vec3 FaceNormal(const Mesh& m, const std::vector<uint32_t>& tris, size_t i) {
    const Vec3 a = m.positions[tris[i]], b = m.positions[tris[i + 1]], c = m.positions[tris[i + 2]];
    return glm::cross(b - a, c - a);
}

/// Stages 1 and 2 on `mesh`, as Slice runs them.
struct Split {
    Mesh negative, positive;
    std::vector<float> distance;
    std::vector<Side> side;
    SplitScratch scratch;
    SlicePart parts[2];

    bool Run(const Mesh& mesh, const Plane& plane, size_t capSubMesh = 1) {
        if (!ClassifyVertices(mesh.positions, plane, distance, side)) {
            return false;
        }
        Mesh* const outputs[2] = {&negative, &positive};
        const size_t caps[2] = {capSubMesh, capSubMesh};
        PrepareParts(mesh, caps, outputs, parts);
        SplitTriangles(mesh, plane, distance, side, scratch, parts);
        return true;
    }
};

// ---- 1. classify ----

TEST(SliceClassifyTest, SidesAndWhetherThePlaneCrosses) {
    const std::vector<Vec3> column = {{0, -1, 0}, {0, 2e-7f, 0}, {0, 1, 0}, {0, 3, 0}};
    struct Case {
        const char* name;
        Plane plane;
        bool crosses;
        std::vector<Side> sides;
    };
    const Case cases[] = {
        // 2e-7 is within a millionth of the 4-unit span: on the plane, no sliver.
        {"through_a_near_vertex",
         kLevel,
         true,
         {Side::Negative, Side::On, Side::Positive, Side::Positive}},
        {"between_vertices",
         {{0, 1, 0}, -2},
         true,
         {Side::Negative, Side::Negative, Side::Negative, Side::Positive}},
        {"flipped",
         {{0, -1, 0}, 2},
         true,
         {Side::Positive, Side::Positive, Side::Positive, Side::Negative}},
        {"touching_the_top", {{0, 1, 0}, -3}, false, {}},
        {"touching_the_bottom", {{0, 1, 0}, 1}, false, {}},
        {"missing", {{0, 1, 0}, -10}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> distance;
        std::vector<Side> side;
        ASSERT_EQ(ClassifyVertices(column, c.plane, distance, side), c.crosses);
        if (c.crosses) {
            EXPECT_EQ(side, c.sides);
            EXPECT_FLOAT_EQ(distance[3], c.plane.SignedDistance(column[3]));
        }
    }
    std::vector<float> distance;
    std::vector<Side> side;
    EXPECT_FALSE(ClassifyVertices({}, kLevel, distance, side)) << "an empty mesh is not cut";
}

// ---- 2. split triangles ----

TEST(SliceSplitTest, CrossingTrianglesSplitKeepingTheirFacing) {
    struct Case {
        const char* name;
        std::vector<Vec3> corners;
        size_t negativeTriangles, positiveTriangles, cutVertices;
    };
    const Case cases[] = {
        // One corner on the plane: the cut runs from it to the opposite edge.
        {"corner_on_the_plane", {{0, 0, 0}, {1, 1, 0}, {1, -1, 0}}, 1, 1, 1},
        // One corner alone below: a triangle below, a quad (two triangles) above.
        {"one_corner_below", {{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, 1, 2, 2},
        {"one_corner_above", {{0, 1, 0}, {-1, -1, 0}, {1, -1, 0}}, 2, 1, 2},
    };
    for (const Case& c : cases) {
        for (int rotation = 0; rotation < 3; ++rotation) {
            SCOPED_TRACE(std::string(c.name) + " rotated " + std::to_string(rotation));
            std::vector<uint32_t> tri = {0, 1, 2};
            std::rotate(tri.begin(), tri.begin() + rotation, tri.end());
            const Mesh m = Triangles(c.corners, tri);
            const Vec3 facing = glm::normalize(FaceNormal(m, m.subMeshes[0], 0));
            Split s;
            ASSERT_TRUE(s.Run(m, kLevel));
            EXPECT_EQ(s.negative.subMeshes[0].size(), 3 * c.negativeTriangles);
            EXPECT_EQ(s.positive.subMeshes[0].size(), 3 * c.positiveTriangles);
            EXPECT_EQ(s.scratch.cuts.positions.size(), c.cutVertices);
            for (const Mesh* part : {&s.negative, &s.positive}) {
                const std::vector<uint32_t>& tris = part->subMeshes[0];
                for (size_t i = 0; i < tris.size(); i += 3) {
                    EXPECT_GT(glm::dot(FaceNormal(*part, tris, i), facing), 0) << "winding kept";
                }
                EXPECT_EQ(part->normals.size(), part->positions.size());
                EXPECT_EQ(part->uvs.size(), part->positions.size());
            }
            // Each part is open along one plane edge, run one way by one part and the other
            // way by the other.
            ASSERT_EQ(s.parts[0].planeEdges.size(), 1u);
            ASSERT_EQ(s.parts[1].planeEdges.size(), 1u);
            const Edge e = s.parts[0].planeEdges[0];
            EXPECT_EQ(s.parts[1].planeEdges[0], (Edge{e.to, e.from}));
        }
    }
}

TEST(SliceSplitTest, ATriangleInThePlaneClosesTheSideItFacesAwayFrom) {
    // cross(b - a, c - a) points out of the surface: up for the first winding.
    const std::vector<Vec3> flat = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const Vec3 below{0, -1, 0}, above{0, 1, 0};
    struct Case {
        const char* name;
        std::vector<uint32_t> inPlane;
        size_t negativeTriangles;
    };
    const Case cases[] = {
        {"facing_up_closes_below", {0, 1, 2}, 2},
        {"facing_down_closes_above", {0, 2, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vec3> positions = flat;
        positions.push_back(below);
        positions.push_back(above);
        std::vector<uint32_t> indices = c.inPlane;
        indices.insert(indices.end(), {3, 0, 2, 4, 0, 1}); // one below, one above the plane
        Split s;
        ASSERT_TRUE(s.Run(Triangles(positions, indices), kLevel));
        EXPECT_EQ(s.negative.subMeshes[0].size(), 3 * c.negativeTriangles);
        EXPECT_EQ(s.positive.subMeshes[0].size(), 3 * (3 - c.negativeTriangles));
    }
}

TEST(SliceSplitTest, TwinsOfAnEdgeAcrossASeamMeetAtOnePlacePoint) {
    // Two triangles sharing edge a-b, each with its own copies of a and b (a UV seam), the
    // second walking the edge the other way. Both crossings must land on exactly the same
    // place, or the cap outline would have a gap there.
    const Vec3 a{0.13f, -0.37f, 0.71f}, b{0.91f, 0.43f, 0.19f};
    Mesh m = Triangles({a, b, {-1, 0.3f, 0}, b, a, {2, -0.2f, 1}}, {0, 1, 2, 3, 4, 5});
    m.uvs = {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0.5f}, {0.7f, 0.1f}, {0.2f, 0.9f}};
    Split s;
    ASSERT_TRUE(s.Run(m, kLevel));
    const CutVertices& cuts = s.scratch.cuts;
    ASSERT_EQ(cuts.positions.size(), 4u) << "each copy of the edge has its own cut vertex";
    std::vector<uint32_t> points = cuts.point;
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    EXPECT_EQ(points.size(), 3u) << "the two copies of a-b cross at one place";
    EXPECT_EQ(s.scratch.points.positions.size(), 3u);
}

// ---- 3. cap loops ----

TEST(SliceCapLoopsTest, OpenEdgesChainIntoClosedLoops) {
    struct Case {
        const char* name;
        std::vector<Edge> planeEdges;
        std::vector<std::vector<uint32_t>> loops; ///< each from its smallest point
    };
    const Case cases[] = {
        // A quad's outline plus its diagonal run both ways (inner edges cancel); the cap runs
        // the outline the other way round.
        {"square_with_inner_diagonal",
         {{0, 1}, {1, 2}, {2, 0}, {0, 2}, {2, 3}, {3, 0}},
         {{0, 3, 2, 1}}},
        {"two_islands", {{0, 1}, {1, 2}, {2, 0}, {5, 6}, {6, 7}, {7, 5}}, {{0, 2, 1}, {5, 7, 6}}},
        // An edge run twice one way and once the other leaves one open copy.
        {"duplicated_edge", {{0, 1}, {0, 1}, {1, 0}, {1, 2}, {2, 0}}, {{0, 2, 1}}},
        {"chain_that_does_not_close", {{0, 1}, {1, 2}, {2, 3}}, {}},
        {"closed_surface_has_no_opening", {{0, 1}, {1, 0}, {4, 2}, {2, 4}}, {}},
    };
    LoopScratch scratch;
    std::vector<std::vector<uint32_t>> loops(4, std::vector<uint32_t>{99, 99}); // stale buffers
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Edge> edges = c.planeEdges;
        const size_t count = BuildCapLoops(edges, scratch, loops);
        ASSERT_EQ(count, c.loops.size());
        std::vector<std::vector<uint32_t>> got(loops.begin(),
                                               loops.begin() + static_cast<ptrdiff_t>(count));
        for (std::vector<uint32_t>& loop : got) {
            std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.loops);
    }
}

// ---- 4 and 5. triangulate caps, assemble parts ----

TEST(SliceCapTest, CapsCoverTheOpeningFacingOutOfTheirPart) {
    // A 2 x 2 x 2 box cut across y: each cap is a 2 x 2 square.
    const Mesh box = MakeBox({{2, 2, 2}});
    for (const Plane& plane :
         {Plane{{0, 1, 0}, -0.25f}, Plane::FromPointNormal({0, 0, 0}, {1, 1, 0})}) {
        Split s;
        ASSERT_TRUE(s.Run(box, plane));
        const CapUvFrame uv = MakeCapUvFrame(box.positions, plane.normal);
        const std::vector<Vec3>& points = s.scratch.points.positions;
        const double expectedArea = plane.normal.x == 0 ? 4.0 : 4.0 * std::sqrt(2.0);
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "negative" : "positive");
            SlicePart& part = s.parts[k];
            LoopScratch loopScratch;
            std::vector<std::vector<uint32_t>> loops;
            const size_t count = BuildCapLoops(part.planeEdges, loopScratch, loops);
            ASSERT_EQ(count, 1u);
            const Vec3 capNormal = k == 0 ? plane.normal : -plane.normal;
            CapScratch cap;
            TriangulateCap(points, std::span(loops.data(), count), capNormal, uv.u, cap);
            double area = 0;
            for (size_t i = 0; i < cap.triangles.size(); i += 3) {
                const Vec3 a = points[cap.triangles[i]], b = points[cap.triangles[i + 1]],
                           c = points[cap.triangles[i + 2]];
                const double facing = glm::dot(glm::cross(b - a, c - a), capNormal) * 0.5;
                EXPECT_GT(facing, 0) << "every cap triangle faces out of its part";
                area += facing;
            }
            EXPECT_NEAR(area, expectedArea, 1e-4);

            const size_t before = part.mesh->positions.size();
            AddCap(part, 1, cap.triangles, points, capNormal, uv);
            const std::vector<uint32_t>& added = part.mesh->subMeshes[1];
            EXPECT_EQ(added.size(), cap.triangles.size());
            EXPECT_EQ(part.mesh->positions.size() - before, loops[0].size())
                << "one new vertex per outline point, shared by its triangles";
            for (uint32_t i : added) {
                EXPECT_GE(i, before) << "caps do not share the side's vertices (other normals)";
                EXPECT_EQ(part.mesh->normals[i], capNormal);
                EXPECT_NEAR(part.mesh->uvs[i].y, (part.mesh->positions[i].y + 1) / 2, 1e-6f);
            }
        }
    }
}

TEST(SliceCapTest, UvFrameSpansTheMeshAcrossThePlane) {
    const Mesh box = MakeBox({{4, 2, 6}});
    for (const Vec3 n : {Vec3(1, 0, 0), Vec3(0, 1, 0), glm::normalize(Vec3(1, 1, 1))}) {
        const CapUvFrame f = MakeCapUvFrame(box.positions, n);
        EXPECT_NEAR(glm::length(f.u), 1, 1e-6f);
        EXPECT_NEAR(glm::dot(f.u, n), 0, 1e-6f) << "u runs in the plane";
        EXPECT_NEAR(f.lo.y, -1, 1e-6f);
        EXPECT_NEAR(f.span.y, 2, 1e-6f);
        for (const Vec3& p : box.positions) {
            const Vec2 at = f.UvAt(p);
            EXPECT_TRUE(at.x >= -1e-6f && at.x <= 1 + 1e-6f) << at.x;
        }
    }
    // A flat mesh has no height: v stays finite.
    const CapUvFrame flat = MakeCapUvFrame(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}}, {1, 0, 0});
    EXPECT_TRUE(std::isfinite(flat.UvAt({0.5f, 0, 0}).y));
}

} // namespace

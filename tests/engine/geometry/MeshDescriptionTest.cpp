/*
 * Reads mesh descriptions from JSON and checks the geometry they build or the errors they cause.
 * Read sets up the context a component's field would have, runs ReadMesh and returns the mesh
 * together with the collected errors. Good descriptions must give closed solids with a volume, bad
 * ones a message that leads to the field, and blend shapes are checked vertex by vertex.
 */
#include <gtest/gtest.h>

#include "engine/content/Json.h"
#include "engine/geometry/MeshChecks.h"
#include "engine/geometry/Primitives.h"

namespace {

using namespace engine;

struct ReadOutcome {
    Mesh mesh;
    std::vector<std::string> errors;
};

ReadOutcome Read(const std::string& json) {
    Result<Value> v = ParseJson(json, "test.json");
    EXPECT_TRUE(v.ok()) << v.error();
    ReadOutcome out;
    ReadContext c;
    // The file, the owner and the scope below make up the prefix "test.json: MeshFilter.mesh" that
    // the expected messages contain.
    c.file = "test.json";
    c.owner = "MeshFilter";
    // The scope needs a name: an unnamed temporary would end with this statement, and "mesh" would
    // be gone from the path before ReadMesh runs.
    ReadContext::Scope scope(c, "mesh");
    ReadMesh(*v, out.mesh, c);
    out.errors = c.errors;
    return out;
}

TEST(MeshDescriptionTest, BuildsEachPrimitiveFromItsParameters) {
    // Some of these are closed only because of their parameters. The cylinder has an open top but
    // also a wall thickness, so inner and outer surfaces join up. The lathe's profile starts and
    // ends at x = 0, on the axis, which leaves no hole. In the polyhedron each edge is used by two
    // faces, in opposite directions.
    const char* cases[] = {
        R"({"primitive": "box", "size": [1, 2, 3], "subdivisions": [1, 4, 1], "uv": "faces"})",
        R"({"primitive": "rounded_box", "size": [2, 2, 2], "radius": 0.3, "segments": 3})",
        R"({"primitive": "sphere", "radius": 0.5, "segments": 12, "rings": 8})",
        R"({"primitive": "cylinder", "radius": 2.2, "height": 6, "open_top": true, "wall": 0.2})",
        R"({"primitive": "capsule", "radius": 0.5, "height": 2})",
        R"({"primitive": "torus", "radius": 1, "tube": 0.3})",
        R"({"primitive": "lathe", "profile": [[0, 0], [1, 0.2], [0.8, 1], [0, 1.2]], "segments": 16})",
        R"({"primitive": "extrusion", "outline": [[0, 0], [2, 0], [1, 2]], "depth": 0.5, "bevel": 0.05})",
        R"({"primitive": "polyhedron", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
              "faces": [[0, 1, 2], [0, 3, 1], [0, 2, 3], [1, 3, 2]]})",
        R"({"primitive": "composite", "parts": [
              {"mesh": {"primitive": "box"}, "position": [0, 1, 0], "material": 1},
              {"mesh": {"primitive": "sphere"}, "rotation": [0, 90, 0], "scale": [2, 2, 2]}]})",
    };
    for (const char* json : cases) {
        const ReadOutcome r = Read(json);
        EXPECT_TRUE(r.errors.empty()) << json << ": " << (r.errors.empty() ? "" : r.errors[0]);
        EXPECT_TRUE(IsClosed(r.mesh)) << json;
        // A flat or empty mesh has no volume, so this catches a solid that collapsed.
        EXPECT_GT(MeshVolume(r.mesh), 0) << json;
    }
}

TEST(MeshDescriptionTest, ReportsBadDescriptionsWithTheirField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // A message may be just a part of the error, as it is searched for in the text. Corner numbers
    // start at 0, so with 4 points the highest is 3 and corner 4 is refused. A part inside a
    // composite adds parts[0].mesh to the path. The blend target differs in vertex count: 6 sides
    // x 4 corners = 24 for the plain box, 6 x 3 x 3 = 54 with two subdivisions.
    const Case cases[] = {
        {R"({"primitive": "cube"})", "test.json: MeshFilter.mesh: unknown primitive \"cube\""},
        {R"({"size": [1, 1, 1]})", "needs \"primitive\""},
        {R"({"primitive": "box", "sise": [1, 1, 1]})", "unknown parameter \"sise\" for a box"},
        {R"({"primitive": "sphere", "radius": -1})",
         "MeshFilter.mesh.radius: must be greater than 0"},
        {R"({"primitive": "sphere", "segments": 100000})",
         "MeshFilter.mesh.segments: must be 3 to 256"},
        {R"({"primitive": "box", "size": "big"})", "MeshFilter.mesh.size"},
        {R"({"primitive": "lathe", "profile": [[1, 0]]})", "needs at least 2 points"},
        {R"({"primitive": "polyhedron", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
              "faces": [[0, 1, 2], [0, 2, 1], [0, 1, 2], [0, 2, 1]]})",
         "MeshFilter.mesh.points: needs at least 4 corners"},
        {R"({"primitive": "polyhedron", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
              "faces": [[0, 1, 2], [0, 1, 3], [0, 2, 3], [1, 2, 4]]})",
         "MeshFilter.mesh.faces: face 3 names corner 4 of 4"},
        {R"({"primitive": "polyhedron", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
              "faces": [[0, 1, 2], [0, 1, 3], [0, 2, 3], [0, 1, 2]]})",
         "MeshFilter.mesh.faces: do not close the solid"},
        {R"({"primitive": "composite", "parts": [{"mesh": {"primitive": "box", "radius": 1}}]})",
         "MeshFilter.mesh.parts[0].mesh: unknown parameter \"radius\" for a box"},
        {R"({"primitive": "box", "blend_shapes": [{"name": "tall",
              "mesh": {"primitive": "box", "subdivisions": [2, 2, 2]}}]})",
         "the target has 54 vertices, the mesh 24"},
    };
    for (const Case& c : cases) {
        const ReadOutcome r = Read(c.json);
        // Asserted, because the next line reads the first error. Later errors are not looked at,
        // so the expected one must come first.
        ASSERT_FALSE(r.errors.empty()) << c.json;
        EXPECT_NE(r.errors[0].find(c.message), std::string::npos) << r.errors[0];
    }
}

TEST(MeshDescriptionTest, BlendShapesFromAScaleOrATargetMesh) {
    const ReadOutcome r = Read(R"({"primitive": "box", "size": [2, 2, 2], "blend_shapes": [
        {"name": "flat", "scale": [1, 0.5, 1], "offset": [0, -0.5, 0]},
        {"name": "wide", "mesh": {"primitive": "box", "size": [4, 2, 2]}}]})");
    ASSERT_TRUE(r.errors.empty()) << r.errors[0];
    // Asserted, since the loop reads both shapes by index.
    ASSERT_EQ(r.mesh.blendShapes.size(), 2u);
    EXPECT_EQ(r.mesh.blendShapes[0].name, "flat");
    for (size_t v = 0; v < r.mesh.vertexCount(); ++v) {
        const Vec3 p = r.mesh.positions[v];
        // A shape stores offsets from the base, so base plus offset is the target. The scale is
        // applied before the offset: y = 1 becomes 0.5 - 0.5 = 0 and y = -1 becomes -1, so the
        // bottom stays in place.
        EXPECT_EQ(p + r.mesh.blendShapes[0].deltaPositions[v], Vec3(p.x, p.y * 0.5f - 0.5f, p.z));
        // The target box is 4 wide instead of 2, so x doubles. Vertices are paired by index, which
        // works because both boxes are built with the same layout. Halves and doubles of 1 are
        // exact in a float, so exact comparison is fine.
        EXPECT_EQ(p + r.mesh.blendShapes[1].deltaPositions[v], Vec3(p.x * 2, p.y, p.z));
    }
}

} // namespace

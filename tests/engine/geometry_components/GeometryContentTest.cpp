/*
 * Checks the way from JSON text to working components. Build parses the text and creates a
 * template's objects in the fixture's world, and the tests then look either at the finished
 * components or at the error message. Component types have to be registered before anything is
 * built, which the fixture's constructor does.
 */
#include <gtest/gtest.h>

#include "engine/content/Json.h"
#include "engine/content/Template.h"
#include "engine/geometry/MeshChecks.h"
#include "engine/geometry_components/BendBinding.h"
#include "engine/geometry_components/GeometryComponents.h"
#include "engine/geometry_components/SplineFollower.h"
#include "engine/render/MeshFilter.h"

namespace {

using namespace engine;

class GeometryContentTest : public ::testing::Test {
protected:
    // The library points at a folder that isn't there, so the tests can use only what their own
    // JSON spells out.
    GeometryContentTest() : library("/nonexistent-content") { RegisterGeometryComponents(); }

    Result<std::vector<SceneObject*>> Build(const std::string& json) {
        // The name given to the parser is the one that error messages later quote as the file.
        Result<Value> v = ParseJson(json, "content/levels/test.json");
        EXPECT_TRUE(v.ok()) << v.error();
        tmpl.root = *v;
        tmpl.path = "levels/test";
        return BuildTemplate(world, tmpl, {}, library);
    }

    AssetLibrary library;
    World world;
    Template tmpl;
};

TEST_F(GeometryContentTest, ObjectsGetTheirMeshesPathsAndBindingsFromContent) {
    auto built = Build(R"({"name": "Level", "children": [
        {"id": "pivot", "name": "Pivot", "components": [
            {"type": "BendDeformer", "angle": -90, "bottomLimit": 3, "topLimit": 10, "axis": "y", "limitMode": "limited"}]},
        {"name": "Block", "components": [
            {"type": "MeshFilter", "mesh": {"primitive": "rounded_box", "size": [2, 4, 2], "radius": 0.2}},
            {"type": "Sliceable"},
            {"type": "BendBinding", "deformer": "#pivot"}]},
        {"id": "path", "name": "Path", "components": [{"type": "Spline", "points": [[0, 0, 0], [0, 0, 4]]}]},
        {"name": "Laser", "components": [{"type": "SplineFollower", "spline": "#path", "speed": 3}]}]})");
    ASSERT_TRUE(built.ok()) << built.error();
    SceneObject& level = *built->front();
    // Awaken comes after the whole tree is built and before the components are examined.
    world.Awaken(level);
    const Mesh& block = level.Find("Block")->Get<MeshFilter>()->mesh();
    EXPECT_TRUE(IsClosed(block));
    // A height of 4 centred on the origin puts the top at 2; rounding the edges must not shrink
    // the overall size.
    EXPECT_EQ(block.bounds().max, Vec3(1, 2, 1));
    // Reading the limit through the binding shows that "#pivot" led to the very deformer declared
    // above, whose bottom limit is 3.
    EXPECT_EQ(level.Find("Block")->Get<BendBinding>()->deformer()->bottomLimit(), 3.0f);
    EXPECT_EQ(level.Find("Laser")->Get<SplineFollower>()->spline->length(), 4.0f);
}

TEST_F(GeometryContentTest, BadValuesNameTheFileObjectAndField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The first case pins the full form of a message: file, object path, component and field. The
    // others check only the part that matters to them.
    const Case cases[] = {
        {R"({"name": "Block", "components": [{"type": "MeshFilter", "mesh": {"primitive": "sphere", "radius": 0}}]})",
         "content/levels/test.json: /Block: MeshFilter.mesh.radius: must be greater than 0"},
        {R"({"name": "Pivot", "components": [{"type": "BendDeformer", "bottomLimit": 5, "topLimit": 1}]})",
         "bottomLimit must not be above topLimit"},
        {R"({"name": "Pivot", "components": [{"type": "BendDeformer", "axis": "w"}]})",
         "BendDeformer.axis"},
        {R"({"name": "Brush", "components": [{"type": "PaintSphere", "hardness": 2}]})",
         "PaintSphere: hardness: must be at most 1"},
    };
    for (const Case& c : cases) {
        auto built = Build(c.json);
        ASSERT_FALSE(built.ok()) << c.json;
        EXPECT_NE(built.error().find(c.message), std::string::npos) << built.error();
    }
}

} // namespace

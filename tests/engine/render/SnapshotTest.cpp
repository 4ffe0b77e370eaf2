// Pictures of objects: the object fills the middle of the picture in its colours, the rest is
// transparent, silhouettes are one colour, and a template drawn this way runs none of its code.
#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/geometry/Primitives.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Snapshot.h"
#include "support/TempContent.h"

namespace {

using namespace engine;

// Draws objects and a template into small textures and reads pixels back to check colour, coverage
// and transparency. The fixture's Box puts one object into a World that the test owns, and
// RenderObjectToTexture turns it into a picture. The template test instead writes its content to a
// temporary library, loads it by name, and reads gCreated, raised by OnCreate of CountsCreation,
// to tell whether component code ran.
int gCreated = 0;
struct CountsCreation : Component {
    void OnCreate() override { ++gCreated; }
};

class SnapshotTest : public ::testing::Test {
protected:
    // The colour goes into the fixture's one material, to which the renderer gets a pointer, so a
    // second call would change that same material.
    SceneObject& Box(Color color) {
        material.SetColor(color);
        SceneObject& o = world.CreateObject("Box");
        o.Add<MeshFilter>().SetMesh(MakeBox({Vec3(1, 2, 1)}));
        o.Add<MeshRenderer>().SetSharedMaterial(&material);
        return o;
    }
    World world;
    Material material;
};

TEST_F(SnapshotTest, ObjectFillsTheMiddleInItsColourAndLeavesTheCornersClear) {
    SceneObject& box = Box({1, 0, 0, 1});
    Texture picture;
    SnapshotOptions options;
    options.width = 64;
    options.height = 64;
    RenderObjectToTexture(box, options, picture);
    ASSERT_EQ(picture.width(), 64);
    const Rgba8 middle = picture.Pixel(32, 32);
    EXPECT_EQ(middle.a, 255);
    // Only a lower bound, so the test does not depend on the exact brightness; green has to be
    // exactly zero.
    EXPECT_GT(middle.r, 100);
    EXPECT_EQ(middle.g, 0);
    EXPECT_EQ(picture.Pixel(0, 0).a, 0);
    EXPECT_EQ(picture.Pixel(63, 63).a, 0);
    // A box twice as tall as it is wide fits the picture's height, not its width.
    EXPECT_GT(picture.Pixel(32, 4).a, 0);
    // Even seen corner on, the box is about 1.4 wide to 2 tall: 64 pixels high, it spans some 45
    // columns, roughly 9 to 54.
    EXPECT_EQ(picture.Pixel(2, 32).a, 0);
}

TEST_F(SnapshotTest, SilhouetteIsOneColourWithSoftEdges) {
    // No channel is at full strength, so any of the material's own colour showing through would
    // spoil the white expected below.
    SceneObject& box = Box({0.2f, 0.4f, 0.9f, 1});
    Texture picture;
    SnapshotOptions options;
    options.width = 48;
    options.height = 48;
    options.silhouette = true;
    options.silhouetteColor = {1, 1, 1, 1};
    RenderObjectToTexture(box, options, picture);
    EXPECT_EQ(picture.Pixel(24, 24), (Rgba8{255, 255, 255, 255}));
    bool partial = false;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const Rgba8 p = picture.Pixel(x, y);
            partial = partial || (p.a > 0 && p.a < 255);
            // Partly covered pixels must be pure white too: softness lives in alpha alone, and
            // colour multiplied by alpha would read about 128 at half cover. Clear pixels may hold
            // any colour.
            EXPECT_TRUE(p.a == 0 || (p.r == 255 && p.g == 255 && p.b == 255)) << x << ", " << y;
        }
    }
    EXPECT_TRUE(partial) << "slanted edges are partly covered";
}

TEST(SnapshotTemplateTest, TemplatePictureRunsNoneOfItsComponents) {
    testing_support::TempContent content;
    // The content names its component types as text, so they are registered before the template is
    // loaded.
    RegisterRenderComponents();
    RegisterRenderAssets(content.library());
    RegisterComponent<MeshFilter>("MeshFilter");
    RegisterComponent<CountsCreation>("CountsCreation");
    content.Write("materials/green", R"({"kind": "material", "shader": "unlit",
        "properties": {"_Color": [0, 1, 0, 1]}})");
    content.Write("trophy", R"({"name": "Trophy", "components": [
        {"type": "MeshFilter", "mesh": {"primitive": "sphere"}},
        {"type": "MeshRenderer", "materials": ["materials/green"]},
        {"type": "CountsCreation"}]})");
    World world;
    const size_t objects = world.objectCount();
    // The counter is global and keeps its value between tests in one process.
    gCreated = 0;
    Template* t = LoadTemplate("trophy");
    ASSERT_NE(t, nullptr);
    SnapshotOptions options;
    options.width = 32;
    options.height = 32;
    std::unique_ptr<Texture> picture = RenderTemplateToTexture(*t, options);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(gCreated, 0);
    EXPECT_EQ(world.objectCount(), objects) << "nothing is left in the game's world";
    // Whatever the drawing does on its way, the game's world must be the current one afterwards.
    EXPECT_EQ(World::CurrentOrNull(), &world);
    const Rgba8 middle = picture->Pixel(16, 16);
    EXPECT_EQ(middle.a, 255);
    EXPECT_GT(middle.g, 100);
    EXPECT_EQ(middle.r, 0);
}

} // namespace

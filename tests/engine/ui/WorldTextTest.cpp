/*
 * Builds a WorldText label in a UiScene and follows its mesh through several frames: quad counts,
 * size and centring, then rebuilding when the font size or text changes and not otherwise.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/ui/Font.h"
#include "engine/ui/WorldText.h"

namespace {

using namespace engine;
using namespace engine::testing;

TEST(WorldTextTest, LabelIsAMeshOfGlyphQuadsSizedByFontSize) {
    ContentLibrary content;
    UiScene scene;
    SceneObject& plate = scene.world.CreateObject("Plate");
    WorldText& label = plate.Add<WorldText>();
    label.SetText("LEVEL 7");
    label.fontSize = 0.9f;
    scene.Frame();

    ASSERT_EQ(scene.ui->worldTexts().size(), 1u);
    const Mesh& mesh = label.mesh();
    EXPECT_EQ(mesh.vertexCount(), 6u * 4); // "LEVEL7": the space has no quad
    ASSERT_EQ(mesh.subMeshes.size(), 1u);
    // Two triangles of three indices for each of the six glyphs, 36 in all.
    EXPECT_EQ(mesh.subMeshes[0].size(), 6u * 6);
    EXPECT_EQ(label.atlas(), &Font::Default()->atlas());
    // Centred on the object, in its x-y plane, about an em tall.
    const Bounds& b = mesh.bounds();
    EXPECT_NEAR(b.center().x, 0, 0.02f);
    EXPECT_EQ(b.size().z, 0);
    const float em = 0.9f * WorldText::kWorldUnitsPerFontSize;
    EXPECT_GT(b.size().y, em * 0.7f);
    EXPECT_LT(b.size().y, em * 1.3f);

    const float width = b.size().x;
    // Only the size changes here, so the frame has to notice it without a call to SetText.
    label.fontSize = 1.8f;
    scene.Frame();
    EXPECT_NEAR(label.mesh().bounds().size().x, width * 2, width * 0.05f);

    const uint32_t version = label.mesh().version();
    scene.Frame(); // nothing changed: no rebuild
    EXPECT_EQ(label.mesh().version(), version);
    label.SetText("LEVEL 17");
    scene.Frame();
    EXPECT_EQ(label.mesh().vertexCount(), 7u * 4);
}

} // namespace

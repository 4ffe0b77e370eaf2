// Blend shapes: weights move vertices linearly, stay within 0..100, and the blend follows.
#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TempContent.h"

namespace {

using namespace engine;

// Blends a one-triangle mesh by two shapes and compares the moved vertices with sums done by hand.
// The shapes hold an offset for each vertex: the first lifts all three by 2, the second lowers
// only the third by 1. The renderer keeps the rest mesh in sharedMesh and gives the blended one
// through mesh, which is made anew when a weight has changed. The last test gets the same
// behaviour from a JSON template.
Mesh Triangle() {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m.subMeshes = {{0, 1, 2}};
    BlendShape up{"up", {{0, 2, 0}, {0, 2, 0}, {0, 2, 0}}, {}};
    BlendShape flat{"flat", {{0, 0, 0}, {0, 0, 0}, {0, -1, 0}}, {}};
    m.blendShapes = {up, flat};
    return m;
}

class SkinnedMeshRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = &world.CreateObject("Layer").Add<SkinnedMeshRenderer>();
        renderer->SetSharedMesh(Triangle());
    }
    World world;
    SkinnedMeshRenderer* renderer = nullptr;
};

TEST_F(SkinnedMeshRendererTest, WeightsBlendTheShapesLinearly) {
    struct Case {
        float up, flat;
        Vec3 top; // the third vertex
    };
    // The top is at 1 + 2 * up / 100 - flat / 100: weights 100 and 100 give 1 + 2 - 1 = 2. The
    // last case is clamped to 100 and 0, hence 3, and the checks after the loop depend on it being
    // last.
    const Case cases[] = {{0, 0, {0, 1, 0}},     {50, 0, {0, 2, 0}},    {100, 0, {0, 3, 0}},
                          {100, 100, {0, 2, 0}}, {0, 50, {0, 0.5f, 0}}, {150, -20, {0, 3, 0}}};
    for (const Case& c : cases) {
        renderer->SetBlendShapeWeight(0, c.up);
        renderer->SetBlendShapeWeight(1, c.flat);
        const Mesh* m = renderer->mesh();
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(m->positions[2].y, c.top.y, 1e-5f) << c.up << ", " << c.flat;
        // The bounds must follow the blend, or culling would work with the rest shape. At 100 and
        // 100 the first vertex is as high as the top, both at 2.
        EXPECT_NEAR(m->bounds().max.y, std::max(c.top.y, m->positions[0].y), 1e-5f);
    }
    EXPECT_EQ(renderer->GetBlendShapeWeight(0), 100.0f) << "kept within 0..100";
    EXPECT_EQ(renderer->GetBlendShapeWeight(1), 0.0f);
    EXPECT_EQ(renderer->sharedMesh().positions[2].y, 1.0f) << "the rest mesh is never moved";
}

TEST_F(SkinnedMeshRendererTest, ChangedWeightGivesANewMeshVersionAndUnknownShapesAreIgnored) {
    const uint32_t before = renderer->mesh()->version();
    EXPECT_EQ(renderer->mesh()->version(), before) << "no weight changed: no new blend";
    renderer->SetBlendShapeWeight(0, 10);
    EXPECT_NE(renderer->mesh()->version(), before);
    renderer->SetBlendShapeWeight(5, 10);
    EXPECT_EQ(renderer->GetBlendShapeWeight(5), 0.0f);
}

TEST(SkinnedMeshRendererContentTest, ContentGivesTheMeshItsShapesAndTheirWeights) {
    testing_support::TempContent content;
    // Both registrations come before the template is loaded, which needs the component type and
    // the mesh description to be known.
    RegisterRenderComponents();
    RegisterRenderAssets(content.library());
    content.Write("layer", R"({"name": "Layer", "components": [
        {"type": "SkinnedMeshRenderer", "blendShapeWeights": [50],
         "mesh": {"primitive": "box", "blend_shapes": [{"name": "landed", "scale": [1, 3, 1]}]}}]})");
    World world;
    Template* t = LoadTemplate("layer");
    ASSERT_NE(t, nullptr);
    SceneObject* layer = Instantiate(*t);
    ASSERT_NE(layer, nullptr);
    auto* r = layer->Get<SkinnedMeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->blendShapeCount(), 1);
    EXPECT_EQ(r->GetBlendShapeWeight(0), 50.0f);
    // The shape scales the box to 3 high, and half of it gives 1 + 0.5 * (3 - 1) = 2.
    EXPECT_NEAR(r->mesh()->bounds().size().y, 2.0f, 1e-4f) << "halfway from 1 to 3 units tall";
}

} // namespace

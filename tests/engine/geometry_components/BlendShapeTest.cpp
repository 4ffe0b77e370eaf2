/*
 * Checks that a skinned mesh renderer blends its shapes by weight. The mesh is read from JSON as
 * content would give it, and the blended positions are compared with the rest positions scaled per
 * axis.
 */
#include <gtest/gtest.h>

#include "engine/content/Json.h"
#include "engine/geometry/Primitives.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace {

using namespace engine;

/// A sand layer's mesh: shape 0 flattens it, shape 1 widens it (as content describes them).
Mesh Layer() {
    Result<Value> v = ParseJson(R"({"primitive": "box", "size": [2, 2, 2], "blend_shapes": [
        {"name": "landed", "scale": [1, 0.5, 1]},
        {"name": "crushed", "mesh": {"primitive": "box", "size": [4, 2, 2]}}]})",
                                "layer.json");
    Mesh m;
    ReadContext c;
    EXPECT_TRUE(ReadMesh(*v, m, c));
    return m;
}

TEST(BlendShapeTest, WeightsBlendTheShapesLinearly) {
    World world;
    SkinnedMeshRenderer& smr = world.CreateObject("Layer").Add<SkinnedMeshRenderer>();
    const Mesh rest = Layer();
    smr.SetSharedMesh(rest);
    struct Case {
        float landed, crushed;
        float yScale, xScale; // of the rest mesh's coordinates
    };
    // Each shape adds its weight's share of its offset from the rest mesh. Weight 50 of the
    // half-height shape gives 1 - 0.5 * 0.5 = 0.75 in y, and 50 of the double-width one gives 1.5
    // in x.
    const Case cases[] = {
        {0, 0, 1, 1},     {50, 0, 0.75f, 1},     {100, 0, 0.5f, 1},
        {0, 50, 1, 1.5f}, {50, 50, 0.75f, 1.5f}, {150, -20, 0.5f, 1}, // kept within 0..100
    };
    for (const Case& c : cases) {
        smr.SetBlendShapeWeight(0, c.landed);
        smr.SetBlendShapeWeight(1, c.crushed);
        // Fetched after both weights are set, so it shows the blend of this case.
        const Mesh& m = *smr.mesh();
        ASSERT_EQ(m.vertexCount(), rest.vertexCount());
        for (size_t i = 0; i < m.vertexCount(); ++i) {
            const Vec3 p = rest.positions[i];
            EXPECT_TRUE(ApproxEqual(m.positions[i], Vec3(p.x * c.xScale, p.y * c.yScale, p.z)))
                << c.landed << " " << c.crushed;
        }
    }
    EXPECT_EQ(smr.GetBlendShapeWeight(0), 100.0f);
    EXPECT_EQ(smr.GetBlendShapeWeight(1), 0.0f);
}

} // namespace

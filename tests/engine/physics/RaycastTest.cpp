/*
 * Casts rays into small scenes and checks which collider is returned and with what point, normal
 * and distance. The filter cases share the three walls of Range and vary only mask, trigger flag
 * and reach. The other tests cover changes made between casts, child colliders with their own
 * layer, rays from a camera and a world with no physics system. Physics::Raycast is handed no
 * world, so each test must have its own world alive when it casts.
 */
#include <gtest/gtest.h>

#include "PhysicsScenes.h"
#include "engine/render/Camera.h"

namespace {

using namespace engine;
using physics_scenes::PhysicsWorld;

/// One of the layers the engine names itself.
constexpr int kWaterLayer = 4;

/// Three walls across the ray's path (+z from the origin): "Near" at z 2 on "Ignore Raycast",
/// "Middle" at z 4 a trigger, "Far" at z 6 on "Water".
struct Range : PhysicsWorld {
    Range() {
        // The walls are 0.2 thick, so their front faces are at z 1.9, 3.9 and 5.9.
        Box("Near", {0, 0, 2}, {2, 2, 0.2f}).layer = kIgnoreRaycastLayer;
        Box("Middle", {0, 0, 4}, {2, 2, 0.2f}).Get<BoxCollider>()->isTrigger = true;
        Box("Far", {0, 0, 6}, {2, 2, 0.2f}).layer = kWaterLayer;
    }
};

struct RayCase {
    const char* name;
    uint32_t mask;
    bool hitTriggers;
    float maxDistance;
    // The walls stand in line, so the name of the one hit shows which filters let the ray through.
    const char* expected; // nullptr: no hit
    friend void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }
};

class RaycastFilterTest : public testing::TestWithParam<RayCase> {};

TEST_P(RaycastFilterTest, ReturnsTheNearestColliderThatPassesTheFilters) {
    Range range;
    const RayCase& c = GetParam();
    const std::optional<RaycastHit> hit =
        Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, c.maxDistance, c.mask, c.hitTriggers);
    if (!c.expected) {
        EXPECT_FALSE(hit.has_value());
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name, c.expected);
}

// A collider must pass both filters: OnlyTheWaterLayer asks for triggers, yet still passes
// "Middle", whose layer is not in the mask. DefaultLayerOnly drops "Middle" as a trigger and the
// other two by layer. TooShort ends at 5.8, just before the face at 5.9.
INSTANTIATE_TEST_SUITE_P(
    Filters, RaycastFilterTest,
    testing::Values(RayCase{"DefaultSkipsLayerTwoAndTriggers", Physics::kDefaultRaycastLayers,
                            false, Physics::kUnlimited, "Far"},
                    RayCase{"TriggersWhenAsked", Physics::kDefaultRaycastLayers, true,
                            Physics::kUnlimited, "Middle"},
                    RayCase{"AllLayersHitLayerTwo", Physics::kAllLayers, false, Physics::kUnlimited,
                            "Near"},
                    RayCase{"OnlyTheWaterLayer", 1u << kWaterLayer, true, 100.0f, "Far"},
                    RayCase{"DefaultLayerOnlyMissesAll", 1u << 0, false, 100.0f, nullptr},
                    RayCase{"TooShort", Physics::kDefaultRaycastLayers, false, 5.8f, nullptr}),
    [](const testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

TEST(RaycastTest, HitGivesPointNormalAndDistance) {
    Range range;
    const std::optional<RaycastHit> hit =
        Physics::Raycast({{0.5f, 0.25f, 0}, {0, 0, 1}}, 100.0f, Physics::LayerMask("Water"));
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 5.9f, 1e-3f);
    EXPECT_NEAR(hit->point.x, 0.5f, 1e-4f);
    EXPECT_NEAR(hit->point.z, 5.9f, 1e-3f);
    // The normal faces back along the ray, out of the wall.
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
    // An unknown layer name gives an empty mask.
    EXPECT_EQ(Physics::LayerMask("No such layer"), 0u);
}

// No step is run in this test, so each cast must pick up the latest radius, position and active
// state by itself. The expected tops are centre plus radius: 10 + 0.5, 10 + 2, then 5 + 2.
TEST(RaycastTest, SeesCollidersAddedMovedAndResizedSinceTheLastStep) {
    PhysicsWorld w;
    SceneObject& target = w.Ball("Target", {0, 10, 0}, 0.5f);
    const Ray down{{0, 20, 0}, {0, -1, 0}};
    ASSERT_TRUE(Physics::Raycast(down).has_value());
    EXPECT_NEAR(Physics::Raycast(down)->point.y, 10.5f, 1e-3f);
    target.Get<SphereCollider>()->radius = 2;
    EXPECT_NEAR(Physics::Raycast(down)->point.y, 12.0f, 1e-3f);
    target.transform().SetPosition({0, 5, 0});
    EXPECT_NEAR(Physics::Raycast(down)->point.y, 7.0f, 1e-3f);
    target.SetActive(false);
    EXPECT_FALSE(Physics::Raycast(down).has_value());
}

TEST(RaycastTest, PartsOfOneBodyAreFilteredByTheirOwnLayer) {
    PhysicsWorld w;
    // Without gravity the block stays in the ray's path during the step below.
    w.physics.SetGravity({0, 0, 0});
    SceneObject& block = w.Box("Block", {0, 0, 5}, {1, 1, 1});
    block.Add<RigidBody>();
    // Placed in world space although it has a parent, so its front face is at z 2.5, ahead of the
    // block's at 4.5. It has no body of its own.
    SceneObject& mark = w.Box("Mark", {0, 0, 3}, {1, 1, 1}, &block);
    mark.layer = kWaterLayer;
    w.Steps(1);
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(Physics::Raycast(ray)->collider->object().name, "Mark");
    // The nearer mark has to be passed over by its own layer, even though it belongs to the same
    // body as the block behind it.
    EXPECT_EQ(Physics::Raycast(ray, 100, 1u << 0)->collider->object().name, "Block");
    EXPECT_EQ(Physics::Raycast(ray, 100, Physics::LayerMask("Water"))->collider->object().name,
              "Mark");
}

TEST(RaycastTest, ScreenPointRayGoesThroughTheCamera) {
    PhysicsWorld w;
    w.Floor();
    SceneObject& eye = w.world.CreateObject("Camera");
    eye.transform().SetPosition({0, 10, -10});
    eye.transform().LookAt({0, 0, 0});
    Camera& camera = eye.Add<Camera>();
    // Halved as floats, since integer division would be half a pixel off for an odd size.
    const Vec2 centre(static_cast<float>(Screen::Current().width) / 2,
                      static_cast<float>(Screen::Current().height) / 2);
    const std::optional<RaycastHit> hit = Physics::Raycast(camera.ScreenPointToRay(centre));
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.x, 0.0f, 1e-3f);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 0.0f, 1e-3f);
    EXPECT_NEAR(hit->distance, std::sqrt(200.0f) - camera.nearClip,
                1e-3f); // rays start on the near plane
}

// The ray would cross the box at the origin. With no PhysicsSystem added, the cast must answer
// with an empty result.
TEST(RaycastTest, NoPhysicsSystemMeansNoHit) {
    World world;
    SceneObject& o = world.CreateObject("Box");
    o.Add<BoxCollider>();
    EXPECT_FALSE(Physics::Raycast({{0, 0, -5}, {0, 0, 1}}).has_value());
}

} // namespace

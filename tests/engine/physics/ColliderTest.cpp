/*
 * Builds small scenes and checks how box and sphere colliders take their world shape from fields
 * and transform, and how a surface material affects contacts. The shape tests probe with rays or
 * let a body settle, then compare with heights worked out by hand. The parametrised material test
 * drops a ball and slides a box in one world, reading both after 50 steps. The last test leaves
 * simulation aside and loads materials from temporary JSON files, one of them faulty.
 */
#include <gtest/gtest.h>

#include "PhysicsScenes.h"
#include "support/TempContent.h"

namespace {

using namespace engine;
using physics_scenes::PhysicsWorld;

TEST(ColliderTest, ShapeFollowsTheScaleAndRotationOfTheHierarchy) {
    PhysicsWorld w;
    SceneObject& parent = w.world.CreateObject("Parent");
    parent.transform().SetLocalScale({2, 3, 1});
    parent.transform().SetRotation(AngleAxis(90, kUp));
    SceneObject& wall = w.Box("Wall", {0, 0, 0}, {1, 1, 4}, &parent);
    wall.Get<BoxCollider>()->center = {0, 0, 1}; // local +z: world +x after the turn, scale 1
    // Local size (1, 1, 4) scaled (2, 3, 1): 2 wide along world z, 3 high, 4 long along world x.
    auto hitAt = [](Vec3 from, Vec3 direction) {
        // No step has run yet, so the ray has to see the collider as it now stands. A miss returns
        // 99 on each axis, which fails the comparisons below instead of dereferencing an empty
        // optional.
        const std::optional<RaycastHit> hit = Physics::Raycast({from, direction});
        return hit ? hit->point : Vec3(99);
    };
    EXPECT_NEAR(hitAt({0, 10, 0}, {0, -1, 0}).y, 1.5f, 1e-3f);
    EXPECT_NEAR(hitAt({0, 0, 10}, {0, 0, -1}).z, 1.0f, 1e-3f);
    // The centre offset of 1 along world x and the half length of 2 put the end faces at 1 + 2 = 3
    // and 1 - 2 = -1. Probing from both ends pins the offset and its sign, not just the length.
    EXPECT_NEAR(hitAt({10, 0, 0}, {-1, 0, 0}).x, 3.0f, 1e-3f);
    EXPECT_NEAR(hitAt({-10, 0, 0}, {1, 0, 0}).x, -1.0f, 1e-3f);
}

TEST(ColliderTest, SphereResizedEveryStepCarriesItsBodyAtTheNewHeight) {
    PhysicsWorld w;
    w.Floor();
    SceneObject& piece = w.Ball("Piece", {0, 1, 0}, 1.0f);
    piece.Add<RigidBody>();
    w.Steps(40);
    EXPECT_NEAR(piece.transform().position().y, 1.0f, 0.02f);
    SphereCollider& sphere = *piece.Get<SphereCollider>();
    for (int i = 0; i < 50; ++i) {
        // The radius is written straight to the field between steps, with no call to announce it.
        // The floor's top is at y 0, so the resting height equals the radius.
        sphere.radius = 1.0f - 0.012f * static_cast<float>(i); // down to 0.412
        w.Steps(1);
    }
    w.Steps(30);
    EXPECT_NEAR(piece.transform().position().y, sphere.radius, 0.02f);
}

TEST(ColliderTest, ScaledToNothingStillSimulates) {
    PhysicsWorld w;
    w.Floor();
    SceneObject& piece = w.Ball("Piece", {0, 1, 0}, 0.5f);
    piece.Add<RigidBody>();
    piece.transform().SetLocalScale({0, 0, 0});
    w.Steps(60);
    const Vec3 p = piece.transform().position();
    // The height check below looks at y alone, so x and z are tested for NaN or infinity here.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(p.y, 0.0f, 0.02f);
}

struct SurfaceCase {
    const char* name;
    float bounciness;
    float friction;
    bool bouncesBack;  // a ball dropped from 2 m rises again past 1 m
    bool keepsSliding; // a box sent along the floor at 4 m/s still moves after 1 s
    friend void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicMaterialTest : public testing::TestWithParam<SurfaceCase> {};

TEST_P(PhysicMaterialTest, BouncinessAndFrictionOfBothSurfacesCount) {
    // The colliders are given this object's address, so it is declared before the world and
    // outlives it.
    PhysicMaterial surface;
    surface.bounciness = GetParam().bounciness;
    surface.friction = GetParam().friction;
    PhysicsWorld w;
    w.Floor().Get<BoxCollider>()->material = &surface;
    SceneObject& ball = w.Ball("Ball", {0, 2, 0}, 0.25f);
    ball.Get<SphereCollider>()->material = &surface;
    ball.Add<RigidBody>().angularDrag = 0;
    SceneObject& box = w.Box("Box", {5, 0.5f, 0}, {1, 1, 1});
    box.Get<BoxCollider>()->material = &surface;
    RigidBody& boxBody = box.Add<RigidBody>();
    boxBody.SetVelocity({4, 0, 0});
    float highestAfterBounce = 0;
    bool bounced = false;
    // Falling 1.75 m to the floor takes about 0.6 s, or 30 of these steps of 0.02 s. The 20 left
    // are enough for a full bounce to climb past 1 m.
    for (int i = 0; i < 50; ++i) {
        w.Steps(1);
        const float y = ball.transform().position().y;
        // A latch: the ball touches the floor with its centre at 0.25. Without it, the starting
        // height of 2 would count as the highest point.
        bounced = bounced || y < 0.3f;
        if (bounced) {
            highestAfterBounce = std::max(highestAfterBounce, y);
        }
    }
    EXPECT_EQ(highestAfterBounce > 1.0f, GetParam().bouncesBack) << highestAfterBounce;
    EXPECT_EQ(boxBody.velocity().x > 1.0f, GetParam().keepsSliding) << boxBody.velocity().x;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, PhysicMaterialTest,
                         testing::Values(SurfaceCase{"DeadAndRough", 0, 1, false, false},
                                         SurfaceCase{"BouncyAndSlippery", 1, 0, true, true}),
                         [](const testing::TestParamInfo<SurfaceCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PhysicMaterialTest, LoadsByResourcePathAndReportsABadFile) {
    testing_support::TempContent content;
    content.Write("sand-cube",
                  R"({ "kind": "physic-material", "friction": 0.25, "bounciness": 0.5 })");
    content.Write("broken", R"({ "kind": "physic-material", "friction": -1, "grip": 2 })");
    AssetLibrary& library = content.library();
    RegisterPhysicMaterialKind(library);
    const PhysicMaterial* material = library.Get<PhysicMaterial>("sand-cube");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->friction, 0.25f);
    EXPECT_EQ(material->bounciness, 0.5f);
    std::string error;
    EXPECT_EQ(library.Get<PhysicMaterial>("broken", &error), nullptr);
    // The message must name the file and both bad keys, so reading has to carry on after the
    // negative friction.
    EXPECT_NE(error.find("content/broken.json"), std::string::npos) << error;
    EXPECT_NE(error.find("friction"), std::string::npos) << error;
    EXPECT_NE(error.find("grip"), std::string::npos) << error;
}

} // namespace

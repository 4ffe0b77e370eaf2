/*
 * Writes JSON templates to temporary content, builds objects from them and checks that physics
 * fields arrive in the components. PieceContent prepares the registrations and a material, then
 * each test adds its own template and fetches it through the library. One test follows a good
 * piece into the simulation, and the other collects the errors of a bad one.
 */
#include <gtest/gtest.h>

#include "PhysicsScenes.h"
#include "engine/content/Template.h"
#include "engine/physics/Physics.h"
#include "support/TempContent.h"

namespace {

using namespace engine;
using physics_scenes::PhysicsWorld;

struct PieceContent {
    testing_support::TempContent content;
    PieceContent() {
        // Takes no library, so it is not tied to this content. It runs again for each PieceContent
        // and has to tolerate being repeated.
        RegisterPhysicsComponents();
        content.Write("sand-cube", R"({ "kind": "physic-material", "friction": 0.3 })");
        RegisterPhysicMaterialKind(content.library());
    }
};

TEST(PhysicsContentTest, PieceFromContentHasItsBodyCollidersAndMaterial) {
    PieceContent c;
    c.content.Write("piece", R"({ "name": "Piece", "tag": "Sand", "layer": "Water",
        "transform": { "position": [0, 2, 0] },
        "components": [
          { "type": "RigidBody", "mass": 2, "drag": 15, "useGravity": true,
            "constraints": { "freezeRotationY": true } },
          { "type": "BoxCollider", "size": [1, 0.5, 1], "center": [0, 0.25, 0],
            "material": "sand-cube" } ],
        "children": [ { "name": "Sense",
          "components": [ { "type": "SphereCollider", "radius": 2, "isTrigger": true } ] } ] })");
    PhysicsWorld w;
    w.Floor();
    const Template* t = c.content.library().Get<Template>("piece");
    ASSERT_NE(t, nullptr);
    // Instantiate is passed no world, so `w` has to exist before this call.
    SceneObject* piece = Instantiate(*t);
    ASSERT_NE(piece, nullptr);
    const RigidBody& body = *piece->Get<RigidBody>();
    EXPECT_EQ(body.mass, 2.0f);
    EXPECT_EQ(body.drag, 15.0f);
    EXPECT_TRUE(body.constraints.freezeRotationY);
    // The box is 0.5 high with its centre 0.25 up, so its bottom face lies at the object's origin:
    // 0.25 - 0.25 = 0.
    const BoxCollider& box = *piece->Get<BoxCollider>();
    ASSERT_TRUE(box.material);
    EXPECT_EQ(box.material->friction, 0.3f);
    EXPECT_EQ(piece->layer, LayerFromName("Water"));
    w.Steps(120);
    EXPECT_NEAR(piece->transform().position().y, 0.0f, 0.02f); // the box's centre sits 0.25 up
    EXPECT_TRUE(piece->Find("Sense")->Get<SphereCollider>()->isTrigger);
}

TEST(PhysicsContentTest, BadPhysicsValuesAreReportedWithTheirField) {
    PieceContent c;
    c.content.Write("bad", R"({ "name": "Bad", "components": [
        { "type": "RigidBody", "mass": 0, "drag": -1 },
        { "type": "SphereCollider", "radius": "big" } ] })");
    PhysicsWorld w;
    const Template* t = c.content.library().Get<Template>("bad");
    // The template itself loads despite its bad values. They are reported only when BuildTemplate
    // makes the components, and all three faults, spread over two components, must be in the one
    // message.
    ASSERT_NE(t, nullptr);
    Result<std::vector<SceneObject*>> built = BuildTemplate(w.world, *t, {}, c.content.library());
    ASSERT_FALSE(built.ok());
    EXPECT_NE(built.error().find("mass: must be greater than 0"), std::string::npos)
        << built.error();
    EXPECT_NE(built.error().find("drag: must be at least 0"), std::string::npos) << built.error();
    EXPECT_NE(built.error().find("SphereCollider.radius"), std::string::npos) << built.error();
}

} // namespace

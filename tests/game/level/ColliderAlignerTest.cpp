/*
 * Builds a ring-walled vessel in a bare scene, lets it run one frame, and compares the box
 * colliders that appear as its children with positions worked out by hand. The children come in a
 * fixed order, floor first, then the lower ring, then the upper one, and the checks find boxes by
 * that index because both rings reuse the same names. Radius and segment width decide the box
 * count, while the wall surface comes from the current asset library. A test that checks the wall
 * surface must therefore set up the library before it builds the vessel.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "game/level/ColliderAligner.h"
#include "game/level/LevelPartsFixture.h"

namespace {

using level_testing::Near;

class ColliderAlignerTest : public level_testing::LevelPartsFixture {
protected:
    /// Adds the walls' physic material to the library, as the shipped content has it.
    engine::PhysicMaterial* AddSandCube() {
        auto m = std::make_unique<engine::PhysicMaterial>();
        // The raw pointer is taken before the move empties `m`; it stays usable for comparison as
        // long as the library keeps the material.
        engine::PhysicMaterial* raw = m.get();
        library->Add(ColliderAligner::kWallMaterialPath, std::move(m));
        return raw;
    }

    /// A vessel whose walls are built on its first frame.
    engine::SceneObject& Vessel(float radius, float segmentSize, engine::Vec3 at = {0, 0, 0},
                                float yawDegrees = 0) {
        engine::SceneObject& o = Make("Vessel");
        o.transform().SetPosition(at);
        o.transform().SetEulerAngles({0, yawDegrees, 0});
        // Radius and segment width are set after the component is added but before the frame runs,
        // since the walls are built from them during that first frame.
        ColliderAligner& a = o.Add<ColliderAligner>();
        a.radius = radius;
        a.segmentSize = segmentSize;
        Frames(1);
        return o;
    }

    /// Child `index` among the vessel's children: 0 is the floor, then the lower ring, then the
    /// upper ring.
    static engine::BoxCollider& Box(engine::SceneObject& vessel, int index) {
        return *vessel.child(index).Get<engine::BoxCollider>();
    }
};

TEST_F(ColliderAlignerTest, RingSizeIsTheCircumferenceOverTheSegmentCutDown) {
    struct Case {
        float radius, segmentSize;
        int perRing;
    };
    const Case cases[] = {
        {2, 0.25f, 50}, // 50.27
        {1, 0.7f, 8},   // 8.98
        {0.1f, 1, 0},   // the segment is longer than the whole ring: the floor only
        {1, 0, 0},      // no segment width at all: the floor only, not endless boxes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segmentSize);
        engine::SceneObject& v = Vessel(c.radius, c.segmentSize);
        // One floor plus two equal rings: 50 boxes per ring give 101 children, and a count of 0
        // leaves just the floor.
        ASSERT_EQ(v.childCount(), 1 + 2 * c.perRing);
        EXPECT_EQ(v.child(0).name, "bottom");
        for (int i = 0; i < c.perRing; ++i) {
            EXPECT_EQ(v.child(1 + i).name, std::to_string(i));
            EXPECT_EQ(v.child(1 + c.perRing + i).name, std::to_string(i));
        }
    }
}

TEST_F(ColliderAlignerTest, FloorIsASquareOfSideRadiusRestingOnTheOrigin) {
    AddSandCube();
    engine::SceneObject& v = Vessel(2, 0.25f);
    const engine::BoxCollider& floor = Box(v, 0);
    EXPECT_TRUE(Near(floor.size, {2, 0.2f, 2}));
    // The centre is raised by half the 0.2 thickness, so the underside lies at height 0.
    EXPECT_TRUE(Near(floor.center, {0, 0.1f, 0}));
    EXPECT_FALSE(floor.material) << "the floor keeps the default surface";
    EXPECT_TRUE(Near(v.child(0).transform().localPosition(), {0, 0, 0}));
}

TEST_F(ColliderAlignerTest, DefaultRingsStandEvenlyRoundTheCentreFacingIt) {
    engine::PhysicMaterial* sand = AddSandCube();
    engine::SceneObject& v = Vessel(2, 0.25f);
    // The turn is shared out by the box count, not by the segment width, so the fraction cut from
    // 50.27 becomes small even gaps instead of one large gap at the end.
    const float step = 2 * engine::kPi / 50; // 7.2 degrees

    // Samples the first two boxes, one just past a quarter turn (13 * 7.2 = 93.6 degrees) and the
    // last (352.8 degrees), where a wrong step or direction would show most.
    for (int i : {0, 1, 13, 49}) {
        SCOPED_TRACE(i);
        const float a = step * static_cast<float>(i);
        // Angles start at +z and grow towards +x, hence sine for x and cosine for z.
        const engine::Vec3 radial{std::sin(a), 0, std::cos(a)};

        engine::SceneObject& lower = v.child(1 + i);
        EXPECT_TRUE(Near(lower.transform().localPosition(), 2.0f * radial));
        EXPECT_TRUE(Near(lower.transform().forward(), -radial)) << "faces the centre, level";
        EXPECT_TRUE(Near(Box(v, 1 + i).size, {0.25f, 3, 0.1f}));
        // Half the height of 3, so the wall stands on its own origin and ends at height 3, where
        // the upper ring begins.
        EXPECT_TRUE(Near(Box(v, 1 + i).center, {0, 1.5f, 0}));
        EXPECT_EQ(Box(v, 1 + i).material.get(), sand);

        // Index 51 skips the floor and the 50 lower boxes.
        engine::SceneObject& upper = v.child(51 + i);
        EXPECT_TRUE(Near(upper.transform().localPosition(), 2.0f * radial + engine::Vec3(0, 3, 0)));
        const float tilt = 20 * engine::kDegToRad;
        EXPECT_TRUE(Near(upper.transform().forward(),
                         -std::cos(tilt) * radial + engine::Vec3(0, std::sin(tilt), 0)))
            << "tipped 20 degrees up";
        // With a 20 degree tilt the up axis has a radial part of sin 20 = 0.34; a wall tipped the
        // other way would give -0.34.
        EXPECT_GT(glm::dot(upper.transform().up(), radial), 0.3f) << "its top leans outward";
        EXPECT_TRUE(Near(Box(v, 51 + i).size, {0.25f, 2, 0.1f}));
        EXPECT_TRUE(Near(Box(v, 51 + i).center, {0, 1, 0}));
        EXPECT_EQ(Box(v, 51 + i).material.get(), sand);
    }
    EXPECT_TRUE(Near(v.child(1).transform().localPosition(), {0, 0, 2})) << "box 0 on local +z";
}

TEST_F(ColliderAlignerTest, AMovedAndTurnedVesselStillFacesItsOwnCentre) {
    AddSandCube();
    const engine::Vec3 centre{5, 1, -2};
    engine::SceneObject& v = Vessel(1, 0.7f, centre, 90);
    for (int i = 0; i < 8; ++i) {
        engine::Transform& wall = v.child(1 + i).transform();
        engine::Vec3 in = centre - wall.position();
        // Facing is compared in the horizontal plane only; the height is checked separately below.
        in.y = 0;
        EXPECT_NEAR(wall.position().y, centre.y, 1e-4f);
        EXPECT_TRUE(Near(wall.forward(), glm::normalize(in))) << i;
    }
    // Box 0 sits on the vessel's own +z, which the turn has taken to world +x.
    EXPECT_TRUE(Near(v.child(1).transform().position(), centre + engine::Vec3(1, 0, 0)));
}

TEST_F(ColliderAlignerTest, MissingPhysicMaterialBuildsTheWallsWithoutItAndSaysSoOnce) {
    // Content without the material (whatever the shipped folder holds).
    library = std::make_unique<engine::AssetLibrary>(::testing::TempDir() + "/no-content");
    // The assignment above destroyed the previous library, so the current pointer must be moved to
    // the new one before the vessel looks for its material.
    engine::AssetLibrary::SetCurrent(library.get());
    engine::SceneObject& v = Vessel(1, 0.7f);
    ASSERT_EQ(v.childCount(), 17);
    for (int i = 1; i < 17; ++i) {
        EXPECT_FALSE(Box(v, i).material);
    }
    // Sixteen walls go without the material, yet a single diagnostic is expected: the report
    // belongs to the build, not to each box.
    EXPECT_EQ(CountTraced("\"diagnostic\""), 1);
    EXPECT_EQ(CountTraced("sand-cube"), 1);
}

} // namespace

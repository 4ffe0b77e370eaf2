// What a frame draws: opaque and transparent sub-meshes apart, transparent ones far to near,
// switched-off renderers and those out of view left out, opaque ones in near batches, the last
// material for extra sub-meshes, light and sky.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/geometry/Primitives.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

// Builds small scenes of boxes before a camera at the origin and checks the lists into which
// RenderSystem::BuildFrame sorts their draws. At adds a box with given materials to the shared
// world; a test then changes transforms, switches or settings and builds a frame, which shows the
// scene as it is at that call. The render settings are global and outlive a test, so SetUp puts
// them back to their defaults. BlobShadowTest takes over the same scene, adds a sun and reads the
// shadow list.
class RenderFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderSettings::Current() = {};
        glass.transparent = true;
        world.CreateObject("Camera").Add<Camera>();
    }
    // Sub-meshes after the first are copies of it, there only to make more draws. Materials go in
    // by pointer, so tests tell the draws apart by comparing material pointers.
    MeshRenderer& At(Vec3 position, std::vector<Material*> materials, int subMeshes = 1) {
        SceneObject& o = world.CreateObject("Thing");
        o.transform().SetPosition(position);
        Mesh mesh = MakeBox({});
        while (static_cast<int>(mesh.subMeshes.size()) < subMeshes) {
            mesh.subMeshes.push_back(mesh.subMeshes[0]);
        }
        o.Add<MeshFilter>().SetMesh(std::move(mesh));
        MeshRenderer& r = o.Add<MeshRenderer>();
        r.SetSharedMaterials(std::move(materials));
        return r;
    }
    World world;
    RenderSystem system;
    Material solid, glass;
};

TEST_F(RenderFrameTest, TransparentItemsComeAfterAndFarthestFirst) {
    At({0, 0, 5}, {&glass});
    At({0, 0, 20}, {&glass});
    At({0, 0, 10}, {&solid});
    At({0, 0, 12}, {&glass});
    const RenderFrame& f = system.BuildFrame();
    ASSERT_EQ(f.opaque.size(), 1u);
    ASSERT_EQ(f.transparent.size(), 3u);
    EXPECT_FLOAT_EQ(f.transparent[0].depth, 20);
    EXPECT_FLOAT_EQ(f.transparent[1].depth, 12);
    EXPECT_FLOAT_EQ(f.transparent[2].depth, 5);
}

// ---- what the view holds ------------------------------------------------------------------

// The camera at the origin looks along +z, 60 degrees high on a 720 x 1280 screen: at z = 10
// the view reaches 5.77 up and down and 3.25 to either side.
TEST_F(RenderFrameTest, DrawsWhollyOutsideTheViewAreLeftOutAndThoseOnAnEdgeKept) {
    struct Case {
        const char* what;
        Vec3 position;
        Vec3 scale;
        Vec3 turn; // degrees
        bool drawn;
    };
    // A box reaches 0.5 from its centre before scaling. At x = 3.6 its near side is at 3.1, inside
    // the edge at 3.25; at 4.5 it is at 4.0, past even the 3.41 reached at the box's far face (z =
    // 10.5). The last two differ only in the turn: 40 wide across, the box stays between z = -3.5
    // and -2.5, but turned by 90 degrees about y it runs from -23 to 17 and passes through the
    // view.
    const Case cases[] = {
        {"in the middle", {0, 0, 10}, {1, 1, 1}, {}, true},
        {"centre past the right edge, side inside", {3.6f, 0, 10}, {1, 1, 1}, {}, true},
        {"wholly past the right edge", {4.5f, 0, 10}, {1, 1, 1}, {}, false},
        {"wholly past the left edge", {-4.5f, 0, 10}, {1, 1, 1}, {}, false},
        {"centre above the top, bottom inside", {0, 6.1f, 10}, {1, 1, 1}, {}, true},
        {"wholly above", {0, 7, 10}, {1, 1, 1}, {}, false},
        {"past a corner on both sides", {4.5f, 7, 10}, {1, 1, 1}, {}, false},
        {"behind the camera", {0, 0, -5}, {1, 1, 1}, {}, false},
        {"through the near plane", {0, 0, 0.1f}, {1, 1, 1}, {}, true},
        {"beyond the far plane", {0, 0, 1200}, {1, 1, 1}, {}, false},
        {"scaled wide enough to reach in", {12, 0, 10}, {20, 1, 1}, {}, true},
        {"long across behind the camera", {0, 0, -3}, {40, 1, 1}, {}, false},
        {"the same turned to reach forward", {0, 0, -3}, {40, 1, 1}, {0, 90, 0}, true},
    };
    for (const Case& c : cases) {
        MeshRenderer& solidBox = At(c.position, {&solid});
        MeshRenderer& glassBox = At(c.position, {&glass});
        for (MeshRenderer* r : {&solidBox, &glassBox}) {
            r->transform().SetLocalScale(c.scale);
            r->transform().SetRotation(EulerToQuat(c.turn));
        }
        const RenderFrame& f = system.BuildFrame();
        EXPECT_EQ(f.opaque.size(), c.drawn ? 1u : 0u) << c.what;
        EXPECT_EQ(f.transparent.size(), c.drawn ? 1u : 0u) << c.what << " (transparent)";
        // Handed on apart, so that the backend keeps their meshes for when they come into view.
        EXPECT_EQ(f.offView.size(), c.drawn ? 0u : 2u) << c.what;
        // Left on, these two would be counted again in the next case; inactive objects are not
        // even listed in offView.
        solidBox.object().SetActive(false);
        glassBox.object().SetActive(false);
    }
}

TEST_F(RenderFrameTest, OpaqueDrawsComeInBatchesNearestBatchFirstAndTransparentFarFirst) {
    Material litA, litB, sand, early, late, glassB;
    litA.shader = litB.shader = "lit";
    sand.shader = "sand";
    // The materials without a queue of their own fall between these two: early is drawn first
    // though it is at 50, late last though it is at 1.
    early.renderQueue = 1000;
    late.renderQueue = 2450;
    glassB.transparent = true;
    At({0, 0, 30}, {&litA});
    At({0, 0, 8}, {&litA});
    At({0, 0, 5}, {&litB});
    At({0, 0, 40}, {&litB});
    At({0, 0, 12}, {&sand});
    At({0, 0, 3}, {&sand});
    At({0, 0, 50}, {&early});
    At({0, 0, 1}, {&late});
    At({0, 0, 10}, {&glass});
    At({0, 0, 15}, {&glassB});
    At({0, 0, 20}, {&glass});
    const RenderFrame& f = system.BuildFrame();

    // The render queue first; then the program whose nearest draw is nearest (sand at 3 before
    // lit at 5); in a program the material with the nearest draw first; near to far in each.
    struct Expected {
        const Material* material;
        float depth;
    };
    // litB at 40 goes before litA at 8: both use lit, but litB's nearest draw is at 5, so its
    // whole batch comes first and depth counts only within a batch.
    const Expected opaque[] = {{&early, 50}, {&sand, 3}, {&sand, 12}, {&litB, 5},
                               {&litB, 40},  {&litA, 8}, {&litA, 30}, {&late, 1}};
    ASSERT_EQ(f.opaque.size(), std::size(opaque));
    for (size_t i = 0; i < f.opaque.size(); ++i) {
        EXPECT_EQ(f.opaque[i].material, opaque[i].material) << i;
        EXPECT_FLOAT_EQ(f.opaque[i].depth, opaque[i].depth) << i;
    }
    // Transparent draws are never batched: back to front whatever their material.
    const Expected transparent[] = {{&glass, 20}, {&glassB, 15}, {&glass, 10}};
    // glass is drawn at 20 and again at 10 with glassB between: blending needs what lies behind to
    // be drawn first, whatever changes of material that costs.
    ASSERT_EQ(f.transparent.size(), std::size(transparent));
    for (size_t i = 0; i < f.transparent.size(); ++i) {
        EXPECT_EQ(f.transparent[i].material, transparent[i].material) << i;
        EXPECT_FLOAT_EQ(f.transparent[i].depth, transparent[i].depth) << i;
    }
}

// ---- contact shadows ----------------------------------------------------------------------

class BlobShadowTest : public RenderFrameTest {
protected:
    void SetUp() override {
        RenderFrameTest::SetUp();
        // Straight down, so that the shadows do not lean.
        world.CreateObject("Sun").Add<Light>().transform().SetRotation(EulerToQuat({90, 0, 0}));
    }
    const std::vector<ShadowBlob>& Shadows() { return system.BuildFrame().shadows; }
};

TEST_F(BlobShadowTest, LiesUnderTheObjectAndItsChildrenWiderThanTheirFootprint) {
    MeshRenderer& base = At({1, 2, 5}, {&solid}); // a unit box: y from 1.5 to 2.5
    MeshRenderer& arm = At({0, 0, 0}, {&solid});
    arm.transform().SetParent(&base.transform(), false);
    arm.transform().SetLocalPosition({2, 0, 0}); // reaches x 3.5
    BlobShadow& shadow = base.object().Add<BlobShadow>();
    shadow.spread = 1.5f;
    ASSERT_EQ(Shadows().size(), 1u);
    const ShadowBlob& blob = Shadows()[0];
    // The base spans x 0.5 to 1.5 and the arm 2.5 to 3.5, together 0.5 to 3.5: centre 2, half
    // width 1.5, and times the spread a radius of 2.25. Along z both span 4.5 to 5.5, which gives
    // 0.5 * 1.5 = 0.75.
    EXPECT_NEAR(blob.center.x, 2, 1e-4f);
    EXPECT_NEAR(blob.center.y, 1.5f, 0.02f) << "on the plane of its bottom, just above";
    EXPECT_GT(blob.center.y, 1.5f);
    EXPECT_NEAR(blob.center.z, 5, 1e-4f);
    EXPECT_NEAR(blob.radii.x, 1.5f * 1.5f, 1e-4f);
    EXPECT_NEAR(blob.radii.y, 0.5f * 1.5f, 1e-4f);

    arm.object().SetActive(false); // a cut part gone, a look swapped: measured again
    EXPECT_NEAR(Shadows()[0].radii.x, 0.5f * 1.5f, 1e-4f);
    // The arm is already inactive, so this leaves no shown mesh to measure, although the
    // BlobShadow's own object is still active.
    base.SetEnabled(false);
    EXPECT_TRUE(Shadows().empty()) << "nothing shown casts nothing";
}

TEST_F(BlobShadowTest, OnAFixedGroundItFadesAsTheObjectRisesAndGoesUnderIt) {
    MeshRenderer& thing = At({0, 0.5f, 0}, {&solid}); // standing on y = 0
    BlobShadow& shadow = thing.object().Add<BlobShadow>();
    shadow.useGround = true;
    shadow.fade = 2;
    shadow.strength = 0.5f;
    shadow.size = {3, 1};
    struct Case {
        float bottom;
        float strength; // < 0: no shadow
    };
    // The strength falls evenly from 0.5 on the ground to nothing at the fade height of 2: at 1 it
    // is 0.5 * (1 - 1/2) = 0.25. From 2 upwards, and with the bottom below the ground, no shadow
    // is expected.
    const Case cases[] = {{0, 0.5f}, {1, 0.25f}, {2, 0}, {5, -1}, {-0.2f, -1}};
    for (const Case& c : cases) {
        thing.transform().SetPosition({0, c.bottom + 0.5f, 0});
        const std::vector<ShadowBlob>& blobs = Shadows();
        // Takes in the 0 at the fade height as well as the -1 entries: a shadow faded to nothing
        // is left out of the list, not kept with strength 0.
        if (c.strength <= 0) {
            EXPECT_TRUE(blobs.empty()) << c.bottom;
            continue;
        }
        ASSERT_EQ(blobs.size(), 1u) << c.bottom;
        EXPECT_NEAR(blobs[0].strength, c.strength, 1e-4f) << c.bottom;
        EXPECT_NEAR(blobs[0].center.y, 0, 0.02f) << "on the ground, wherever the object is";
        // The size is taken as the two radii themselves, not as full widths, and replaces the
        // measured footprint.
        EXPECT_EQ(blobs[0].radii, Vec2(3, 1)) << "the size given";
    }
}

TEST_F(RenderFrameTest, SwitchedOffRenderersAndInactiveObjectsAreNotDrawn) {
    MeshRenderer& off = At({0, 0, 5}, {&solid});
    MeshRenderer& hidden = At({0, 0, 6}, {&solid});
    At({0, 0, 7}, {&solid});
    off.SetEnabled(false);
    hidden.object().SetActive(false);
    EXPECT_EQ(system.BuildFrame().opaque.size(), 1u);
    off.SetEnabled(true);
    EXPECT_EQ(system.BuildFrame().opaque.size(), 2u);
}

TEST_F(RenderFrameTest, ExtraSubMeshesUseTheLastMaterial) {
    // Three sub-meshes for two materials: the first takes solid, the second glass, and the third,
    // with none of its own, glass again.
    At({0, 0, 5}, {&solid, &glass}, 3);
    const RenderFrame& f = system.BuildFrame();
    ASSERT_EQ(f.opaque.size(), 1u);
    ASSERT_EQ(f.transparent.size(), 2u);
    EXPECT_EQ(f.transparent[0].material, &glass);
    EXPECT_EQ(f.transparent[1].material, &glass);
}

TEST_F(RenderFrameTest, LightAndSkyComeFromTheScene) {
    Material sky;
    sky.shader = "skybox-solid";
    sky.SetColor({0.2f, 0.4f, 0.6f, 1});
    RenderSettings::Current().skybox = &sky;
    SceneObject& l = world.CreateObject("Sun");
    l.transform().SetRotation(LookRotation({0, -1, 0.001f}));
    l.Add<Light>().intensity = 0.5f;
    const RenderFrame& f = system.BuildFrame();
    EXPECT_EQ(f.skybox, &sky);
    EXPECT_NEAR(f.lightDirection.y, -1, 1e-3f);
    EXPECT_NEAR(f.lightColor.r, 0.5f, 1e-5f);
    EXPECT_NEAR(f.ambientSky.b, 0.6f * RenderSettings::Current().ambientIntensity, 1e-5f);
    // The global settings still point at sky, a local, so they are reset before it is destroyed.
    // The checks above are non-fatal, so a failed one does not skip this line.
    RenderSettings::Current() = {};
}

TEST_F(RenderFrameTest, WithoutACameraOnlyTheInterfaceIsDrawn) {
    At({0, 0, 5}, {&solid});
    Camera::Main()->SetEnabled(false);
    const RenderFrame& f = system.BuildFrame();
    EXPECT_FALSE(f.camera.valid);
    EXPECT_TRUE(f.opaque.empty());
}

TEST_F(RenderFrameTest, PlayingParticleSystemsAreHandedOn) {
    ParticleSystem& p = world.CreateObject("Dust").Add<ParticleSystem>();
    p.Emit(3);
    const RenderFrame& f = system.BuildFrame();
    ASSERT_EQ(f.particles.size(), 1u);
    // The frame holds the component's own address, not a copy of its particles, so the entry is
    // good only while the component lives.
    EXPECT_EQ(f.particles[0], &p);
}

} // namespace

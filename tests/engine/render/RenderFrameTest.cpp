// What a frame draws: opaque and transparent sub-meshes apart, transparent ones far to near,
// switched-off renderers left out, the last material for extra sub-meshes, light and sky.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/Primitives.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

class RenderFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheRenderSettings() = {};
        glass.transparent = true;
        world.CreateObject("Camera").Add<Camera>();
    }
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
    EXPECT_NEAR(blob.center.x, 2, 1e-4f);
    EXPECT_NEAR(blob.center.y, 1.5f, 0.02f) << "on the plane of its bottom, just above";
    EXPECT_GT(blob.center.y, 1.5f);
    EXPECT_NEAR(blob.center.z, 5, 1e-4f);
    EXPECT_NEAR(blob.radii.x, 1.5f * 1.5f, 1e-4f);
    EXPECT_NEAR(blob.radii.y, 0.5f * 1.5f, 1e-4f);

    arm.object().SetActive(false); // a cut part gone, a look swapped: measured again
    EXPECT_NEAR(Shadows()[0].radii.x, 0.5f * 1.5f, 1e-4f);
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
    const Case cases[] = {{0, 0.5f}, {1, 0.25f}, {2, 0}, {5, -1}, {-0.2f, -1}};
    for (const Case& c : cases) {
        thing.transform().SetPosition({0, c.bottom + 0.5f, 0});
        const std::vector<ShadowBlob>& blobs = Shadows();
        if (c.strength <= 0) {
            EXPECT_TRUE(blobs.empty()) << c.bottom;
            continue;
        }
        ASSERT_EQ(blobs.size(), 1u) << c.bottom;
        EXPECT_NEAR(blobs[0].strength, c.strength, 1e-4f) << c.bottom;
        EXPECT_NEAR(blobs[0].center.y, 0, 0.02f) << "on the ground, wherever the object is";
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
    TheRenderSettings().skybox = &sky;
    SceneObject& l = world.CreateObject("Sun");
    l.transform().SetRotation(LookRotation({0, -1, 0.001f}));
    l.Add<Light>().intensity = 0.5f;
    const RenderFrame& f = system.BuildFrame();
    EXPECT_EQ(f.skybox, &sky);
    EXPECT_NEAR(f.lightDirection.y, -1, 1e-3f);
    EXPECT_NEAR(f.lightColor.r, 0.5f, 1e-5f);
    EXPECT_NEAR(f.ambientSky.b, 0.6f * TheRenderSettings().ambientIntensity, 1e-5f);
    TheRenderSettings() = {};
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
    EXPECT_EQ(f.particles[0], &p);
}

} // namespace

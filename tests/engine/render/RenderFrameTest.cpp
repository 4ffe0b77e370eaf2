// What a frame draws: opaque and transparent sub-meshes apart, transparent ones far to near,
// switched-off renderers left out, the last material for extra sub-meshes, light and sky.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/Primitives.h"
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

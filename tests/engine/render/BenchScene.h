// The renderer's benchmark scene, shared by the benchmark and the GL test that checks it: a
// game screen's UI (the UI tests' HUD) over 200 lit objects in the sand colours, a painted
// block whose texture gets a new dab every frame, a gradient sky and a light, and contact
// shadows under the bottom row of objects and the block (more than any game scene has).
#pragma once

#include <memory>
#include <vector>

#include "HudScene.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/Primitives.h"
#include "engine/image/Texture.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace engine::testing {

class RenderBenchScene {
public:
    static constexpr int kObjects = 200;
    static constexpr int kTextureSize = 512;

    /// The screen is set to width x height for the scene's lifetime (over the HUD's own size).
    RenderBenchScene(int width, int height) : _screen(width, height) {
        World& world = hud.scene.world;
        sky.shader = "skybox-gradient";
        sky.SetColor("_Color1", {0.98f, 0.85f, 0.76f, 1});
        sky.SetColor("_Color2", {0.8f, 0.76f, 0.95f, 1});
        TheRenderSettings().skybox = &sky;

        SceneObject& cam = world.CreateObject("Camera");
        cam.tag = "MainCamera";
        cam.transform().SetPosition({0, 4, -20.64f});
        cam.transform().SetEulerAngles({5, 0, 0});
        cam.Add<Camera>().fieldOfView = 45;
        SceneObject& sun = world.CreateObject("Sun");
        sun.transform().SetRotation(LookRotation({0.45f, -0.75f, 0.5f}));
        sun.Add<Light>();

        const Color colours[3] = {
            {0.95f, 0.33f, 0.36f, 1}, {0.97f, 0.77f, 0.28f, 1}, {0.24f, 0.57f, 0.9f, 1}};
        for (int i = 0; i < 3; ++i) {
            materials[i].shader = i == 2 ? "sand" : "lit";
            materials[i].SetColor(colours[i]);
            materials[i].SetColor("_BaseColor", colours[i]);
            materials[i].SetFloat("_Glossiness", 0.3f);
        }
        // Pieces as the game makes them: small on screen, a few hundred triangles each.
        SphereShape round;
        round.segments = 16;
        round.rings = 10;
        RoundedBoxShape cube;
        cube.segments = 2;
        const Mesh sphere = MakeSphere(round);
        const Mesh box = MakeRoundedBox(cube);
        for (int i = 0; i < kObjects; ++i) {
            SceneObject& o = world.CreateObject("Piece");
            o.transform().SetPosition({static_cast<float>(i % 20) - 9.5f,
                                       static_cast<float>((i / 20) % 10) * 0.9f - 1.0f,
                                       static_cast<float>(i % 7) * 0.8f});
            o.transform().SetLocalScale(Vec3(0.7f));
            o.Add<MeshFilter>().SetMesh(i % 2 ? sphere : box);
            o.Add<MeshRenderer>().SetSharedMaterial(&materials[i % 3]);
            if (i / 20 % 10 == 0) {
                o.Add<BlobShadow>();
            }
        }

        painted = std::make_unique<Texture>(kTextureSize, kTextureSize, Rgba8{240, 220, 180, 255});
        paintedMaterial.shader = "sand";
        paintedMaterial.SetMainTexture(painted.get());
        SceneObject& block = world.CreateObject("PaintedBlock");
        block.transform().SetPosition({0, 2, -6});
        block.Add<MeshFilter>().SetMesh(MakeBox({Vec3(4, 3, 1)}));
        block.Add<MeshRenderer>().SetSharedMaterial(&paintedMaterial);
        block.Add<BlobShadow>();
    }
    ~RenderBenchScene() { TheRenderSettings() = {}; }

    /// One playing frame: the HUD changes, a dab of paint lands, the UI builds its quads.
    void Tick() {
        hud.Tick();
        const int r = 12;
        const int cx = (frame * 37) % (kTextureSize - 2 * r) + r;
        const int cy = (frame * 53) % (kTextureSize - 2 * r) + r;
        const Rgba8 paint{static_cast<uint8_t>(frame * 7), 90, 160, 255};
        for (int y = cy - r; y < cy + r; ++y) {
            for (int x = cx - r; x < cx + r; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                    painted->data()[y * kTextureSize + x] = paint;
                }
            }
        }
        painted->MarkDirty(cx - r, cy - r, cx + r, cy + r);
        hud.scene.ui->BuildDrawList();
        ++frame;
    }

    const UiDrawList& ui() const { return hud.scene.ui->drawList(); }

    HudScene hud;
    Material sky;
    Material materials[3];
    Material paintedMaterial;
    std::unique_ptr<Texture> painted;
    int frame = 0;

private:
    ScreenSize _screen;
};

} // namespace engine::testing

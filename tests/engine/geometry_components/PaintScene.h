// The scene the painting tests share: a 4 x 4 floor facing up (UV u = (x + 2) / 4,
// v = (z + 2) / 4 in its own space), painted blue, and a red brush on it, as a sand piece at
// the block.
#pragma once

#include <memory>

#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry_components/PaintSphere.h"
#include "engine/geometry_components/PaintSystem.h"
#include "engine/geometry_components/PaintableTexture.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace paint_testing {

inline const engine::Color kRed{1, 0, 0, 1};
inline const engine::Color kBlue{0, 0, 1, 1};

struct PaintScene {
    explicit PaintScene(float brushRadius) : library("/nonexistent-content") {
        using namespace engine;
        AssetLibrary::SetCurrent(&library);
        world.AddSystem(std::make_unique<PaintSystem>(), 0);
        floor = &world.CreateObject("Floor");
        floor->Add<MeshFilter>().SetMesh(MakePlane({{4, 4}}));
        floor->Add<MeshRenderer>().SetSharedMaterials({&material});
        paintable = &floor->Add<PaintableTexture>();
        paintable->SetFillColor(kBlue);
        paintable->Clear();
        brush = &world.CreateObject("Brush").Add<PaintSphere>();
        brush->radius = brushRadius;
        brush->color = kRed;
    }
    ~PaintScene() { engine::AssetLibrary::SetCurrent(nullptr); }
    PaintScene(const PaintScene&) = delete;
    PaintScene& operator=(const PaintScene&) = delete;

    engine::AssetLibrary library;
    engine::World world;
    engine::Material material;
    engine::SceneObject* floor = nullptr;
    engine::PaintableTexture* paintable = nullptr;
    engine::PaintSphere* brush = nullptr;
};

} // namespace paint_testing

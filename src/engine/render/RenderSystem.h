// The render system: once per frame (in the late phase, after every update) it gathers what
// the world shows — the main camera, the light and ambient, the skybox, the sub-meshes with
// their materials of every enabled renderer (apart, those whose bounds lie wholly outside the
// view), the particle systems and the UI's draw list — and hands it to the backend. Without a
// backend (headless runs) it gathers nothing.
//
// At a scene change it frees the run-time material copies that nothing shows any more.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Frustum.h"
#include "engine/render/RenderFrame.h"

namespace engine {

class Material;
class Renderer;
class WorldText;

class RenderSystem : public System {
public:
    /// Phase order among the systems' late hooks: after the UI has built its draw list.
    static constexpr int kOrder = 900;

    explicit RenderSystem(RenderBackend* backend = nullptr);
    ~RenderSystem() override;

    /// The backend draws; null draws nothing (the backend is owned by the host).
    void SetBackend(RenderBackend* backend) { _backend = backend; }
    RenderBackend* backend() const { return _backend; }
    /// The UI's list of quads for this frame (owned by the UI system; may be null).
    void SetUi(const UiDrawList* ui) { _ui = ui; }

    /// Gathers the frame for the current world and screen (tests and the backend's caller).
    const RenderFrame& BuildFrame();
    /// Gathers and draws; the host may call it itself instead of through FrameLate.
    void Render();
    const RenderFrame& lastFrame() const { return _frame; }

    void FrameLate() override;
    void SceneUnloaded() override;

private:
    void AddWorldTexts(World& world, Vec3 forward);

    RenderBackend* _backend = nullptr;
    const UiDrawList* _ui = nullptr;
    RenderFrame _frame;
    Frustum _frustum; // the main camera's, this frame
    std::vector<WorldText*> _texts;
    std::vector<Renderer*> _shadowScratch;                 // a shadow's renderers, reused
    std::vector<std::unique_ptr<Material>> _textMaterials; // one per label drawn, reused
    bool _sceneStart = true; // the next frame drawn is a scene's first
};

} // namespace engine

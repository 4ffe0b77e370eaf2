// Makes the render module known to content: its components (Camera, Light, MeshRenderer,
// SkinnedMeshRenderer, ParticleSystem, Animator), its scene settings (skybox and ambient
// light) and its asset kind ("material"). The host calls both once at start-up.
#pragma once

namespace engine {

class AssetLibrary;

/// Components and scene settings; once per process.
void RegisterRenderComponents();
/// The "material" asset kind; once per library.
void RegisterRenderAssets(AssetLibrary& library);

} // namespace engine

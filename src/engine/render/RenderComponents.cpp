/*
 * Connects the render types to the engine's registries: components and scene settings for the
 * process, and the material kind for one asset library.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentType.h"
#include "engine/render/Animator.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

void RegisterRenderComponents() {
    // The strings are the type names that content writes, as in "type": "ParticleSystem", so
    // changing one breaks the files that use it.
    RegisterComponent<Camera>("Camera");
    RegisterComponent<Light>("Light");
    RegisterComponent<MeshRenderer>("MeshRenderer");
    RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    RegisterComponent<ParticleSystem>("ParticleSystem");
    RegisterComponent<Animator>("Animator");
    RegisterComponent<BlobShadow>("BlobShadow");
    RegisterRenderSceneSettings();
}

void RegisterRenderAssets(AssetLibrary& library) {
    RegisterMaterialKind(library);
}

} // namespace engine

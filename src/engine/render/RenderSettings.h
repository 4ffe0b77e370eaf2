// What a scene sets for all of its drawing: the skybox material and the ambient light. The
// settings belong to the process, not to a scene: a scene that sets nothing keeps what the
// previous one set (the trophy room keeps the level's sky).
//
// A scene file sets them under "settings": { "skybox": "materials/sky-peach",
// "ambientColor": [0.5, 0.5, 0.55, 1], "ambientIntensity": 1 }.
#pragma once

#include "engine/math/Math.h"

namespace engine {

class Material;

struct RenderSettings {
    /// "skybox-gradient" ("_Color1" bottom, "_Color2" top) or "skybox-solid" ("_Color");
    /// null: the camera's background colour.
    Material* skybox = nullptr;
    /// Ambient light when there is no skybox, or when ambientFromSkybox is off.
    Color ambientColor{0.45f, 0.45f, 0.5f, 1};
    /// Light the scene from the sky's own colours (top from above, bottom from below).
    bool ambientFromSkybox = true;
    float ambientIntensity = 0.55f;

    /// The settings of the scene being shown (one per process; scene loads write them).
    static RenderSettings& Current();
};

/// The ambient light from above and from below that the settings give.
void AmbientColors(const RenderSettings& settings, Color& sky, Color& ground);

/// Makes the "skybox", "ambientColor", "ambientIntensity" and "ambientFromSkybox" scene
/// settings known to the content loader.
void RegisterRenderSceneSettings();

} // namespace engine

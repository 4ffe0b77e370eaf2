/*
 * Holds the one process-wide set of sky and ambient values, works out a frame's two ambient
 * colours from it, and registers the handlers through which a scene file changes it. Each handler
 * writes straight into RenderSettings::Current(), so a setting the scene leaves out stays as it
 * was.
 */
#include "engine/render/RenderSettings.h"

#include <string>

#include "engine/content/Assets.h"
#include "engine/content/SceneSettings.h"
#include "engine/render/Material.h"

namespace engine {

RenderSettings& RenderSettings::Current() {
    static RenderSettings settings;
    return settings;
}

void AmbientColors(const RenderSettings& settings, Color& sky, Color& ground) {
    const Material* box = settings.skybox;
    if (settings.ambientFromSkybox && box) {
        // Either gradient property is enough to take this path; a material with neither lends its
        // one colour to both directions.
        if (box->HasProperty("_Color1") || box->HasProperty("_Color2")) {
            sky = box->GetColor("_Color2");
            ground = box->GetColor("_Color1");
        } else {
            sky = ground = box->color();
        }
    } else {
        sky = ground = settings.ambientColor;
    }
    sky *= settings.ambientIntensity;
    ground *= settings.ambientIntensity;
    // The scaling above touched alpha too, so it is put back to 1.
    sky.a = ground.a = 1;
}

namespace {
// Reads one setting with T's field rules and applies it only when this value had no error.
template <class T, class Apply>
SceneSettingHandler Setting(Apply apply, bool (*valid)(const T&) = nullptr) {
    return [apply, valid](const Value& v, ReadContext& c, World* world) {
        // Errors are counted because the context may already hold some from elsewhere: with 2
        // before and 2 after, this value is applied. Without a world the value is still read and
        // checked, but nothing changes.
        const size_t errorsBefore = c.errors.size();
        T value{};
        FieldTraits<T>::Read(value, v, c);
        if (c.errors.size() == errorsBefore && valid && !valid(value)) {
            c.Error("out of range: " + v.Describe());
        }
        if (world && c.errors.size() == errorsBefore) {
            apply(value);
        }
    };
}
} // namespace

void RegisterRenderSceneSettings() {
    RegisterSceneSetting("skybox", Setting<AssetRef<Material>>([](AssetRef<Material> m) {
                             RenderSettings::Current().skybox = m.get();
                         }));
    RegisterSceneSetting("ambientColor", Setting<Color>([](Color c) {
                             RenderSettings::Current().ambientColor = c;
                         }));
    RegisterSceneSetting(
        "ambientIntensity",
        Setting<float>([](float v) { RenderSettings::Current().ambientIntensity = v; },
                       [](const float& v) { return v >= 0; }));
    RegisterSceneSetting("ambientFromSkybox", Setting<bool>([](bool v) {
                             RenderSettings::Current().ambientFromSkybox = v;
                         }));
}

} // namespace engine

/*
 * Keeps the active lights in a list in the order they were activated, from which Main takes the
 * first enabled one.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
std::vector<Light*>& ActiveLights() {
    static std::vector<Light*> lights;
    return lights;
}
} // namespace

void Light::Describe(Schema<Light>& s) {
    s.Field("color", &Light::color)
        .Doc("Colour of the directional light; it shines along the object's +z");
    s.Field("intensity", &Light::intensity)
        .Min(0.0f)
        .Doc("Strength of the light, times its colour");
}

Light* Light::Main() {
    for (Light* light : ActiveLights()) {
        if (light->IsActiveAndEnabled()) {
            return light;
        }
    }
    return nullptr;
}

void Light::OnActivate() {
    ActiveLights().push_back(this);
}

void Light::OnDeactivate() {
    auto& lights = ActiveLights();
    // The list holds plain pointers, so a light has to leave it before it is destroyed. Erasing
    // keeps the others' order, and with it Main's choice.
    lights.erase(std::remove(lights.begin(), lights.end(), this), lights.end());
}

Vec3 DefaultLightDirection() {
    return glm::normalize(Vec3(0.45f, -0.75f, 0.5f));
}

} // namespace engine

// Scene-wide settings that a scene file may carry under "settings" (the skybox, ambient light,
// the frame rate the scene wants). Each module registers the settings it understands; the
// loader calls a handler with world == null to validate, and with the world to apply.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Schema.h"
#include "engine/core/Value.h"

namespace engine {

class World;

using SceneSettingHandler =
    std::function<void(const Value& value, ReadContext& context, World* world)>;

void RegisterSceneSetting(std::string name, SceneSettingHandler handler);
/// Null when no module registered `name`.
const SceneSettingHandler* FindSceneSetting(std::string_view name);

} // namespace engine

/*
 * Keeps the handlers that read scene settings in one table, keyed by setting name.
 */
#include "engine/content/SceneSettings.h"

#include <unordered_map>

namespace engine {
namespace {
std::unordered_map<std::string, SceneSettingHandler>& Handlers() {
    // Created on the first call, so registration works even during static initialization.
    static std::unordered_map<std::string, SceneSettingHandler> handlers;
    return handlers;
}
} // namespace

void RegisterSceneSetting(std::string name, SceneSettingHandler handler) {
    Handlers()[std::move(name)] = std::move(handler);
}

const SceneSettingHandler* FindSceneSetting(std::string_view name) {
    auto it = Handlers().find(std::string(name));
    return it == Handlers().end() ? nullptr : &it->second;
}

} // namespace engine

/*
 * Keeps one process-wide table of layer names, indexed by layer number, which the lookups read and
 * SetLayerName changes.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, kLayerCount>& Names() {
    // Built on first use, so it is ready even for a call made during static initialization.
    static std::array<std::string, kLayerCount> names = [] {
        std::array<std::string, kLayerCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
} // namespace

int LayerFromName(std::string_view name) {
    const auto& names = Names();
    for (int i = 0; i < kLayerCount; ++i) {
        // Unnamed layers hold an empty string; without the first test an empty name would match
        // layer 3. Of duplicates, the lowest number wins.
        if (!names[static_cast<size_t>(i)].empty() && names[static_cast<size_t>(i)] == name) {
            return i;
        }
    }
    return -1;
}

const std::string& LayerName(int layer) {
    static const std::string none;
    if (layer < 0 || layer >= kLayerCount) {
        return none;
    }
    return Names()[static_cast<size_t>(layer)];
}

bool SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) {
        return false;
    }
    Names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

} // namespace engine

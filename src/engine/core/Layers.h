// Layers: 32 numbered groups of objects, some named. Physics filters collisions and ray casts
// by layer; content may write a layer by number or name. Layer 2 is skipped by default ray
// casts. The engine names 0-2, 4 and 5; a game names the layers it uses with SetLayerName.
#pragma once

#include <string>
#include <string_view>

namespace engine {

inline constexpr int kLayerCount = 32;
inline constexpr int kIgnoreRaycastLayer = 2;

/// The layer with this name, or -1.
int LayerFromName(std::string_view name);
/// The layer's name, or "" for an unnamed layer.
const std::string& LayerName(int layer);
/// Names a layer (a game's set-up, before its content loads); false when out of range.
bool SetLayerName(int layer, std::string name);

} // namespace engine

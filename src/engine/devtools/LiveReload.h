// Live reload of content while the game runs. Given the resource paths of files that changed,
// it checks them, and the files in use that refer to them (a level that nests a changed prefab
// or names a changed material), the way the loader would. When everything is fine and the
// running game uses one of them, the active scene is loaded again at the end of the frame from
// the new files; what survives scene loads (the managers, the saved values, the level number)
// stays as it is. When a file is broken nothing changes: the running scene goes on, a later
// load still finds the last good content, and the problems come back, each naming its file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/core/World.h"

namespace engine {

class LiveReload {
public:
    LiveReload(World& world, AssetLibrary& library) : _world(world), _library(library) {}

    struct Outcome {
        bool sceneReloaded = false;        ///< a scene load has been asked for
        std::vector<std::string> problems; ///< empty when every file checked is fine
    };
    /// Checks `changed` (resource paths) and, when they are fine, reloads the scene if the game
    /// uses any of them. Problems are also logged as diagnostics.
    Outcome Apply(std::span<const std::string> changed);

    /// The problems of the last check, until a later one passes (what the screen shows).
    const std::vector<std::string>& problems() const { return _problems; }

private:
    std::vector<std::string> Check(const std::vector<std::string>& paths);

    World& _world;
    AssetLibrary& _library;
    std::vector<std::string> _problems;
};

} // namespace engine

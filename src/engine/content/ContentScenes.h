// Scenes from content: build index N is content/scenes/N.json (a scene file: "name",
// optional "settings", and "objects"). Scene names come from the files' "name".
#pragma once

#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"

namespace engine {

class ContentScenes final : public SceneSource {
public:
    explicit ContentScenes(AssetLibrary& library) : _library(library) {}

    bool PrepareScene(int index) override;
    void BuildScene(World& world, int index) override;
    int FindScene(std::string_view name) override;
    std::string SceneName(int index) override;

    /// How many scenes there are (0.json, 1.json, ... without gaps).
    int SceneCount();

private:
    Template* SceneFile(int index, std::string* error);

    AssetLibrary& _library;
    int _preparedIndex = -1;
    std::vector<SceneObject*> _prepared;
};

} // namespace engine

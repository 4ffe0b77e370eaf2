#include "app/Validate.h"

#include <cstdio>

#include "app/Registration.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"

namespace app {

std::vector<std::string> ContentProblems(const std::string& contentDir) {
    std::vector<std::string> problems;
    engine::World world;
    engine::AssetLibrary library(contentDir);
    engine::AssetLibrary* previous = engine::AssetLibrary::CurrentOrNull();
    engine::AssetLibrary::SetCurrent(&library);
    Options options;
    options.validate = true;
    RegisterEverything(library, world, options);
    for (const std::string& path : library.AllPaths()) {
        engine::Result<const engine::Value*> file = library.ReadFile(path);
        if (!file) {
            problems.push_back(file.error());
            continue;
        }
        const engine::Value* kind = (*file)->Find("kind");
        const std::string k = kind && kind->IsString() ? kind->AsString() : "template";
        if (k == "template" || k == "scene") {
            std::string error;
            engine::Template* t = library.Get<engine::Template>(path, &error);
            if (!t) {
                problems.push_back(error);
                continue;
            }
            auto built = engine::BuildTemplate(world, *t, {}, library);
            if (!built) {
                problems.push_back(built.error());
                continue;
            }
            for (engine::SceneObject* root : *built) {
                world.Discard(*root);
            }
        } else if (!library.HasKind(k)) {
            problems.push_back("content/" + path + ".json: unknown kind \"" + k + "\"");
        } else {
            std::string error;
            if (!library.GetAny(path, k, &error)) {
                problems.push_back(error);
            }
        }
    }
    engine::AssetLibrary::SetCurrent(previous);
    return problems;
}

bool ValidateContent(const std::string& contentDir) {
    const std::vector<std::string> problems = ContentProblems(contentDir);
    for (const std::string& p : problems) {
        std::fprintf(stderr, "%s\n", p.c_str());
    }
    std::fprintf(stderr, "sandart: %zu problem%s in %s\n", problems.size(),
                 problems.size() == 1 ? "" : "s", contentDir.c_str());
    return problems.empty();
}

} // namespace app

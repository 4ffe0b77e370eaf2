/*
 * Chooses the scene for a template by searching its tree for a marker component, then stores path
 * and scene in the level manager's static fields. The search follows references to other content
 * files, so a controller supplied by a nested template counts too.
 */
#include "app/TemplateOption.h"

#include "engine/content/Template.h"
#include "game/shell/LevelManager.h"

namespace app {
namespace {

/// Whether the tree, or a template it nests, has a component of `type`.
bool HasComponent(engine::AssetLibrary& library, const engine::Value& v, const std::string& type,
                  int depth) {
    // Depth grows with each template entered, not with each level of the tree, so deeply nested
    // objects do not use it up.
    if (depth > 16) {
        return false; // a loop of nested templates is the loader's to report
    }
    if (v.IsArray()) {
        for (const engine::Value& item : v.items()) {
            if (HasComponent(library, item, type, depth)) {
                return true;
            }
        }
        return false;
    }
    if (!v.IsObject()) {
        return false;
    }
    const engine::Value* t = v.Find("type");
    if (t && t->IsString() && t->AsString() == type) {
        return true;
    }
    const engine::Value* nested = v.Find("template");
    if (nested && nested->IsString()) {
        engine::Result<const engine::Value*> file = library.ReadFile(nested->AsString());
        // A nested file that cannot be read counts as having no match, and the search goes on with
        // the other members.
        if (file && HasComponent(library, **file, type, depth + 1)) {
            return true;
        }
    }
    for (const engine::Value::Member& m : v.members()) {
        if (HasComponent(library, m.second, type, depth)) {
            return true;
        }
    }
    return false;
}

} // namespace

engine::Result<int> UseTemplate(engine::AssetLibrary& library, const std::string& path) {
    // Cleared before anything can fail, so an error or an empty path leaves no override from an
    // earlier call.
    BriskTemplate::LevelManager::templateOverride.clear();
    BriskTemplate::LevelManager::templateOverrideScene = -1;
    if (path.empty()) {
        return 0;
    }
    std::string error;
    const engine::Template* t = library.Get<engine::Template>(path, &error);
    if (!t) {
        return engine::Error{error};
    }
    int scene = -1;
    // Tested first, so a template holding both components plays in scene 0.
    if (HasComponent(library, t->root, "PlayerManager", 0)) {
        scene = 0;
    } else if (HasComponent(library, t->root, "PlayerControl", 0)) {
        scene = 2;
    } else {
        return engine::Error{"content/" + path +
                             ".json is neither a sand-art level (no PlayerManager) nor a runner "
                             "course (no PlayerControl)"};
    }
    BriskTemplate::LevelManager::templateOverride = path;
    BriskTemplate::LevelManager::templateOverrideScene = scene;
    return scene;
}

} // namespace app

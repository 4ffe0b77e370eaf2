/*
 * Brings a scene into the world in two steps. PrepareScene builds the objects from the scene file
 * and remembers them with their index; BuildScene, called next with the same index, applies the
 * file's settings and wakes those objects. The name and count queries read the same files through
 * the library's cache.
 */
#include "engine/content/ContentScenes.h"

#include "engine/content/SceneSettings.h"
#include "engine/core/Log.h"

namespace engine {

Template* ContentScenes::SceneFile(int index, std::string* error) {
    return _library.Get<Template>("scenes/" + std::to_string(index), error);
}

bool ContentScenes::PrepareScene(int index) {
    std::string error;
    Template* scene = index >= 0 ? SceneFile(index, &error) : nullptr;
    if (!scene) {
        // A failed read is already among the library's load failures.
        LogDiagnostic(index < 0 ? "no scene with a negative build index" : error);
        return false;
    }
    World& world = World::Current();
    Result<std::vector<SceneObject*>> built = BuildTemplate(world, *scene, {}, _library);
    if (!built) {
        _library.NoteLoadFailure(built.error());
        LogDiagnostic(built.error());
        return false;
    }
    // Set only after a successful build, so a failed attempt leaves an earlier prepared scene as
    // it was.
    _preparedIndex = index;
    _prepared = std::move(*built);
    return true;
}

void ContentScenes::BuildScene(World& world, int index) {
    // Without a matching PrepareScene there is nothing to wake.
    if (index != _preparedIndex) {
        return;
    }
    if (Template* scene = SceneFile(index, nullptr)) {
        if (const Value* settings = scene->root.Find("settings")) {
            ReadContext context;
            context.file = "content/scenes/" + std::to_string(index) + ".json";
            context.assets = &_library;
            // Settings are applied before any object wakes, and names without a handler are passed
            // over.
            for (const Value::Member& m : settings->members()) {
                if (const SceneSettingHandler* handler = FindSceneSetting(m.first)) {
                    (*handler)(m.second, context, &world);
                }
            }
        }
    }
    std::vector<SceneObject*> roots;
    // Emptied before waking, so that a scene prepared by waking code cannot disturb the list being
    // walked.
    roots.swap(_prepared);
    _preparedIndex = -1;
    for (SceneObject* root : roots) {
        world.Awaken(*root);
    }
}

int ContentScenes::FindScene(std::string_view name) {
    const int count = SceneCount();
    // When two scenes share a name, the lower index wins.
    for (int i = 0; i < count; ++i) {
        if (SceneName(i) == name) {
            return i;
        }
    }
    return -1;
}

std::string ContentScenes::SceneName(int index) {
    Template* scene = SceneFile(index, nullptr);
    const Value* name = scene ? scene->root.Find("name") : nullptr;
    // An unnamed scene goes by its number, so FindScene("3") can find it.
    return name && name->IsString() ? name->AsString() : std::to_string(index);
}

int ContentScenes::SceneCount() {
    int count = 0;
    // Stops at the first file that is missing or does not parse: with 0, 1 and 3 present the count
    // is 2.
    while (_library.FileOf("scenes/" + std::to_string(count)).ok() &&
           _library.ReadFile("scenes/" + std::to_string(count)).ok()) {
        ++count;
    }
    return count;
}

} // namespace engine

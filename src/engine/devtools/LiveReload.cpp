/*
 * Decides whether changed content files can go into the running game, and reloads the active scene
 * if they can. Apply widens the changed paths to the files in use that refer to them, then has the
 * library reread the set with Check as the test. Check loads each file by its kind and gathers the
 * problems. With any problem, no scene load is asked for, and the problems are stored, logged and
 * returned.
 */
#include "engine/devtools/LiveReload.h"

#include <algorithm>

#include "engine/content/Template.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// A file without a "kind" string counts as a template.
std::string KindOf(const Value& file) {
    const Value* kind = file.Find("kind");
    return kind && kind->IsString() ? kind->AsString() : "template";
}

/// Whether any string in the tree names one of `paths` (a nested template, an asset).
bool RefersTo(const Value& v, const std::vector<std::string>& paths) {
    // The whole string must equal a path, so "props/box2" does not refer to "props/box". Member
    // names of objects are not compared.
    if (v.IsString()) {
        return std::find(paths.begin(), paths.end(), v.AsString()) != paths.end();
    }
    if (v.IsArray()) {
        return std::any_of(v.items().begin(), v.items().end(),
                           [&](const Value& item) { return RefersTo(item, paths); });
    }
    if (v.IsObject()) {
        return std::any_of(v.members().begin(), v.members().end(),
                           [&](const Value::Member& m) { return RefersTo(m.second, paths); });
    }
    return false;
}

// Gives one entry per line so that each is logged and shown by itself. An empty line in the middle
// is kept, but a final line break adds no entry.
void Split(const std::string& message, std::vector<std::string>& out) {
    for (size_t start = 0; start < message.size();) {
        size_t end = message.find('\n', start);
        if (end == std::string::npos) {
            end = message.size();
        }
        out.push_back(message.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

// A file that fails does not stop the loop, so one pass collects the problems of all the paths.
std::vector<std::string> LiveReload::Check(const std::vector<std::string>& paths) {
    std::vector<std::string> problems;
    for (const std::string& path : paths) {
        Result<const Value*> file = _library.ReadFile(path);
        if (!file) {
            Split(file.error(), problems);
            continue;
        }
        const std::string kind = KindOf(**file);
        std::string error;
        if (kind == "template" || kind == "scene") {
            Template* t = _library.Get<Template>(path, &error);
            if (!t) {
                Split(error, problems);
                continue;
            }
            // Loading alone does not show whether the objects can be made, so the template is
            // built in the world as a trial. Its roots are discarded right after, or they would
            // stay in the running scene.
            Result<std::vector<SceneObject*>> built = BuildTemplate(_world, *t, {}, _library);
            if (!built) {
                Split(built.error(), problems);
                continue;
            }
            for (SceneObject* root : *built) {
                _world.Discard(*root);
            }
        } else if (!_library.HasKind(kind)) {
            problems.push_back("content/" + path + ".json: unknown kind \"" + kind + "\"");
        } else if (!_library.GetAny(path, kind, &error)) {
            Split(error, problems);
        }
    }
    return problems;
}

LiveReload::Outcome LiveReload::Apply(std::span<const std::string> changed) {
    Outcome outcome;
    // A file nobody read is only checked; one that was removed and unused is nobody's concern.
    std::vector<std::string> toCheck;
    bool inUse = false;
    for (const std::string& path : changed) {
        const bool used = _library.WasRead(path);
        inUse = inUse || used;
        if (used || _library.Has(path)) {
            toCheck.push_back(path);
        }
    }
    // Files in use that refer to a changed one may break with it (an override of a field the
    // prefab no longer has): they are checked too, and the files that refer to those.
    const std::vector<std::string> all = _library.AllPaths();
    // Each round looks for files that refer to those added in the round before. If b names the
    // changed a, and c names b, the rounds add b, then c, then nothing, and the loop ends.
    for (size_t checked = 0; checked < toCheck.size();) {
        // A copy, because toCheck grows while the wave is being compared.
        const std::vector<std::string> wave(toCheck.begin() + static_cast<std::ptrdiff_t>(checked),
                                            toCheck.end());
        checked = toCheck.size();
        for (const std::string& path : all) {
            // Skipping paths already listed also lets files that refer to each other in a circle
            // come to an end.
            if (!_library.WasRead(path) ||
                std::find(toCheck.begin(), toCheck.end(), path) != toCheck.end()) {
                continue;
            }
            Result<const Value*> file = _library.ReadFile(path);
            if (file && RefersTo(**file, wave)) {
                toCheck.push_back(path);
            }
        }
    }
    outcome.problems = _library.Reread(toCheck, [&] { return Check(toCheck); });
    // Replaced on each call, even by an empty list, so problems that have been put right do not
    // linger.
    _problems = outcome.problems;
    for (const std::string& problem : outcome.problems) {
        LogDiagnostic(problem);
    }
    // A change to files that nothing has read yet is checked but does not restart the scene.
    if (outcome.problems.empty() && inUse) {
        _world.LoadScene(_world.activeSceneIndex());
        outcome.sceneReloaded = true;
        std::string names;
        for (const std::string& path : changed) {
            names += (names.empty() ? "" : ", ") + path;
        }
        LogDiagnostic("reloading scene " + std::to_string(_world.activeSceneIndex()) +
                      " for changes to " + names);
    }
    return outcome;
}

} // namespace engine

// [SECTION] index: the folder and its links · every file as its kind · what the game loads by
// name · shaders · ContentProblems, ValidateContent.
#include "app/Validate.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/Registration.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/ShaderSource.h"
#include "game/level/ColliderAligner.h"
#include "game/level/PlayerManager.h"
#include "game/slicing/CubeSlicer.h"
#include "game/slicing/CutManager.h"
#include "game/trophy_room/PlacePoint.h"
#include "game/trophy_room/SceneController.h"
#include "game/trophy_room/TrophyNumber.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Every scene the routing reaches: 0 sand-art level, 1 trophy room, 2 runner.
constexpr int kRoutedScenes = 3;

std::string Shown(const fs::path& relative) {
    return "content/" + relative.generic_string();
}

// ---- [SECTION] the folder and its links -----------------------------------------------------

/// Links that lead out of the folder (or nowhere) and entries that are not files or folders,
/// each by its own path in the folder. Returns the resource paths of the .json links reported,
/// which the file pass then skips.
std::set<std::string> CheckEntries(const fs::path& root, std::vector<std::string>& problems) {
    // Keeps a bad .json link from being reported a second time, as an unreadable file, by
    // CheckFiles.
    std::set<std::string> reportedLinks;
    std::error_code ec;
    // By default this iterator does not enter linked folders, so a link back to a parent cannot
    // make the walk endless. The error_code forms keep it from throwing.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Lexically: resolving would name a link by where it leads rather than by itself.
        const fs::path relative = it->path().lexically_relative(root);
        std::error_code statusError;
        if (it->is_symlink(statusError)) {
            // Unlike canonical(), this accepts a path whose end does not exist, so a dangling link
            // still yields a target to compare with the root.
            const fs::path target = fs::weakly_canonical(it->path(), statusError);
            // Compares element by element: the target lies inside when the whole root was matched.
            // A plain text prefix would wrongly place /a/content-old inside /a/content. This
            // relies on `root` being absolute and already free of links.
            const auto [inRoot, _] =
                std::mismatch(root.begin(), root.end(), target.begin(), target.end());
            const bool outside = statusError || inRoot != root.end();
            // The outside case is decided first, so a link that leads out is reported whether or
            // not its target exists.
            if (outside || !fs::exists(target, statusError)) {
                problems.push_back(Shown(relative) +
                                   (outside ? ": a link that leads outside the content folder"
                                            : ": a link to nothing"));
                if (relative.extension() == ".json") {
                    // Drops the extension to get the form that CheckFiles compares with:
                    // levels/a.json becomes levels/a.
                    fs::path resource = relative;
                    resource.replace_extension();
                    reportedLinks.insert(resource.generic_string());
                }
            }
            // The test below uses status(), which looks through a link at its target, so links are
            // finished with here.
            continue;
        }
        const fs::file_status status = it->status(statusError);
        // Sockets, FIFOs and devices end up here.
        if (!fs::is_regular_file(status) && !fs::is_directory(status)) {
            problems.push_back(Shown(relative) + ": is not a regular file");
        }
    }
    return reportedLinks;
}

// ---- [SECTION] every file as its kind -------------------------------------------------------

void CheckFiles(engine::World& world, engine::AssetLibrary& library,
                const std::set<std::string>& skipped, std::vector<std::string>& problems) {
    // Each file gets at most one problem, since the first failure moves on to the next path.
    // Errors are collected instead of ending the pass, so one run shows everything that is wrong.
    for (const std::string& path : library.AllPaths()) {
        if (skipped.count(path)) {
            continue;
        }
        engine::Result<const engine::Value*> file = library.ReadFile(path);
        if (!file) {
            problems.push_back(file.error());
            continue;
        }
        const engine::Value* kind = (*file)->Find("kind");
        // A file without a "kind" text is taken as a template; CheckNeeded applies the same
        // default.
        const std::string k = kind && kind->IsString() ? kind->AsString() : "template";
        if (k == "template" || k == "scene") {
            std::string error;
            engine::Template* t = library.Get<engine::Template>(path, &error);
            if (!t) {
                problems.push_back(error);
                continue;
            }
            // Loading alone does not create the objects, so the template is also built in the
            // scratch world to bring out errors from that step.
            auto built = engine::BuildTemplate(world, *t, {}, library);
            if (!built) {
                problems.push_back(built.error());
                continue;
            }
            // Removes the objects just built, so that they do not pile up in the world while the
            // remaining files are checked.
            for (engine::SceneObject* root : *built) {
                world.Discard(*root);
            }
        } else if (!library.HasKind(k)) {
            // Asked before GetAny, so that an unknown kind gets a message naming both the file and
            // the kind.
            problems.push_back("content/" + path + ".json: unknown kind \"" + k + "\"");
        } else {
            std::string error;
            if (!library.GetAny(path, k, &error)) {
                problems.push_back(error);
            }
        }
    }
}

// ---- [SECTION] what the game loads by name --------------------------------------------------

struct Needed {
    // A resource path, without the leading "content/" and the ".json" that the messages add.
    std::string path;
    // A borrowed pointer, so it has to refer to a string literal or other text that outlives the
    // list.
    const char* kind;
    // A clause placed after "missing; " or "but " in a message, hence its lower-case start.
    std::string why;
};

/// What the routing and the game's code load by resource path, whichever level is played.
/// (The level templates themselves are checked by scene 0's GameManager.)
std::vector<Needed> NeededByName() {
    std::vector<Needed> needed;
    for (int scene = 0; scene < kRoutedScenes; ++scene) {
        needed.push_back({"scenes/" + std::to_string(scene), "scene",
                          "the routing loads scene " + std::to_string(scene)});
    }
    // Trophies are numbered from 1 and the count is included, unlike the scenes above, which start
    // at 0.
    for (int n = 1; n <= DragAndDrop::kTrophyCount; ++n) {
        needed.push_back({DragAndDrop::kTrophyTemplatePrefix + std::to_string(n), "template",
                          "the trophy room shows trophy " + std::to_string(n)});
    }
    const char* trophyRoom = "the trophy room loads it";
    needed.push_back({DragAndDrop::PlacePoint::kPlatePath, "template", trophyRoom});
    needed.push_back({DragAndDrop::PlacePoint::kGhostMaterialPath, "material", trophyRoom});
    needed.push_back({DragAndDrop::SceneController::kConfettiPath, "template", trophyRoom});
    const char* level = "the sand-art level loads it";
    needed.push_back({PlayerManager::kSandPiecePath, "template", level});
    needed.push_back({PlayerManager::kCustomSkyboxPath, "material", level});
    needed.push_back({ColliderAligner::kWallMaterialPath, "physic-material", level});
    for (int i = 0; i < 3; ++i) {
        needed.push_back({"materials/sand-material-" + std::to_string(i), "material", level});
    }
    needed.push_back({CutManager::kSliceBendDeformerPath, "template", level});
    needed.push_back({CubeSlicer::kSlicedCubePath, "template", level});
    needed.push_back({CubeSlicer::kSlicedCubeBendDeformerPath, "template", level});
    needed.push_back({"fonts/default", "font", "every text uses it"});
    return needed;
}

// Complements CheckFiles, which looks at files that exist: here a file can be a problem because it
// is absent, or because it is valid but of the wrong kind.
void CheckNeeded(engine::AssetLibrary& library, std::vector<std::string>& problems) {
    for (const Needed& n : NeededByName()) {
        if (!library.Has(n.path)) {
            problems.push_back("content/" + n.path + ".json: missing; " + n.why);
            continue;
        }
        engine::Result<const engine::Value*> file = library.ReadFile(n.path);
        const engine::Value* kind = file ? (*file)->Find("kind") : nullptr;
        const std::string k = kind && kind->IsString() ? kind->AsString() : "template";
        // An unreadable file leaves `k` at its "template" default, so testing `file` first avoids
        // a misleading complaint about its kind. A font file without a kind would read:
        // content/fonts/default.json: is a template, but every text uses it as a font.
        if (file && k != n.kind) {
            problems.push_back("content/" + n.path + ".json: is a " + k + ", but " + n.why +
                               " as a " + n.kind);
        }
    }
}

// ---- [SECTION] shaders ------------------------------------------------------------------------

engine::Result<std::string> ReadShaderFile(const fs::path& directory, std::string_view name) {
    // Serves both the program files and their includes, so an include's name is also resolved from
    // the shaders folder and not from the file that includes it.
    const fs::path file = directory / std::string(name);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return engine::Error{"content/shaders/" + std::string(name) + ": no such file"};
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Each program the renderer builds or a material names: both files, with their includes, for
/// desktop GL and for phones.
void CheckShaders(engine::AssetLibrary& library, std::vector<std::string>& problems) {
    // A set, so a program shared by several materials is checked once, and problems come out in
    // the same sorted order on each run.
    std::set<std::string> programs(engine::BuiltInShaderPrograms().begin(),
                                   engine::BuiltInShaderPrograms().end());
    for (const std::string& path : library.AllPaths()) {
        engine::Result<const engine::Value*> file = library.ReadFile(path);
        const engine::Value* kind = file ? (*file)->Find("kind") : nullptr;
        if (kind && kind->IsString() && kind->AsString() == engine::Material::kAssetKind) {
            // A material that fails to load adds no program and no message here; load errors are
            // the business of CheckFiles.
            if (engine::Material* material = library.Get<engine::Material>(path)) {
                programs.insert(material->shader);
            }
        }
    }
    const fs::path directory = fs::path(library.contentDir()) / "shaders";
    // Captures `directory` by reference, so the reader must not outlive this function.
    const engine::ShaderFileReader readInclude = [&](std::string_view name) {
        return ReadShaderFile(directory, name);
    };
    for (const std::string& program : programs) {
        for (const char* extension : {".vert", ".frag"}) {
            const std::string name = program + extension;
            engine::Result<std::string> text = ReadShaderFile(directory, name);
            if (!text) {
                problems.push_back(text.error() + " (of the program \"" + program + "\")");
                // Goes on to the other extension, so a program lacking both files is reported for
                // each.
                continue;
            }
            for (const bool desktop : {true, false}) {
                engine::Result<std::string> prepared = engine::PrepareShaderSource(
                    *text, "content/shaders/" + name, desktop, readInclude);
                if (!prepared) {
                    problems.push_back(prepared.error());
                    // A fault common to both variants, such as an include that does not exist,
                    // would otherwise be listed twice. The phone variant is therefore tried once
                    // the desktop one has passed.
                    break;
                }
            }
        }
    }
}

} // namespace

// ---- [SECTION] ContentProblems, ValidateContent ----------------------------------------------

std::vector<std::string> ContentProblems(const std::string& contentDir) {
    std::vector<std::string> problems;
    std::error_code ec;
    // Checked before a library is made on the path, so that a mistyped folder gives one clear
    // message.
    if (!fs::is_directory(contentDir, ec)) {
        problems.push_back(contentDir + ": " +
                           (fs::exists(contentDir, ec) ? "not a folder" : "no such folder") +
                           "; --content-dir names the game's content folder");
        return problems;
    }
    engine::World world;
    engine::AssetLibrary library(contentDir);
    // The library below lives on this function's stack, so it must not stay current after the
    // return. The previous one, possibly null, is put back on both ways out from here.
    engine::AssetLibrary* previous = engine::AssetLibrary::CurrentOrNull();
    engine::AssetLibrary::SetCurrent(&library);
    Options options;
    // Makes RegisterEverything leave the sound device closed.
    options.validate = true;
    RegisterEverything(library, world, options);

    // Stops here because an empty folder is most likely the wrong one, and CheckNeeded would bury
    // that under a line for each absent file.
    if (library.AllPaths().empty()) {
        problems.push_back(
            contentDir + ": holds no content files; --content-dir names the game's content folder");
        engine::AssetLibrary::SetCurrent(previous);
        return problems;
    }
    // Runs first because the file pass needs the links it has reported.
    const std::set<std::string> reportedLinks = CheckEntries(library.contentDir(), problems);
    CheckFiles(world, library, reportedLinks, problems);
    CheckNeeded(library, problems);
    CheckShaders(library, problems);

    engine::AssetLibrary::SetCurrent(previous);
    return problems;
}

// Returns true when nothing was found. The summary is printed in either case, so a run without
// problems still ends with "sandart: 0 problems in" and the folder.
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

/*
 * Finds, loads and keeps assets by resource path. GetAny answers from the loaded assets or the
 * remembered failures first; otherwise ReadFile parses the JSON, its kind picks a loader, and the
 * outcome is stored under the path. A path is therefore tried once until Reread takes its entries
 * out, and a kind's loader has to be registered before its first asset is requested. Assets added
 * in code share the map with loaded ones.
 */
#include "engine/content/Assets.h"

#include <algorithm>
#include <filesystem>

#include "engine/content/ContentFile.h"
#include "engine/content/Json.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// Not owned: whoever made the library must keep it alive while it is current.
AssetLibrary* gCurrent = nullptr;

} // namespace

AssetLibrary::AssetLibrary(std::string contentDir) : _contentDir(std::move(contentDir)) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::path(_contentDir), ec);
    // If the folder cannot be resolved, the path stays as it was given.
    if (!ec) {
        _contentDir = canonical.string();
    }
    // Templates and scenes keep their parsed tree; the builder reads it at each instantiation.
    auto keepTree = [](const Value& file, AssetLoadContext&) -> std::unique_ptr<Asset> {
        auto t = std::make_unique<Template>();
        t->root = file;
        return t;
    };
    RegisterKind("template", keepTree);
    RegisterKind("scene", keepTree);
}

AssetLibrary::~AssetLibrary() {
    // Only the current library clears the pointer, so destroying another one leaves it alone.
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

// May be called only while a library is set; where there may be none, use CurrentOrNull.
AssetLibrary& AssetLibrary::Current() {
    return *gCurrent;
}
AssetLibrary* AssetLibrary::CurrentOrNull() {
    return gCurrent;
}
void AssetLibrary::SetCurrent(AssetLibrary* library) {
    gCurrent = library;
}

void AssetLibrary::RegisterKind(std::string kind, Loader loader) {
    // Registering a kind again replaces its earlier loader.
    _loaders[std::move(kind)] = std::move(loader);
}

bool AssetLibrary::HasKind(std::string_view kind) const {
    return _loaders.count(std::string(kind)) > 0;
}

Result<std::string> AssetLibrary::FileOf(std::string_view path) const {
    if (path.empty()) {
        return Error{"empty resource path"};
    }
    return ConfinedContentPath(_contentDir, std::string(path) + ".json", "resource");
}

bool AssetLibrary::Has(std::string_view path) const {
    const std::string key(path);
    // Checks the maps first, since an asset added in code has no file. Remembered failures are not
    // consulted, so a file that exists but does not load still counts.
    if (_assets.count(key) != 0 || _files.count(key) != 0) {
        return true;
    }
    Result<std::string> file = FileOf(path);
    std::error_code ec;
    return file && fs::is_regular_file(*file, ec);
}

Result<const Value*> AssetLibrary::ReadFile(std::string_view path) {
    const std::string key(path);
    if (auto it = _files.find(key); it != _files.end()) {
        return static_cast<const Value*>(it->second.get());
    }
    Result<std::string> file = FileOf(path);
    if (!file) {
        return Error{file.error()};
    }
    const std::string display = "content/" + key + ".json";
    if (!fs::exists(*file)) {
        return Error{display + ": file not found (resource path \"" + key + "\")"};
    }
    Result<Value> parsed = ParseJsonFile(*file, display);
    if (!parsed) {
        return Error{parsed.error()};
    }
    // Held through a unique_ptr so that the returned pointer stays valid when the map grows and
    // rehashes.
    auto stored = std::make_unique<Value>(std::move(*parsed));
    const Value* pointer = stored.get();
    _files.emplace(key, std::move(stored));
    return pointer;
}

Asset* AssetLibrary::GetAny(std::string_view path, std::string_view kind, std::string* error) {
    const std::string key(path);
    // The kind is not compared for an asset already held; the dynamic_cast in Get catches a wrong
    // type.
    if (auto it = _assets.find(key); it != _assets.end()) {
        return it->second.get();
    }
    // Repeats the stored message without reading again or adding another entry to the load
    // failures.
    if (auto failed = _failures.find(key); failed != _failures.end()) {
        if (error) {
            *error = failed->second;
        }
        return nullptr;
    }
    auto fail = [&](std::string message) -> Asset* {
        _failures[key] = message;
        NoteLoadFailure(message);
        if (error) {
            *error = message;
        }
        return nullptr;
    };
    Result<const Value*> file = ReadFile(path);
    if (!file) {
        return fail(file.error());
    }
    const Value& value = **file;
    const std::string display = "content/" + key + ".json";
    std::string fileKind = "template";
    if (const Value* k = value.Find("kind")) {
        if (!k->IsString()) {
            return fail(display + ": kind: expected a string, got " + k->Describe());
        }
        fileKind = k->AsString();
    }
    // A scene is a template with many roots.
    const bool sceneAsTemplate = kind == "template" && fileKind == "scene";
    // The exception runs one way: a request for a template accepts a scene file, but a request for
    // a scene refuses a template file.
    if (fileKind != kind && !sceneAsTemplate) {
        return fail(display + ": is a " + fileKind + ", not a " + std::string(kind));
    }
    auto loader = _loaders.find(fileKind);
    if (loader == _loaders.end() || !loader->second) {
        return fail(display + ": no loader for assets of kind \"" + fileKind + "\"");
    }
    ReadContext read;
    read.file = display;
    // Makes asset references inside the file load from this library rather than from the current
    // one, which may differ.
    read.assets = this;
    AssetLoadContext context{*this, read, key};
    std::unique_ptr<Asset> asset = loader->second(value, context);
    // One reported error is enough to discard the asset, even if the loader returned one. All
    // messages are joined into a single failure, one per line.
    if (!read.errors.empty() || !asset) {
        std::string message;
        for (const std::string& e : read.errors) {
            message += (message.empty() ? "" : "\n") + e;
        }
        return fail(message.empty() ? display + ": could not be loaded" : message);
    }
    asset->path = key;
    // Taken before the move, which leaves `asset` empty.
    Asset* pointer = asset.get();
    _assets.emplace(key, std::move(asset));
    return pointer;
}

void AssetLibrary::NoteLoadFailure(std::string message) {
    _loadFailures.push_back(std::move(message));
}

bool AssetLibrary::Add(std::string path, std::unique_ptr<Asset> asset) {
    // On a taken path the asset passed in is destroyed, so the caller must not keep a raw pointer
    // to it. A remembered failure does not block the path, and the added asset then wins because
    // GetAny looks at assets first.
    if (_assets.count(path)) {
        return false;
    }
    asset->path = path;
    _assets.emplace(std::move(path), std::move(asset));
    return true;
}

std::vector<std::string> AssetLibrary::AllPaths() const {
    std::vector<std::string> paths;
    std::error_code ec;
    // Uses the error_code forms so that a missing folder gives an empty list instead of an
    // exception; an error during the walk ends it with the paths found so far.
    for (auto it = fs::recursive_directory_iterator(_contentDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") {
            continue;
        }
        // Lexically, so that a link is listed under its own name, not where it leads.
        fs::path relative = it->path().lexically_relative(_contentDir);
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool AssetLibrary::WasRead(std::string_view path) const {
    const std::string key(path);
    // Failures count too, so a file that could not be loaded before is also seen as read.
    return _files.count(key) != 0 || _assets.count(key) != 0 || _failures.count(key) != 0;
}

// Works in three steps: move everything known about the paths aside, let `check` load them again,
// then settle which version stays according to whether it returned problems.
std::vector<std::string>
AssetLibrary::Reread(std::span<const std::string> paths,
                     const std::function<std::vector<std::string>()>& check) {
    struct Held {
        std::string path;
        std::unique_ptr<Value> file;
        std::unique_ptr<Asset> asset;
        bool failed = false;
        std::string failure;
    };
    std::vector<Held> before;
    for (const std::string& path : paths) {
        Held held{path};
        if (auto it = _files.find(path); it != _files.end()) {
            held.file = std::move(it->second);
            _files.erase(it);
        }
        if (auto it = _assets.find(path); it != _assets.end()) {
            held.asset = std::move(it->second);
            _assets.erase(it);
        }
        if (auto it = _failures.find(path); it != _failures.end()) {
            held.failed = true;
            held.failure = std::move(it->second);
            _failures.erase(it);
        }
        before.push_back(std::move(held));
    }
    // The paths' entries are gone from the maps at this point, so whatever `check` asks for among
    // them is read from disk again. Other paths are still answered from memory.
    std::vector<std::string> problems = check();
    const bool keepNew = problems.empty();
    for (Held& held : before) {
        std::unique_ptr<Value> file = std::move(held.file);
        std::unique_ptr<Asset> asset = std::move(held.asset);
        if (!keepNew) {
            // The fresh reads give way to the old ones, and are kept as the old ones would be.
            if (auto it = _files.find(held.path); it != _files.end()) {
                std::swap(file, it->second);
            } else if (file) {
                _files.emplace(held.path, std::move(file));
            }
            if (auto it = _assets.find(held.path); it != _assets.end()) {
                std::swap(asset, it->second);
            } else if (asset) {
                _assets.emplace(held.path, std::move(asset));
            }
            // Drops a failure recorded during `check` before putting back the earlier one. The
            // list of load failures is not rolled back.
            _failures.erase(held.path);
            if (held.failed) {
                _failures.emplace(held.path, std::move(held.failure));
            }
        }
        // Holds the old value when the new content is kept, or the fresh one when it was turned
        // down. It is stored rather than freed because pointers to it may already have been handed
        // out.
        if (file) {
            _replacedFiles.push_back(std::move(file));
        }
        if (asset) {
            _replacedAssets.push_back(std::move(asset));
        }
    }
    return problems;
}

} // namespace engine

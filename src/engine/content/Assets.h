// Assets: materials, sprites, sounds, physic materials, templates and other content that many
// objects share, each a JSON file under the content folder named by its resource path
// ("materials/sand-material-0" is content/materials/sand-material-0.json).
//
// A file says what it is with "kind" (a file without one is a template: an object tree). Each
// module registers a loader for its kinds; the library loads a file the first time it is asked
// for and keeps it for the rest of the run, so an asset never dangles. Code may also add assets
// it makes itself (a generated sprite, a material made at run time) under a path of its own.
//
// Resource paths stay inside the content folder: an absolute path, a ".." step or a link that
// leads out is refused with a message.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Schema.h"
#include "engine/core/Value.h"

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    /// The resource path it was loaded from or added under.
    std::string path;
};

class AssetLibrary;

/// What an asset loader gets besides the file's value.
struct AssetLoadContext {
    AssetLibrary& library;
    ReadContext& read; ///< file name and error list; report problems with read.Error()
    const std::string& path;
};

class AssetLibrary {
public:
    /// Reads (and validates) an asset file's value; null after reporting into context.read.
    using Loader =
        std::function<std::unique_ptr<Asset>(const Value& file, AssetLoadContext& context)>;

    explicit AssetLibrary(std::string contentDir);
    ~AssetLibrary();

    /// The library of the running game (set by the host; tests make their own).
    static AssetLibrary& Current();
    static AssetLibrary* CurrentOrNull();
    static void SetCurrent(AssetLibrary* library);

    const std::string& contentDir() const { return _contentDir; }

    void RegisterKind(std::string kind, Loader loader);
    bool HasKind(std::string_view kind) const;

    /// The asset at `path`, loading it on first use; null (and `error` filled) when missing,
    /// malformed or not a T. T names its kind with `static constexpr const char* kAssetKind`.
    template <class T> T* Get(std::string_view path, std::string* error = nullptr);
    Asset* GetAny(std::string_view path, std::string_view kind, std::string* error = nullptr);

    /// Adds an asset made in code; replaces nothing (false when the path is taken).
    bool Add(std::string path, std::unique_ptr<Asset> asset);

    /// content/<path>.json, or an error when the path would lead outside the content folder.
    Result<std::string> FileOf(std::string_view path) const;
    /// Whether there is an asset at `path`: one added in code, or a file, loaded or not.
    bool Has(std::string_view path) const;
    /// Parses a content file to a Value (cached per run).
    Result<const Value*> ReadFile(std::string_view path);
    /// Every resource path with a file under the content folder (sorted), for validation.
    std::vector<std::string> AllPaths() const;

    /// Every load that failed since the library was made, oldest first: an asset that could
    /// not be read (once per path), a template or scene that could not be built. A run whose
    /// content fails to load is stuck without it, so the host watches this.
    const std::vector<std::string>& loadFailures() const { return _loadFailures; }
    void NoteLoadFailure(std::string message);

    // ---- live reload ------------------------------------------------------------------------
    /// Whether this run has read `path` (so something may be using it).
    bool WasRead(std::string_view path) const;
    /// Reads `paths` afresh, then runs `check` (which may load them). When it reports problems
    /// the library goes back to what it held before, so the running game keeps the last good
    /// content. Either way nothing loaded so far is freed: objects may still point at it.
    std::vector<std::string> Reread(std::span<const std::string> paths,
                                    const std::function<std::vector<std::string>()>& check);

private:
    std::string _contentDir;
    std::unordered_map<std::string, Loader> _loaders;
    std::unordered_map<std::string, std::unique_ptr<Asset>> _assets;
    std::unordered_map<std::string, std::unique_ptr<Value>> _files;
    std::unordered_map<std::string, std::string> _failures; // path -> message, reported once
    std::vector<std::string> _loadFailures;

    // What live reloads replaced, kept for the run.
    std::vector<std::unique_ptr<Asset>> _replacedAssets;
    std::vector<std::unique_ptr<Value>> _replacedFiles;
};

/// A designer's reference to an asset by resource path. Null when the field was left empty.
template <class T> class AssetRef {
public:
    AssetRef() = default;
    AssetRef(T* asset) : _asset(asset) {}
    T* get() const { return _asset; }
    T* operator->() const { return _asset; }
    T& operator*() const { return *_asset; }
    explicit operator bool() const { return _asset != nullptr; }
    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a._asset == b._asset; }

private:
    T* _asset = nullptr;
};

template <class T> T* AssetLibrary::Get(std::string_view path, std::string* error) {
    Asset* asset = GetAny(path, T::kAssetKind, error);
    T* typed = dynamic_cast<T*>(asset);
    if (asset && !typed && error) {
        *error = "\"" + std::string(path) + "\" is not a " + T::kAssetKind;
    }
    return typed;
}

template <class T> struct FieldTraits<AssetRef<T>> {
    static std::string Name() { return std::string(T::kAssetKind) + " path"; }
    static void Read(AssetRef<T>& out, const Value& v, ReadContext& c) {
        out = AssetRef<T>();
        if (v.IsNull() || (v.IsString() && v.AsString().empty())) {
            return;
        }
        if (!v.IsString()) {
            c.Error(std::string("expected a ") + T::kAssetKind + " path, got " + v.Describe());
            return;
        }
        AssetLibrary* library = c.assets ? c.assets : AssetLibrary::CurrentOrNull();
        if (!library) {
            c.Error("no asset library to load \"" + v.AsString() + "\" from");
            return;
        }
        std::string error;
        T* asset = library->Get<T>(v.AsString(), &error);
        if (!asset) {
            c.Error(error);
            return;
        }
        out = AssetRef<T>(asset);
    }
    static void Remap(AssetRef<T>&, CopyContext&) {}
};

} // namespace engine

// A throw-away content folder for tests: write files by resource path, get an asset library
// over it, and it is removed when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/content/Assets.h"
#include "support/UniqueDir.h"

namespace testing_support {

class TempContent {
public:
    TempContent() : _root(UniqueDir("sandart-content")) {}
    ~TempContent() {
        if (engine::AssetLibrary::CurrentOrNull() == _library.get()) {
            engine::AssetLibrary::SetCurrent(nullptr);
        }
        _library.reset();
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

    /// Writes content/<path>.json.
    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path file = _root / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    const std::filesystem::path& root() const { return _root; }

    /// A library over this folder, made current.
    engine::AssetLibrary& library() {
        if (!_library) {
            _library = std::make_unique<engine::AssetLibrary>(_root.string());
            engine::AssetLibrary::SetCurrent(_library.get());
        }
        return *_library;
    }

private:
    std::filesystem::path _root;
    std::unique_ptr<engine::AssetLibrary> _library;
};

} // namespace testing_support

/*
 * Finds changed content files by comparing successive snapshots of the folder, each a map from
 * relative path to write time and size. The constructor stores the first snapshot, and each Poll
 * compares a new one with it, then keeps the new one for the next call. A path that differs waits
 * in _settling for one more look, and is handed out when that look finds it unchanged.
 */
#include "engine/devtools/ContentWatcher.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// The first folder of the relative path must be exactly "shaders"; deeper folders below it count
// too.
bool IsShaderFile(const fs::path& relative) {
    const std::string ext = relative.extension().string();
    const auto first = relative.begin();
    return first != relative.end() && *first == "shaders" &&
           (ext == ".vert" || ext == ".frag" || ext == ".glsl");
}
} // namespace

ContentWatcher::ContentWatcher(std::string contentDir) : _contentDir(std::move(contentDir)) {
    _seen = Look();
}

std::map<std::string, ContentWatcher::Stamp> ContentWatcher::Look() const {
    std::map<std::string, Stamp> stamps;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(_contentDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Kept apart from ec, which ends the walk, so trouble with a single file does not stop the
        // others from being looked at.
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) {
            continue;
        }
        const fs::path relative = fs::relative(it->path(), _contentDir, fileError);
        if (relative.extension() != ".json" && !IsShaderFile(relative)) {
            continue;
        }
        Stamp stamp;
        stamp.time = it->last_write_time(fileError);
        stamp.size = it->file_size(fileError);
        if (!fileError) {
            stamps.emplace(relative.generic_string(), stamp);
        }
    }
    return stamps;
}

// A file saved before look 2 and again before look 3 is still changing at both; if look 4 finds it
// the same as look 3, look 4 reports it.
ContentChanges ContentWatcher::Poll() {
    std::map<std::string, Stamp> now = Look();
    std::set<std::string> changed;
    for (const auto& [path, stamp] : now) {
        auto seen = _seen.find(path);
        if (seen == _seen.end() || !(seen->second == stamp)) {
            changed.insert(path);
        }
    }
    for (const auto& [path, stamp] : _seen) {
        if (!now.count(path)) {
            changed.insert(path); // removed
        }
    }
    ContentChanges settled;
    for (const std::string& path : _settling) {
        if (changed.count(path)) {
            continue; // still being written
        }
        const fs::path relative(path);
        if (relative.extension() == ".json") {
            settled.resources.push_back(fs::path(relative).replace_extension().generic_string());
        } else {
            settled.shaders.push_back(relative.filename().string());
        }
    }
    // Replaced after the loop above has used up the previous look's set; what changed just now is
    // judged at the next call.
    _settling = std::move(changed);
    _seen = std::move(now);
    return settled;
}

} // namespace engine

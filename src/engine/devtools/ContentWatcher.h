// Watches the content folder for files that change: the JSON files of scenes, templates,
// materials, sprites and sounds (reported by resource path) and the shader files under
// shaders/ (reported by file name). It only looks when asked (Poll), so the host decides how
// often; a change is reported once it has held still for one look, because an editor may save
// a file in several writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

struct ContentChanges {
    std::vector<std::string> resources; ///< "levels/level-7" for content/levels/level-7.json
    std::vector<std::string> shaders;   ///< "lit.frag" for content/shaders/lit.frag
    bool empty() const { return resources.empty() && shaders.empty(); }
};

class ContentWatcher {
public:
    /// Takes the first look: what is there now counts as unchanged.
    explicit ContentWatcher(std::string contentDir);

    /// Looks again. Files written, added or removed since the look before last, and left alone
    /// since, come back (sorted).
    ContentChanges Poll();

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        uintmax_t size = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    std::map<std::string, Stamp> Look() const;

    std::string _contentDir;
    std::map<std::string, Stamp> _seen; // relative path (generic form) -> stamp at the last look
    std::set<std::string> _settling;    // changed at the last look
};

} // namespace engine

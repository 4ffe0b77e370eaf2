/*
 * Turns a path relative to the content folder into a full path, or an error if it would leave the
 * folder. The text of the path is checked first; then links are resolved and the result is
 * compared with the resolved root. ConfinedContentFile adds the test that a regular file is there.
 */
#include "engine/content/ContentFile.h"

#include <filesystem>

namespace engine {
namespace fs = std::filesystem;

namespace {
// Compares whole path parts, not characters, so "/data/content-old" is not inside "/data/content".
// The root itself counts as inside.
bool IsInside(const fs::path& candidate, const fs::path& root) {
    auto c = candidate.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++c) {
        // A trailing slash on the root yields an empty last part, which has nothing to match.
        if (r->empty()) {
            continue;
        }
        if (c == candidate.end() || *c != *r) {
            return false;
        }
    }
    return true;
}
} // namespace

Result<std::string> ConfinedContentPath(const std::string& contentDir,
                                        const std::string& relativePath, const char* what) {
    const std::string shown = std::string(what) + " path \"" + relativePath + "\"";
    if (relativePath.empty()) {
        return Error{std::string("empty ") + what + " path"};
    }
    // Refused on every platform, so drive letters and backslash separators are turned down even
    // where they would be legal file names.
    if (relativePath.front() == '/' || relativePath.find('\\') != std::string::npos ||
        relativePath.find(':') != std::string::npos) {
        return Error{shown + " must be relative to the content folder"};
    }
    for (const fs::path& part : fs::path(relativePath)) {
        if (part == ".." || part == ".") {
            return Error{shown + " may not contain \".\" or \"..\""};
        }
    }
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(contentDir), ec);
    // Resolving links too: a link inside the folder that points out of it is refused.
    const fs::path resolved = fs::weakly_canonical(root / relativePath, ec);
    // weakly_canonical accepts a path whose last parts do not exist, so a missing file still gets
    // a path here.
    if (ec || !IsInside(resolved, root)) {
        return Error{shown + " leads outside the content folder"};
    }
    return resolved.string();
}

Result<std::string> ConfinedContentFile(const std::string& contentDir,
                                        const std::string& relativePath, const char* what) {
    Result<std::string> path = ConfinedContentPath(contentDir, relativePath, what);
    std::error_code ec;
    if (path && !fs::is_regular_file(*path, ec)) {
        return Error{std::string(what) + " path \"" + relativePath +
                     "\": no such file under the content folder"};
    }
    return path;
}

} // namespace engine

// Files under the content folder that are not JSON (images, fonts), named by a path relative to
// the folder. Anything that would lead outside it is refused: an absolute path, a "." or ".."
// step, or a link that resolves elsewhere.
#pragma once

#include <string>

#include "engine/core/Result.h"

namespace engine {

/// The full path of `relativePath` under the content folder, whether or not the file exists, or
/// an error naming `what` ("resource", "image", "font") and the path.
Result<std::string> ConfinedContentPath(const std::string& contentDir,
                                        const std::string& relativePath, const char* what);
/// As above, for a file that must exist.
Result<std::string> ConfinedContentFile(const std::string& contentDir,
                                        const std::string& relativePath, const char* what);

} // namespace engine

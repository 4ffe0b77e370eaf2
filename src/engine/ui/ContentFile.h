// Files under the content folder that are not JSON (images, fonts), named by a path relative to
// the folder. Anything that would lead outside it is refused: an absolute path, a "." or ".."
// step, or a link that resolves elsewhere.
#pragma once

#include <string>

#include "engine/core/Result.h"

namespace engine {

/// The file's full path, or an error naming `what` ("image", "font") and the path.
Result<std::string> ConfinedContentFile(const std::string& contentDir,
                                        const std::string& relativePath, const char* what);

} // namespace engine

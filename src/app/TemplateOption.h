// `--template levels/level-7`: a level template played outside the level loop, for trying one
// that no level number reaches yet. A template with a level controller (PlayerManager) is a
// sand-art level and plays in scene 0; one with a runner (PlayerControl) is a course and plays
// in scene 2. Whenever that scene builds its level, it builds this template instead of the
// loop's; the other scenes of the cycle go on as usual.
#pragma once

#include <string>

#include "engine/content/Assets.h"
#include "engine/core/Result.h"

namespace app {

/// Points the level manager at `path` ("" clears it) and returns the scene that plays it; an
/// error names the path and what is wrong with it.
engine::Result<int> UseTemplate(engine::AssetLibrary& library, const std::string& path);

} // namespace app

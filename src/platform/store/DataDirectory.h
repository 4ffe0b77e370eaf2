// Where the game keeps its saves when the command line does not say: the XDG data directory,
// `$XDG_DATA_HOME/sandart`, or `~/.local/share/sandart` when that is not set.
#pragma once

#include <filesystem>

#include "engine/core/Result.h"

namespace platform {

/// From the process environment.
engine::Result<std::filesystem::path> DefaultDataDirectory();
/// From given values of XDG_DATA_HOME and HOME (null when unset). A relative XDG_DATA_HOME is
/// ignored, as the XDG base directory rules ask.
engine::Result<std::filesystem::path> DefaultDataDirectory(const char* xdgDataHome,
                                                           const char* home);

} // namespace platform

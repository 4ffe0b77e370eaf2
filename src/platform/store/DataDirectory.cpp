/*
 * Works out the save directory from two environment values, as a path only: nothing is created or
 * checked on disk.
 */
#include "platform/store/DataDirectory.h"

#include <cstdlib>

namespace platform {
namespace {
constexpr const char* kGameFolder = "sandart";

// A variable set to an empty string counts as unset.
bool IsSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}
} // namespace

engine::Result<std::filesystem::path> DefaultDataDirectory() {
    return DefaultDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

engine::Result<std::filesystem::path> DefaultDataDirectory(const char* xdgDataHome,
                                                           const char* home) {
    // With XDG_DATA_HOME "data" and HOME "/home/u", the relative first value is passed over and
    // the result is "/home/u/.local/share/sandart".
    if (IsSet(xdgDataHome) && std::filesystem::path(xdgDataHome).is_absolute()) {
        return std::filesystem::path(xdgDataHome) / kGameFolder;
    }
    if (IsSet(home) && std::filesystem::path(home).is_absolute()) {
        return std::filesystem::path(home) / ".local" / "share" / kGameFolder;
    }
    return engine::Error{"no data directory: neither XDG_DATA_HOME nor HOME is an absolute "
                         "path; give one with --data-dir"};
}

} // namespace platform

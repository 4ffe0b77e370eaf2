// The browser game's options come from the page's address, `index.html?autoplay&level=3`: each
// query parameter is one command-line option of the desktop game, a flag by its name alone (or
// =1, =true; =0 and =false leave it off) and an option with its value after `=`.
//
// The address is outside input: only options that change how the game plays are taken. Those
// that name files or folders, or the host itself (--content-dir, --data-dir, --script, --trace,
// --screenshot, --headless, --validate), are refused with a message naming the parameter, as is
// any name that is not an option.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace platform {

/// The command-line arguments (without the program name) that `query` asks for, in its order,
/// each value joined to its option (`--level=3`); `query` is `location.search`, with or without
/// its leading '?'.
engine::Result<std::vector<std::string>> PageArguments(std::string_view query);

/// One query component decoded as a browser does: '+' is a space, %XX a byte.
std::string DecodeQueryComponent(std::string_view text);

} // namespace platform

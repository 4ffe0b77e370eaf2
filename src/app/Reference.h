// `sandart --describe-components`: the components reference of every type the game registers.
#pragma once

#include <string>

namespace app {

/// The Markdown that content/COMPONENTS.md holds.
std::string ComponentReference();

} // namespace app

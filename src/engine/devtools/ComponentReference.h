// The components reference: every component type that content can name, with its designer
// fields (type, default, range, what it does), the records those fields hold and the
// operations an event binding may call, as Markdown. It is printed from the same field
// descriptions (each type's Describe) that the content loader reads and `--validate` checks,
// so it cannot drift from them: `sandart --describe-components` writes it, and
// content/COMPONENTS.md is its committed output.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/ComponentType.h"

namespace engine {

/// The reference for `types` (listed by name). Defaults are read from a freshly made instance.
std::string DescribeComponents(std::span<const ComponentType* const> types);

/// "Type.field" for each field of `types` (and of their records) that has no `Doc` text.
std::vector<std::string> UndocumentedFields(std::span<const ComponentType* const> types);

} // namespace engine

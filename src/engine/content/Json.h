// JSON text to a content Value; the only place that sees the JSON parser.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/core/Value.h"

namespace engine {

/// Parses JSON text; the error names `fileName` and the line and column.
Result<Value> ParseJson(std::string_view text, std::string_view fileName);
/// Reads and parses a file.
Result<Value> ParseJsonFile(const std::string& filePath, std::string_view displayName);

} // namespace engine

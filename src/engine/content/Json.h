// JSON text to a content Value; the only place that sees the JSON parser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/core/Value.h"

namespace engine {

/// How deeply lists and objects may nest in a content file.
inline constexpr size_t kMaxJsonDepth = 64;
/// The largest content file (the shipped ones are a few hundred kilobytes at most).
inline constexpr size_t kMaxJsonFileBytes = size_t{32} << 20;

/// Parses JSON text; the error names `fileName` and the line and column. Text nested deeper
/// than kMaxJsonDepth is refused before parsing.
Result<Value> ParseJson(std::string_view text, std::string_view fileName);
/// Reads and parses a file; only a regular file of at most kMaxJsonFileBytes.
Result<Value> ParseJsonFile(const std::string& filePath, std::string_view displayName);

} // namespace engine

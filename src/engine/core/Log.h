// What the program says. Diagnostics are the engine's own messages (content errors, recoveries,
// fallbacks): one line each on stderr and in the trace, never shown to the player. The game's
// debug log is a separate, quieter channel.
#pragma once

#include <string_view>

namespace engine {

/// One engine message: stderr and the trace.
void LogDiagnostic(std::string_view message);
/// The game's own debug log line: the trace, and stderr when verbose.
void LogDebug(std::string_view message);
/// Whether debug lines also go to stderr (off by default).
void SetVerboseLog(bool verbose);
/// Silences stderr (tests that provoke diagnostics on purpose); the trace still records them.
void SetQuietLog(bool quiet);

} // namespace engine

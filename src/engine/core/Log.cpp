/*
 * Sends each message to stderr, subject to two process-wide switches, and to the trace regardless
 * of them.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <string>

#include "engine/core/Trace.h"

namespace engine {
namespace {
bool gVerbose = false;
bool gQuiet = false;
} // namespace

void LogDiagnostic(std::string_view message) {
    if (!gQuiet) {
        // A string_view need not end in a null, so the precision bounds what is printed.
        std::fprintf(stderr, "sandart: %.*s\n", static_cast<int>(message.size()), message.data());
    }
    trace::Record("log", {{"level", "diagnostic"}, {"message", message}});
}

void LogDebug(std::string_view message) {
    // Quiet wins over verbose when both are set.
    if (gVerbose && !gQuiet) {
        std::fprintf(stderr, "debug: %.*s\n", static_cast<int>(message.size()), message.data());
    }
    trace::Record("log", {{"level", "debug"}, {"message", message}});
}

void SetVerboseLog(bool verbose) {
    gVerbose = verbose;
}
void SetQuietLog(bool quiet) {
    gQuiet = quiet;
}

} // namespace engine

// ENGINE_ASSERT(condition, "why"): a programmer error stops the program at once, naming the
// file and line, the condition and the reason, instead of being skipped in silence.
//
// Use it for what only a mistake in code can break: a call in the wrong order, a service that
// must exist, a piece that content loading has already checked. Bad content or a bad save is
// not a programmer error: report it as a value that names the file and field, and go on.
//
// It stays on in every build, release too. The check is one compare the CPU predicts taken
// (the failure path is out of line and marked cold), which costs nothing measurable outside
// inner loops, and the release build is what plays the long autoplay runs: a mistake there
// then stops with its reason rather than going on with a null. Keep it out of per-vertex and
// per-texel loops; the condition is always evaluated, so it must have no side effects.
#pragma once

namespace engine::detail {

/// Prints "file:line: assertion failed: condition (why)" to stderr and aborts.
[[noreturn]] [[gnu::cold]] void AssertFailed(const char* file, int line, const char* condition,
                                             const char* why);

} // namespace engine::detail

#define ENGINE_ASSERT(condition, why)                                                              \
    do {                                                                                           \
        if (!(condition)) [[unlikely]] {                                                           \
            ::engine::detail::AssertFailed(__FILE__, __LINE__, #condition, why);                   \
        }                                                                                          \
    } while (false)

/*
 * Holds one process-wide platform value, which starts as the build target and can be replaced by
 * Set, and converts platforms to and from their option names.
 */
#include "platform/device/RunningPlatform.h"

#include "engine/core/Trace.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace platform {
namespace {

constexpr Platform BuiltFor() {
#if defined(__ANDROID__)
    return Platform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return Platform::IPhone;
#else
    return Platform::Other;
#endif
}

// BuiltFor is constexpr, so this value is ready before other static objects run their
// constructors.
Platform gCurrent = BuiltFor();

} // namespace

Platform RunningPlatform::Current() {
    return gCurrent;
}

void RunningPlatform::Set(Platform platform) {
    gCurrent = platform;
    engine::trace::Record("running_platform", {{"platform", Name(platform)}});
}

std::optional<Platform> RunningPlatform::Parse(std::string_view name) {
    // Compares with Name, so both directions share one spelling. The match is exact: "iPhone"
    // gives nullopt.
    for (const Platform platform : {Platform::Android, Platform::IPhone, Platform::Other}) {
        if (name == Name(platform)) {
            return platform;
        }
    }
    return std::nullopt;
}

const char* RunningPlatform::Name(Platform platform) {
    switch (platform) {
    case Platform::Android:
        return "android";
    case Platform::IPhone:
        return "iphone";
    case Platform::Other:
        break;
    }
    return "desktop";
}

} // namespace platform

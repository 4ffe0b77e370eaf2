// The platform the game believes it runs on. The game takes the saved level over the
// designer's on phones only, so a desktop run can pretend to be a phone with
// `--platform android|iphone|desktop`. By default it is the platform the program was built for.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class Platform { Android, IPhone, Other };

class RunningPlatform {
public:
    static Platform Current();
    /// Overrides the built-for platform for the rest of the run; traced as "running_platform".
    static void Set(Platform platform);

    /// The `--platform` values: "android", "iphone", "desktop" (= Other); empty otherwise.
    static std::optional<Platform> Parse(std::string_view name);
    /// The `--platform` value of a platform.
    static const char* Name(Platform platform);
};

} // namespace platform

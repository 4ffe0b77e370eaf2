#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <limits>

namespace app {
namespace {

// Bounds of the counting options: a billion frames is over half a year at 60 a second, so a
// larger number can only be a slip of the keyboard, and one that would silently run forever.
constexpr int64_t kMaxFrameOption = 1'000'000'000;
constexpr int kMaxCycles = 1'000'000;
constexpr int kMaxLevel = std::numeric_limits<int>::max();
constexpr uint64_t kMaxSeed = std::numeric_limits<uint64_t>::max();

/// The text as the message quotes it: short, whatever was typed.
std::string Quoted(const std::string& text) {
    constexpr size_t kShown = 40;
    return "\"" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "\"";
}

/// A whole number in decimal within [min, max], or a message saying why not. Hexadecimal,
/// exponents, spaces and signs other than one leading '-' are refused rather than guessed at.
template <class T> std::string ParseWhole(const std::string& text, T min, T max, T& out) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        return Quoted(text) + " is not a number";
    }
    const std::string range =
        " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
    // The magnitude, stopping as soon as it passes anything a T can hold.
    uint64_t magnitude = 0;
    for (const char c : digits) {
        const auto digit = static_cast<uint64_t>(c - '0');
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            return Quoted(text) + range;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative && magnitude != 0) {
        // Only signed targets reach here with a negative min; the magnitude of the most
        // negative value is one more than the largest positive one.
        if constexpr (std::numeric_limits<T>::is_signed) {
            const auto limit = static_cast<uint64_t>(-(min + 1)) + 1;
            if (min >= 0 || magnitude > limit) {
                return Quoted(text) + range;
            }
            out = static_cast<T>(-static_cast<int64_t>(magnitude - 1) - 1);
            return {};
        } else {
            return Quoted(text) + range;
        }
    }
    if (magnitude > static_cast<uint64_t>(max) ||
        (min > 0 && magnitude < static_cast<uint64_t>(min))) {
        return Quoted(text) + range;
    }
    out = static_cast<T>(magnitude);
    return {};
}

/// An option whose value is a whole number in [min, max], refused with a message otherwise.
/// `Target` is a T or a std::optional<T>.
template <class T, class Target>
CLI::Option* AddWhole(CLI::App& cli, const std::string& name, Target& target, T min, T max,
                      const std::string& help) {
    return cli.add_option_function<std::string>(
        name,
        [&target, name, min, max](const std::string& text) {
            T value{};
            if (std::string why = ParseWhole(text, min, max, value); !why.empty()) {
                throw CLI::ValidationError(name, why);
            }
            target = value;
        },
        help);
}

// An empty path would quietly mean "the default" or "here"; neither is what was asked.
const CLI::Validator kNonEmpty(
    [](const std::string& text) {
        return text.empty() ? std::string("an empty path") : std::string();
    },
    "PATH");

} // namespace

namespace {
// A window or screen outside these would have nothing the player could read or tap.
constexpr int kMinScreenSide = 64;
constexpr int kMaxScreenSide = 8192;

/// A whole number of pixels from `text`, or -1 when it is not one (or is far too large).
int Pixels(const std::string& text) {
    if (text.empty() || text.size() > 5) {
        return -1;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}
} // namespace

engine::Result<WindowSize> ParseWindowSize(const std::string& text) {
    const size_t x = text.find('x');
    const int width = x == std::string::npos ? -1 : Pixels(text.substr(0, x));
    const int height = x == std::string::npos ? -1 : Pixels(text.substr(x + 1));
    if (width < 0 || height < 0) {
        return engine::Error{"\"" + text +
                             "\" is not WIDTHxHEIGHT in pixels (for example 1080x2340)"};
    }
    if (width < kMinScreenSide || height < kMinScreenSide || width > kMaxScreenSide ||
        height > kMaxScreenSide) {
        return engine::Error{"\"" + text + "\": each side must be " +
                             std::to_string(kMinScreenSide) + " to " +
                             std::to_string(kMaxScreenSide) + " pixels"};
    }
    return WindowSize{width, height};
}

ParseOutcome ParseOptions(int argc, char** argv) {
    Options o;
    CLI::App cli{
        "sandart: a one-finger game about coloured sand.\n"
        "Without --headless it opens a window; with it, it runs at a fixed 1/60 s per frame "
        "with no display, no GL and no audio device.",
        "sandart"};
    cli.add_flag("--headless", o.headless, "Run without a window, at a fixed frame time");
    cli.add_flag(
        "--fixed-step", o.fixedStep,
        "Windowed: advance exactly 1/60 s of game time per frame, whatever the clock says");
    cli.add_flag("--gles", o.gles, "Windowed: draw through OpenGL ES 3.0, as phones do");
    cli.add_option("--content-dir", o.contentDir,
                   "Content folder (default: the project's content/)")
        ->check(kNonEmpty);
    cli.add_option("--data-dir", o.dataDir,
                   "Folder of the save file (default: the user's data folder)")
        ->check(kNonEmpty);
    cli.add_option("--platform", o.platform, "Running platform")
        ->check(CLI::IsMember({"android", "iphone", "desktop"}));
    AddWhole(cli, "--seed", o.seed, uint64_t{0}, kMaxSeed, "Seed of the run's random numbers");
    cli.add_option("--script", o.scriptFile,
                   "Input script: timed pointer presses, moves and releases")
        ->check(kNonEmpty)
        ->check(CLI::ExistingFile);
    cli.add_option("--trace", o.traceFile,
                   "Write a JSON-lines trace of what happened to FILE (- for standard output)")
        ->check(kNonEmpty);
    AddWhole(
        cli, "--max-frames", o.maxFrames, int64_t{1}, kMaxFrameOption,
        "Stop after N frames (headless default 3600; with --autoplay, when its cycles are played)");
    AddWhole(cli, "--level", o.level, 1, kMaxLevel, "Set the saved level before start");
    AddWhole(cli, "--scene", o.scene, 0, 2, "Start in scene N (after scene 0's managers are made)");
    cli.add_flag("--autoplay", o.autoplay, "Let the bot play through the player's own input");
    AddWhole(cli, "--cycles", o.cycles, 1, kMaxCycles, "Autoplay: play N whole cycles, then stop");
    std::string windowSize;
    cli.add_option("--window-size", windowSize,
                   "Screen size WxH in pixels (default 720x1280 windowed, 1080x1920 headless)")
        ->check(
            [](const std::string& text) {
                const engine::Result<WindowSize> size = ParseWindowSize(text);
                return size ? std::string() : size.error();
            },
            "WxH");
    cli.add_option("--screenshot", o.screenshotFile, "Write a PNG of one frame (windowed)")
        ->check(kNonEmpty);
    cli.add_option_function<std::vector<std::string>>(
           "--at-frame",
           [&o](const std::vector<std::string>& texts) {
               o.screenshotFrames.clear();
               for (const std::string& text : texts) {
                   int64_t frame = 0;
                   if (std::string why = ParseWhole(text, int64_t{1}, kMaxFrameOption, frame);
                       !why.empty()) {
                       throw CLI::ValidationError("--at-frame", why);
                   }
                   o.screenshotFrames.push_back(frame);
               }
           },
           "Frame of the screenshot; several, comma-separated, write one picture each")
        ->delimiter(',');
    cli.add_flag("--validate", o.validate,
                 "Check every content file, print the problems, and exit");
    cli.add_flag("--verbose", o.verbose,
                 "Also print the game's debug log to stderr, and each scene's frame times at exit");
    cli.add_flag("--describe-components", o.describeComponents,
                 "Print every component with its designer fields (Markdown), and exit");
    cli.add_flag("--watch", o.watch,
                 "Windowed: reload the running scene when a content file changes");
    cli.add_option("--template", o.templatePath,
                   "Start this level template (\"levels/level-7\") instead of the level loop's")
        ->excludes("--scene");

    ParseOutcome outcome;
    // One line, whatever went wrong: the option, what was wrong with it, and where to look.
    auto refuse = [&outcome](const std::string& why) {
        outcome.message = "sandart: " + why + "; see sandart --help";
        return outcome;
    };
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        outcome.message = cli.help();
        outcome.helpRequested = true;
        return outcome;
    } catch (const CLI::ParseError& e) {
        std::string why = e.what();
        for (char& c : why) {
            c = c == '\n' ? ' ' : c;
        }
        return refuse(why);
    }
    if (o.headless && !o.screenshotFile.empty()) {
        return refuse("--screenshot: a headless run draws no pictures; drop --headless");
    }
    if (o.watch && o.headless) {
        outcome.message = "sandart: --watch reloads a window's scene and needs a window; it "
                          "cannot be used with --headless";
        return outcome;
    }
    if (!windowSize.empty()) {
        o.windowSize = *ParseWindowSize(windowSize);
    }
    // The bot ends its own run when its cycles are played (or a stage never comes).
    if (o.maxFrames < 0 && o.headless && !o.autoplay) {
        o.maxFrames = 3600;
    }
    outcome.options = o;
    return outcome;
}

std::string ScreenshotPath(const Options& options, int64_t frame) {
    std::string path = options.screenshotFile;
    const std::string number = std::to_string(frame);
    if (const size_t at = path.find("{frame}"); at != std::string::npos) {
        return path.replace(at, 7, number);
    }
    if (options.screenshotFrames.size() < 2) {
        return path;
    }
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? path.insert(dot, "-" + number) : path + "-" + number;
}

} // namespace app

#include "app/Options.h"

#include <CLI/CLI.hpp>

namespace app {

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
    CLI::App cli{"sandart: a one-finger game about coloured sand.\n"
                 "Without --headless it opens a window; with it, it runs at a fixed 1/60 s per frame "
                 "with no display, no GL and no audio device.",
                 "sandart"};
    cli.add_flag("--headless", o.headless, "Run without a window, at a fixed frame time");
    cli.add_flag("--fixed-step", o.fixedStep,
                 "Windowed: advance exactly 1/60 s of game time per frame, whatever the clock says");
    cli.add_option("--content-dir", o.contentDir, "Content folder (default: the project's content/)");
    cli.add_option("--data-dir", o.dataDir, "Folder of the save file (default: the user's data folder)");
    cli.add_option("--platform", o.platform, "Running platform")
        ->check(CLI::IsMember({"android", "iphone", "desktop"}));
    cli.add_option("--seed", o.seed, "Seed of the run's random numbers");
    cli.add_option("--script", o.scriptFile, "Input script: timed pointer presses, moves and releases")
        ->check(CLI::ExistingFile);
    cli.add_option("--trace", o.traceFile, "Write a JSON-lines trace of what happened to FILE");
    cli.add_option("--max-frames", o.maxFrames,
                   "Stop after N frames (headless default 3600; with --autoplay, when its cycles are played)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--level", o.level, "Set the saved level before start")->check(CLI::PositiveNumber);
    cli.add_option("--scene", o.scene, "Start in scene N (after scene 0's managers are made)")
        ->check(CLI::Range(0, 2));
    cli.add_flag("--autoplay", o.autoplay, "Let the bot play through the player's own input");
    cli.add_option("--cycles", o.cycles, "Autoplay: play N whole cycles, then stop")
        ->check(CLI::PositiveNumber);
    std::string windowSize;
    cli.add_option("--window-size", windowSize,
                   "Screen size WxH in pixels (default 720x1280 windowed, 1080x1920 headless)")
        ->check(
            [](const std::string& text) {
                const engine::Result<WindowSize> size = ParseWindowSize(text);
                return size ? std::string() : size.error();
            },
            "WxH");
    cli.add_option("--screenshot", o.screenshotFile, "Write a PNG of one frame (windowed)");
    cli.add_option("--at-frame", o.screenshotFrame, "Frame of the screenshot")->check(CLI::PositiveNumber);
    cli.add_flag("--validate", o.validate, "Check every content file, print the problems, and exit");
    cli.add_flag("--verbose", o.verbose, "Also print the game's debug log to stderr");

    ParseOutcome outcome;
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        outcome.message = cli.help();
        outcome.helpRequested = true;
        return outcome;
    } catch (const CLI::ParseError& e) {
        outcome.message = std::string("sandart: ") + e.what() + "\nRun sandart --help for the options.";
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

} // namespace app

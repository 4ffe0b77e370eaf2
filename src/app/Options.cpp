#include "app/Options.h"

#include <CLI/CLI.hpp>

namespace app {

ParseOutcome ParseOptions(int argc, char** argv) {
    Options o;
    CLI::App cli{"sandart: a one-finger game about coloured sand.\n"
                 "Without --headless it opens a window; with it, it runs at a fixed 1/60 s per frame "
                 "with no display, no GL and no audio device.",
                 "sandart"};
    cli.add_flag("--headless", o.headless, "Run without a window, at a fixed frame time");
    cli.add_flag("--fixed-step", o.fixedStep,
                 "Windowed: advance exactly 1/60 s of game time per frame, whatever the clock says");
    cli.add_flag("--gles", o.gles, "Windowed: draw through OpenGL ES 3.0, as phones do");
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
    cli.add_option("--screenshot", o.screenshotFile, "Write a PNG of one frame (windowed)");
    cli.add_option("--at-frame", o.screenshotFrames,
                   "Frame of the screenshot; several, comma-separated, write one picture each")
        ->delimiter(',')
        ->check(CLI::PositiveNumber);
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

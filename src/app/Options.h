// The command line of `sandart`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace app {

/// A screen size in pixels, portrait or not.
struct WindowSize {
    int width = 0;
    int height = 0;
};

struct Options {
    bool headless = false;
    bool fixedStep = false; ///< windowed: every frame advances exactly 1/60 s of game time
    bool gles = false;      ///< windowed: an OpenGL ES 3.0 context, the phones' renderer path
    std::string contentDir; ///< empty: the project's content/, found from the executable
    std::string dataDir;    ///< empty: the user's data directory
    std::string platform = "desktop"; ///< android, iphone or desktop
    uint64_t seed = 1;
    std::string scriptFile;
    std::string traceFile;
    int64_t maxFrames = -1; ///< -1: unlimited windowed, 3600 (a minute) headless
    std::optional<int> level;
    int scene = 0;
    bool autoplay = false;
    int cycles = 1;
    /// Empty: 720x1280 windowed, the reference 1080x1920 headless.
    std::optional<WindowSize> windowSize;
    /// With several frames, "{frame}" in the name is replaced by the frame number (or, without
    /// it, "-N" goes before the extension), so that one run writes a picture of each.
    std::string screenshotFile;
    std::vector<int64_t> screenshotFrames{1};
    bool validate = false;
    bool verbose = false;
    bool describeComponents = false; ///< print the components reference and exit
    bool watch = false;              ///< windowed: reload the scene when content files change
    std::string templatePath;        ///< a level template to start outside the level loop
};

/// Parses argv; an error value carries the message to print (exit code 2). `--help` comes back
/// as an error whose message is the help text and whose `helpRequested` is set.
struct ParseOutcome {
    std::optional<Options> options;
    std::string message;
    bool helpRequested = false;
};
ParseOutcome ParseOptions(int argc, char** argv);

/// "WxH" (each 64 to 8192 pixels) as a size; an error says what is wrong with the text.
engine::Result<WindowSize> ParseWindowSize(const std::string& text);

/// The file of the screenshot of `frame` (see `screenshotFile`).
std::string ScreenshotPath(const Options& options, int64_t frame);

} // namespace app

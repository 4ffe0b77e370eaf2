// sandart: the game's executable. Windowed where a display exists, or --headless at a fixed
// frame time (tests, CI, the autoplay bot). `sandart --help` lists the options.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/FrameStats.h"
#include "app/Game.h"
#include "app/Options.h"
#include "app/Reference.h"
#include "app/Validate.h"
#include "app/Windowed.h"

namespace {

// Prints scenes and outcomes in the order the summary holds them. An empty outcome list prints
// "none", so that the line is never left blank.
void PrintSummary(const app::RunSummary& s) {
    std::printf("sandart: %lld frames, %.2f s of game time\n", static_cast<long long>(s.frames),
                s.gameSeconds);
    std::printf("  scenes loaded:");
    for (const std::string& scene : s.scenes) {
        std::printf(" %s", scene.c_str());
    }
    std::printf("\n  levels ended:");
    if (s.outcomes.empty()) {
        std::printf(" none");
    }
    for (const std::string& outcome : s.outcomes) {
        std::printf(" %s", outcome.c_str());
    }
    std::printf("\n  diagnostics: %d, trace lines: %d\n", s.diagnostics, s.traceLines);
}

// Steps the game without waiting between frames, each one advancing it by the same fixed time,
// until it asks to quit or the frame limit is reached. A negative maxFrames means no limit, and 0
// runs no frame at all but still prints the summary.
int RunHeadless(app::Game& game) {
    const int64_t maxFrames = game.options().maxFrames;
    const bool timed = game.options().verbose;
    app::FrameStats stats;
    while (!game.quitRequested() &&
           (maxFrames < 0 || static_cast<int64_t>(game.world().time.frameCount()) < maxFrames)) {
        const auto start = std::chrono::steady_clock::now();
        game.Frame(app::Game::kHeadlessFrameSeconds);
        if (timed) {
            stats.Add(
                game.world().activeSceneName(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    PrintSummary(game.summary());
    if (timed) {
        stats.Print(stdout);
    }
    return game.exitCode();
}

} // namespace

int main(int argc, char** argv) {
    app::ParseOutcome parsed = app::ParseOptions(argc, argv);
    // Asked-for help is normal output with exit code 0; a bad command line goes to stderr with
    // code 2.
    if (!parsed.options) {
        std::fprintf(parsed.helpRequested ? stdout : stderr, "%s\n", parsed.message.c_str());
        return parsed.helpRequested ? 0 : 2;
    }
    app::Options options = *parsed.options;
    // Settled before the modes below branch off, since validation and both kinds of run read this
    // directory.
    if (options.contentDir.empty()) {
        options.contentDir = app::FindContentDir(argv[0]);
    }
    // The reference wins over validation, and both return before any game or window is made.
    if (options.describeComponents) {
        std::fputs(app::ComponentReference().c_str(), stdout);
        return 0;
    }
    if (options.validate) {
        return app::ValidateContent(options.contentDir) ? 0 : 1;
    }
    if (!options.headless) {
        return app::RunWindowed(options);
    }
    app::Game game(options);
    if (const int failed = game.Start()) {
        return failed;
    }
    return RunHeadless(game);
}

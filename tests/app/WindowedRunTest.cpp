// The windowed run as its hosts drive it, one Step per frame: the desktop's loop and the
// browser's main loop both rely on Step saying when the run is over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Windowed.h"
#include "support/UniqueDir.h"

namespace app {
namespace {

namespace fs = std::filesystem;

TEST(WindowedRunTest, StepsUntilMaxFramesAndTakesTheScreenshotOfItsFrame) {
    const fs::path dir = testing_support::UniqueDir("sandart-windowed");
    Options options;
    options.contentDir = std::string(SANDART_SOURCE_DIR) + "/content";
    options.dataDir = dir.string();
    options.fixedStep = true;
    options.maxFrames = 3;
    options.screenshotFile = (dir / "frame-2.png").string();
    options.screenshotFrames = {2};
    WindowedSetup setup;
    setup.window.hidden = true;
    setup.paceFrames = false;

    int exitCode = -1;
    std::unique_ptr<WindowedRun> run = WindowedRun::Open(options, setup, exitCode);
    if (!run) {
        GTEST_SKIP() << "no window here (exit code " << exitCode << ")";
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(run->Step());
    EXPECT_FALSE(fs::exists(options.screenshotFile));
    EXPECT_TRUE(run->Step());
    EXPECT_TRUE(fs::exists(options.screenshotFile));
    EXPECT_FALSE(run->Step()) << "the third frame is the last";
    EXPECT_EQ(run->game().world().time.frameCount(), 3u);
    EXPECT_NEAR(run->game().world().time.unscaledTime(), 3 * Game::kHeadlessFrameSeconds, 1e-6)
        << "a fixed step advances 1/60 s per frame";
}

} // namespace
} // namespace app

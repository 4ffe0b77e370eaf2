// What a host hears from a run: each store flush that reached storage (the browser writes its
// save files to IndexedDB then), and the trace on standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Game.h"
#include "engine/store/Store.h"
#include "support/UniqueDir.h"

namespace app {
namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
    return testing_support::UniqueDir("sandart-hooks-" + name);
}

Options Headless(const fs::path& dataDir) {
    Options o;
    o.headless = true;
    o.contentDir = std::string(SANDART_SOURCE_DIR) + "/content";
    o.dataDir = dataDir.string();
    o.maxFrames = 3;
    return o;
}

TEST(GameHostHooksTest, EveryFlushThatReachesTheFileIsReportedOnce) {
    const fs::path dir = Scratch("flush");
    Options options = Headless(dir);
    options.level = 3; // saved at start: the first flush
    int flushes = 0;
    Game game(options);
    game.SetAfterStoreFlush([&] { ++flushes; });
    ASSERT_EQ(game.Start(), 0);
    EXPECT_EQ(flushes, 1);

    engine::Store& store = engine::Store::Current();
    store.SetInt("money", 7);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(flushes, 2);
    ASSERT_TRUE(store.Save()); // nothing pending: nothing written, nothing to copy
    EXPECT_EQ(flushes, 2);
}

TEST(GameHostHooksTest, AStoreKeptInMemoryReportsNoFlush) {
    // A data folder that is a file: the run keeps its values in memory, and a host must not
    // believe that anything reached storage.
    const fs::path dir = Scratch("memory");
    std::ofstream(dir / "not-a-folder") << "x";
    Options options = Headless(dir / "not-a-folder");
    options.level = 2;
    int flushes = 0;
    Game game(options);
    game.SetAfterStoreFlush([&] { ++flushes; });
    ASSERT_EQ(game.Start(), 0);
    EXPECT_EQ(engine::Store::Current().GetInt("level"), 2);
    EXPECT_EQ(flushes, 0);
}

TEST(GameHostHooksTest, TraceDashGoesToStandardOutputLineByLine) {
    const fs::path dir = Scratch("stdout");
    const fs::path captured = dir / "stdout.txt";
    Options options = Headless(dir);
    options.traceFile = "-";

    // Standard output goes to a file for the length of one run.
    std::fflush(stdout);
    const int saved = ::dup(::fileno(stdout));
    ASSERT_NE(std::freopen(captured.c_str(), "w", stdout), nullptr);
    int traceLines = 0;
    {
        Game game(options);
        const int started = game.Start();
        for (int i = 0; started == 0 && i < 3; ++i) {
            game.Frame(Game::kHeadlessFrameSeconds);
        }
        traceLines = game.summary().traceLines;
    }
    std::fflush(stdout);
    ::dup2(saved, ::fileno(stdout));
    ::close(saved);

    std::ifstream in(captured);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_GT(traceLines, 0);
    ASSERT_EQ(static_cast<int>(lines.size()), traceLines) << "one line per trace message";
    EXPECT_EQ(lines.front(),
              R"({"frame":0,"time":0,"event":"running_platform","platform":"desktop"})");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind(R"({"frame":)", 0), 0u) << line;
    }
}

} // namespace
} // namespace app

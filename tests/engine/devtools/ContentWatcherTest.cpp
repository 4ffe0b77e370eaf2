/*
 * Polls a watcher over a temporary content folder and checks which edits it reports, and when. The
 * fixture writes its files before a test creates the watcher, so they form the starting state. A
 * change is held back until a later poll finds the file unchanged since the one before, so the
 * tests call Poll at least twice after an edit.
 */
#include "engine/devtools/ContentWatcher.h"

#include <gtest/gtest.h>

#include "support/TempContent.h"

namespace {
namespace fs = std::filesystem;

class ContentWatcherTest : public ::testing::Test {
protected:
    ContentWatcherTest() {
        _content.Write("levels/level-1", "{}");
        Put("shaders/lit.frag", "void main() {}");
        Put("fonts/a.ttf", "font");
    }
    // Writes a file under exactly the name given. The stream is a temporary, so the file is closed
    // by the end of the statement.
    void Put(const std::string& relative, const std::string& text) {
        fs::create_directories((_content.root() / relative).parent_path());
        std::ofstream(_content.root() / relative) << text;
    }
    /// A write the watcher must see even where file times are coarse: the time moves on.
    void Touch(const std::string& relative) {
        const fs::path file = _content.root() / relative;
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(++_ticks));
    }
    testing_support::TempContent _content;
    int _ticks = 0;
};

TEST_F(ContentWatcherTest, ChangeIsReportedOnceItHasHeldStill) {
    engine::ContentWatcher watcher(_content.root().string());
    EXPECT_TRUE(watcher.Poll().empty()) << "what was there at the start is not a change";

    Touch("levels/level-1.json");
    EXPECT_TRUE(watcher.Poll().empty()) << "just written: it may still be being written";
    Touch("levels/level-1.json");
    EXPECT_TRUE(watcher.Poll().empty()) << "written again";
    // Nothing was touched since the last poll, so the change now counts as settled.
    const engine::ContentChanges changes = watcher.Poll();
    EXPECT_EQ(changes.resources, std::vector<std::string>{"levels/level-1"});
    EXPECT_TRUE(changes.shaders.empty());
    EXPECT_TRUE(watcher.Poll().empty()) << "reported once";
}

TEST_F(ContentWatcherTest, ShadersAddedAndRemovedFilesAreChangesOtherFilesAreNot) {
    engine::ContentWatcher watcher(_content.root().string());
    Touch("shaders/lit.frag");
    Touch("fonts/a.ttf");
    _content.Write("prefabs/new", "{}");
    fs::remove(_content.root() / "levels/level-1.json");
    // This poll notices the edits, and the next one finds them settled and reports them.
    watcher.Poll();
    const engine::ContentChanges changes = watcher.Poll();
    EXPECT_EQ(changes.resources, (std::vector<std::string>{"levels/level-1", "prefabs/new"}));
    EXPECT_EQ(changes.shaders, std::vector<std::string>{"lit.frag"});
}

} // namespace

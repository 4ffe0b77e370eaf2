// Live reload against the shipped game, in a throw-away copy of the content folder: a changed
// level template is seen in the running scene, a broken one leaves the scene running and is
// reported, and files the running game does not use reload nothing.
#include "engine/devtools/LiveReload.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/shell/GameManager.h"
#include "support/TempContent.h"

namespace {
namespace fs = std::filesystem;

// Matched character for character, line break and indentation included, so reformatting
// level-1.json makes Edit fail in the tests that use this.
constexpr const char* kPivot =
    "\"name\": \"PresserPivot\",\n      \"transform\": {\"position\": [0, 5.8, 0]}";

// Gives each test its own content copy, a headless game started on level 1 and a reloader on that
// game's world. Tests change files with Edit or _content.Write, then name them to Apply, which is
// called directly and so needs no file watching.
class LiveReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(SANDART_SOURCE_DIR) / "content", _content.root(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Saves go inside the temporary copy, so a run does not write them into the source tree.
        fs::create_directories(_content.root() / "save");
        app::Options options;
        options.headless = true;
        options.contentDir = _content.root().string();
        options.dataDir = (_content.root() / "save").string();
        options.level = 1;
        _game = std::make_unique<app::Game>(options);
        ASSERT_EQ(_game->Start(), 0);
        Frames(5);
        _reload =
            std::make_unique<engine::LiveReload>(_game->world(), engine::AssetLibrary::Current());
    }
    void TearDown() override {
        // Tests that expect errors silence the log. Restoring it here works even when an ASSERT
        // ends the test early.
        engine::SetQuietLog(false);
        // The reloader was built on the game's world, so it is destroyed before the game.
        _reload.reset();
        _game.reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            _game->Frame(app::Game::kHeadlessFrameSeconds);
        }
    }
    // Looks the object up afresh on each call, because a reload replaces the scene's objects and a
    // kept pointer would dangle.
    engine::SceneObject* Pivot() { return _game->world().FindObject("PresserPivot"); }

    std::string Text(const std::string& path) {
        std::ifstream in(_content.root() / (path + ".json"));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// Rewrites content/<path>.json with `from` replaced by `to`.
    void Edit(const std::string& path, const std::string& from, const std::string& to) {
        std::string text = Text(path);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        _content.Write(path, text);
    }
    // Paths are relative to the content folder and have no extension, as in "levels/level-1".
    engine::LiveReload::Outcome Apply(std::vector<std::string> paths) {
        return _reload->Apply(paths);
    }

    testing_support::TempContent _content;
    std::unique_ptr<app::Game> _game;
    std::unique_ptr<engine::LiveReload> _reload;
};

TEST_F(LiveReloadTest, ChangedTemplateIsSeenInTheRunningSceneWithTheLevelKept) {
    ASSERT_NE(Pivot(), nullptr);
    EXPECT_FLOAT_EQ(Pivot()->transform().localPosition().y, 5.8f);
    BriskTemplate::GameManager* manager = BriskTemplate::GameManager::instance.GetLive();
    ASSERT_NE(manager, nullptr);
    manager->level = 1; // the level in memory, which a reload must not touch either
    // A Ref can be asked whether its object still lives, which a raw pointer cannot tell once the
    // scene is replaced.
    engine::Ref<engine::SceneObject> before = Pivot();

    Edit("levels/level-1", kPivot,
         "\"name\": \"PresserPivot\", \"transform\": {\"position\": [0, 8.5, 0]}");
    const engine::LiveReload::Outcome outcome = Apply({"levels/level-1"});
    // The streamed message is evaluated only on failure, when there is a problem to show, so
    // front() is not called on an empty list.
    EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
    EXPECT_TRUE(outcome.sceneReloaded);
    Frames(3);

    EXPECT_FALSE(before.IsLive()) << "the old scene is gone";
    ASSERT_NE(Pivot(), nullptr);
    EXPECT_FLOAT_EQ(Pivot()->transform().localPosition().y, 8.5f);
    EXPECT_EQ(BriskTemplate::GameManager::instance.GetLive(), manager) << "managers survive";
    EXPECT_EQ(manager->level, 1);
    // The default of 0 differs from the expected 1, so a lost key would fail here too.
    EXPECT_EQ(engine::Store::Current().GetInt("level", 0), 1);
    EXPECT_EQ(_game->world().activeSceneIndex(), 0);
}

TEST_F(LiveReloadTest, BrokenTemplateLeavesTheSceneRunningAndIsReported) {
    engine::SetQuietLog(true);
    engine::Ref<engine::SceneObject> before = Pivot();
    ASSERT_TRUE(before.IsLive());

    // The JSON stays well formed; only the y value has the wrong type. The problem therefore has
    // to name the object as well as the file.
    Edit("levels/level-1", kPivot,
         "\"name\": \"PresserPivot\", \"transform\": {\"position\": [0, \"high\", 0]}");
    engine::LiveReload::Outcome outcome = Apply({"levels/level-1"});
    EXPECT_FALSE(outcome.sceneReloaded);
    ASSERT_FALSE(outcome.problems.empty());
    EXPECT_NE(outcome.problems.front().find("content/levels/level-1.json"), std::string::npos)
        << outcome.problems.front();
    EXPECT_NE(outcome.problems.front().find("PresserPivot"), std::string::npos)
        << outcome.problems.front();
    // The reloader keeps the problems of the failed attempt; the successful Apply further down
    // empties them.
    EXPECT_EQ(_reload->problems(), outcome.problems);
    Frames(3);
    EXPECT_TRUE(before.IsLive()) << "the last good scene keeps running";

    // A restart of the scene (the player's restart button) still builds the last good level.
    _game->world().LoadScene(0);
    Frames(3);
    EXPECT_FALSE(before.IsLive());
    ASSERT_NE(Pivot(), nullptr);
    EXPECT_FLOAT_EQ(Pivot()->transform().localPosition().y, 5.8f);

    // Mended, the file reloads and the message goes.
    Edit("levels/level-1", "[0, \"high\", 0]", "[0, 7, 0]");
    outcome = Apply({"levels/level-1"});
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_TRUE(outcome.sceneReloaded);
    EXPECT_TRUE(_reload->problems().empty());
    Frames(3);
    EXPECT_FLOAT_EQ(Pivot()->transform().localPosition().y, 7.0f);
}

TEST_F(LiveReloadTest, PrefabChangeThatBreaksALevelUsingItIsReportedAgainstTheLevel) {
    engine::SetQuietLog(true);
    engine::Ref<engine::SceneObject> before = Pivot();
    // level-1 overrides Katana.downPos on its knife: a knife without a Katana breaks the level.
    _content.Write("prefabs/knife", "{ \"name\": \"Knife\" }");
    // Only the prefab is named as changed, and its own JSON is well formed; the fault shows up in
    // a level that uses it.
    const engine::LiveReload::Outcome outcome = Apply({"prefabs/knife"});
    EXPECT_FALSE(outcome.sceneReloaded);
    bool namesLevel = false;
    // The level may be named in any of the problems, so the whole list is searched, not just the
    // first entry.
    for (const std::string& p : outcome.problems) {
        namesLevel = namesLevel || p.find("content/levels/level-1.json") != std::string::npos;
    }
    EXPECT_TRUE(namesLevel);
    Frames(2);
    EXPECT_TRUE(before.IsLive());
}

TEST_F(LiveReloadTest, FilesTheGameDoesNotUseAreCheckedButReloadNothing) {
    engine::SetQuietLog(true);
    engine::Ref<engine::SceneObject> before = Pivot();
    // A valid change to a level that is not running: no problems, and no reload either.
    Edit("levels/level-9", "\"name\": \"Level\"", "\"name\": \"Level\", \"active\": true");
    engine::LiveReload::Outcome outcome = Apply({"levels/level-9"});
    EXPECT_TRUE(outcome.problems.empty());
    EXPECT_FALSE(outcome.sceneReloaded);

    // Cut off in the middle of an object, so it cannot be parsed. One problem is expected even
    // though the running game is on level 1.
    _content.Write("levels/level-9", "{ \"name\": ");
    outcome = Apply({"levels/level-9"});
    EXPECT_FALSE(outcome.sceneReloaded);
    ASSERT_EQ(outcome.problems.size(), 1u);
    EXPECT_NE(outcome.problems[0].find("content/levels/level-9.json"), std::string::npos);
    Frames(2);
    EXPECT_TRUE(before.IsLive());
}

} // namespace

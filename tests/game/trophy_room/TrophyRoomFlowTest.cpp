// A visit to the shipped trophy room, played through pointer input: the trophy of the saved
// level, the mirrored side, the tutorial, the level saved at the placement, the collection's
// progress and the end of the room.
#include "game/trophy_room/TrophyRoomFixture.h"

#include "engine/store/Store.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/LevelReward.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace {

using namespace DragAndDrop;
using trophy_testing::TrophyRoomFixture;

class TrophyRoomFlowTest : public TrophyRoomFixture {
protected:
    engine::SceneObject& Hand() const { return *room().tutorialHand; }
    engine::Text& Instruction() const { return *room().instruction; }
    engine::SceneObject& ProgressPanel() const { return room().progressPanel->object(); }
    engine::Image& Fill() const { return *room().inProgressImage; }
    // The fill image sits on a child of the picture, so the picture is reached through the fill's
    // parent.
    engine::Image& Picture() const { return *Fill().object().parent()->Get<engine::Image>(); }
    std::string ProgressText() const { return room().progressText->text(); }
    float CameraX() const { return CameraManager::instance->transform().position().x; }
    // Reads the trace, which keeps past events: once the level has ended this stays true.
    bool Ended() const { return Traced("\"event\":\"level_end\",\"success\":true,\"scene\":1"); }
    // The closing brace after the number makes the match exact; without it, a search for 4 would
    // also count 40.
    int LevelWrites(int value) const {
        return CountTraced(
            "\"event\":\"store_write\",\"key\":\"level\",\"value\":" + std::to_string(value) + "}");
    }
};

struct VisitCase {
    const char* name;
    int level;
    int trophy;
    bool mirrored;
    bool tutorial;
    // Index into progressSprites. Five levels share a picture up to level 15, so it is (level - 1)
    // / 5 in whole numbers: level 13 gives 12 / 5 = 2.
    int collection;   // -1: no progress display
    // Each level adds a fifth of its picture. Level 13 is the third of its five, so the text
    // starts at 40% and counts up to 60%.
    const char* from; // the text shown first, then the one it counts up to
    const char* to;
    // Set when this visit brings the picture to 100%, which happens at levels 5 and 15 in the
    // table.
    bool pops;
};

class TrophyRoomVisitTest : public TrophyRoomFlowTest,
                            public ::testing::WithParamInterface<VisitCase> {};

// Follows one visit along its timeline: the state on entry, the moment of placement, one second
// later when the display opens or the level ends, and the end of the count. The checks between the
// waits depend on this order, since things that must not have happened yet are checked before time
// moves on.
TEST_P(TrophyRoomVisitTest, PlacesTheTrophySavesTheLevelAndShowsTheCollection) {
    const VisitCase& c = GetParam();
    StartRoom(c.level);

    ASSERT_NE(trophy().place(), nullptr);
    EXPECT_EQ(trophy().place()->Get<PlacePoint>()->level, c.trophy);
    EXPECT_EQ(trophy().transform().position().x > 0, c.mirrored) << "the spawn side";
    EXPECT_EQ(Hand().activeSelf(), c.tutorial);
    EXPECT_EQ(Instruction().object().activeSelf(), c.tutorial);
    if (c.tutorial) {
        EXPECT_EQ(Instruction().text(), "DRAG TO PLACE");
    }
    // The swing has to be over before the drag. ScreenOf uses the camera's position at the time of
    // the call, so points worked out during the swing would be off by the time the pointer gets
    // there.
    Seconds(CameraManager::kSwingDelay + CameraManager::kSwingSeconds + 0.1f);
    // The camera frames the whole shelf from its middle, where the swing to the mirrored side
    // leaves it.
    EXPECT_NEAR(CameraX(), 0, 1e-4);

    PlaceTrophy();
    ASSERT_TRUE(trophy().isPlaced());
    EXPECT_EQ(saves.values["level"], c.level + 1) << "saved at the placement";
    EXPECT_EQ(LevelWrites(c.level + 1), 1);
    EXPECT_EQ(BriskTemplate::GameManager::instance->level, c.level + 1);
    EXPECT_NE(world->FindObject("Confetti"), nullptr);
    EXPECT_FALSE(Hand().activeSelf());
    EXPECT_FALSE(Instruction().object().activeSelf());
    EXPECT_FALSE(ProgressPanel().activeSelf());
    EXPECT_FALSE(Ended());

    // PlaceTrophy has already waited a little past the glide, so this second ends just after the
    // one-second mark.
    Seconds(1.0f);
    if (c.collection < 0) {
        EXPECT_TRUE(Ended()) << "levels above 15 end a second after the placement";
        EXPECT_FALSE(ProgressPanel().activeSelf());
    } else {
        EXPECT_FALSE(Ended());
        ASSERT_TRUE(ProgressPanel().activeSelf());
        EXPECT_EQ(ProgressText(), c.from);
        // Read only in this branch, because a collection of -1 would turn into a huge index.
        const engine::Sprite* picture =
            room().progressSprites[static_cast<size_t>(c.collection)].get();
        EXPECT_EQ(Fill().sprite.get(), picture);
        EXPECT_EQ(Picture().sprite.get(), picture);
        // Covers the 0.6 and 1.2 second parts of the display with 0.05 to spare, so the text has
        // reached its final value and the level has ended.
        Seconds(0.6f + 1.2f + 0.05f);
        EXPECT_EQ(ProgressText(), c.to);
        EXPECT_TRUE(Ended());
    }
    EXPECT_TRUE(Traced("\"event\":\"end_panel\",\"variant\":\"success\""));
    Seconds(0.9f);
    // Also read when the progress panel never opened; the picture must then still have its normal
    // scale of 1.
    const float scale = Picture().transform().localScale().x;
    EXPECT_FLOAT_EQ(scale, c.pops ? 1.25f : 1.0f);
    EXPECT_EQ(LevelWrites(c.level + 1), 1) << "one placement, one save";
}

// The rows sit on the borders: 5 fills the first picture and 6 starts the second, 15 is the last
// level with a display and 16 the first without. Level 25 brings trophy 1 back without the
// tutorial, so the tutorial goes by the saved level and not by the trophy.
INSTANTIATE_TEST_SUITE_P(
    Table, TrophyRoomVisitTest,
    ::testing::Values(
        VisitCase{"Level1", 1, 1, false, true, 0, "0% UNLOCKED", "20% UNLOCKED", false},
        VisitCase{"Level5", 5, 5, false, false, 0, "80% UNLOCKED", "100% UNLOCKED", true},
        VisitCase{"Level6", 6, 6, false, false, 1, "0% UNLOCKED", "20% UNLOCKED", false},
        VisitCase{"Level13", 13, 13, true, false, 2, "40% UNLOCKED", "60% UNLOCKED", false},
        VisitCase{"Level15", 15, 15, true, false, 2, "80% UNLOCKED", "100% UNLOCKED", true},
        VisitCase{"Level16", 16, 16, true, false, -1, "", "", false},
        VisitCase{"Level24", 24, 24, true, false, -1, "", "", false},
        VisitCase{"Level25", 25, 1, false, false, -1, "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrophyRoomFlowTest, TheTutorialHandGlidesToTheFirstPlaceAndStartsOver) {
    StartRoom(1);
    const engine::Vec3 from = Hand().transform().position();
    // Stops 0.05 seconds before the end of a cycle, when the hand must almost be at its target.
    // The next 0.1 seconds lead about 0.05 into the following cycle, where it must be within a
    // tenth of the path from its start.
    Seconds(SceneController::kTutorialSeconds - 0.05f);
    EXPECT_LT(glm::length(Hand().transform().position() - SceneController::kTutorialHandTarget),
              0.01f);
    Seconds(0.1f);
    EXPECT_LT(glm::length(Hand().transform().position() - from),
              0.1f * glm::length(SceneController::kTutorialHandTarget - from))
        << "it jumps back and repeats";
}

TEST_F(TrophyRoomFlowTest, APlacedTrophyStaysAndSavesOnce) {
    StartRoom(3);
    PlaceTrophy();
    ASSERT_EQ(LevelWrites(4), 1);
    const engine::Vec3 placed = trophy().transform().position();
    // Another drag from the placed trophy down to the floor.
    Drag(ScreenOf(TrophyMiddle()), ScreenOf({-1.45f, 0, -0.6f}));
    Seconds(0.5f);
    EXPECT_TRUE(glm::length(trophy().transform().position() - placed) < 1e-5f);
    // Calls the handler directly, as a second raised callback would. A repeated save would show up
    // as another write of 4 or, if the level rose again, as a write of 5.
    room().OnSuccess(); // even a second report of the placement
    // Longer than the 1 + 0.6 + 1.2 = 2.8 seconds of the whole ending, so a second ending would
    // have been traced by now.
    Seconds(4);
    EXPECT_EQ(LevelWrites(4), 1);
    EXPECT_EQ(LevelWrites(5), 0);
    EXPECT_EQ(CountTraced("\"event\":\"level_end\""), 1);
}

TEST_F(TrophyRoomFlowTest, TheRestartButtonDoesNothingOnceTheTrophyIsPlaced) {
    StartRoom(3);
    PlaceTrophy();
    BriskTemplate::UIManager::instance->gamePanel->OnClickRestartButton();
    Frames(2);
    // The one load is the one made by StartRoom.
    EXPECT_EQ(CountTraced("\"event\":\"scene_loaded\",\"index\":1"), 1) << "no reload";
    EXPECT_TRUE(trophy().isPlaced()) << "the same room goes on";
    Seconds(3);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(saves.values["level"], 4);
}

TEST_F(TrophyRoomFlowTest, BeforeThePlacementTheRestartButtonReloadsTheRoom) {
    StartRoom(3);
    BriskTemplate::UIManager::instance->gamePanel->OnClickRestartButton();
    Frames(2);
    // One load from StartRoom and one from the button. The saved level stays at 3, because only a
    // placement raises it.
    EXPECT_EQ(CountTraced("\"event\":\"scene_loaded\",\"index\":1"), 2);
    EXPECT_EQ(saves.values["level"], 3);
}

TEST_F(TrophyRoomFlowTest, WithoutItsProgressPictureTheRoomStillEnds) {
    StartRoom(3);
    // Level 3 would normally show the first picture. With the list empty, the room must skip the
    // display and end about a second after the placement, as it does above level 15.
    room().progressSprites.clear();
    PlaceTrophy();
    Seconds(1.05f);
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(Traced("\"event\":\"end_panel\",\"variant\":\"success\""));
    EXPECT_FALSE(ProgressPanel().activeSelf());
}

TEST_F(TrophyRoomFlowTest, TheNewLevelIsKeptWhenTheAppIsLeftDuringTheDisplay) {
    StartRoom(7);
    PlaceTrophy();
    Seconds(1.2f); // the progress display is running
    ASSERT_TRUE(ProgressPanel().activeSelf());
    OpenStore(); // what a restarted app reads
    // The default of 1 differs from the expected 8, so a lost save cannot go unnoticed.
    EXPECT_EQ(engine::Store::Current().GetInt("level", 1), 8);
}

TEST_F(TrophyRoomFlowTest, TheEndPanelsButtonLeadsToTheRunner) {
    StartRoom(3);
    PlaceTrophy();
    // The display takes 1 + 0.6 + 1.2 seconds; the last 0.6 give the end panel's button time to
    // appear before the tap.
    Seconds(1 + 0.6f + 1.2f + 0.6f);
    ASSERT_TRUE(Ended());
    Tap(540, 960 - 420); // the continue button, 420 below the middle of the reference screen
    Frames(2);
    EXPECT_EQ(world->activeSceneIndex(), 2);
}

TEST_F(TrophyRoomFlowTest, TheRoomShowsItsCoinsAndNoStartPanel) {
    StartRoom(3);
    const BriskTemplate::UIManager& ui = *BriskTemplate::UIManager::instance;
    EXPECT_FALSE(ui.mainPanel->object().activeInHierarchy()) << "no LEVEL n over the shelf";
    EXPECT_TRUE(ui.gamePanel->object().activeInHierarchy());
}

TEST_F(TrophyRoomFlowTest, AWonLevelPaysItsCoinsSavedCountedUpAndShownOnTheNextStartPanel) {
    saves.values["money"] = 40;
    StartRoom(3);
    const BriskTemplate::UIManager& ui = *BriskTemplate::UIManager::instance;
    EXPECT_EQ(ui.gamePanel->moneyText()->text(), "40") << "the counter shows the player's money";
    PlaceTrophy();
    // The win pays 25, so 40 becomes 65. It is checked before the counter has had time to run,
    // which shows that the save does not wait for the display.
    EXPECT_EQ(saves.values["money"], 65) << "saved the moment the trophy is on its place";
    EXPECT_EQ(BriskTemplate::GameManager::instance->money, 65);
    Seconds(0.4f);
    EXPECT_TRUE(ui.gamePanel->object().activeInHierarchy()) << "where the player sees it";
    // Matches a text that begins with 5. Neither 40 nor 65 does, so only a value in between, such
    // as 52, can have produced it.
    EXPECT_TRUE(Traced("\"text\":\"5")) << "the display counted up on the way";
    EXPECT_EQ(ui.gamePanel->moneyText()->text(), "65");
    Seconds(1 + 0.6f + 1.2f);
    ASSERT_TRUE(Ended());
    // The count-up changes only the text; writing each step to the store would give more than one
    // entry.
    EXPECT_EQ(CountTraced("\"key\":\"money\""), 1) << "one level, one payment";

    Tap(540, 960 - 420); // on to the runner
    Frames(2);
    ASSERT_EQ(world->activeSceneIndex(), 2);
    EXPECT_EQ(BriskTemplate::UIManager::instance->mainPanel->moneyText->text(), "65");
    OpenStore(); // a restarted app
    EXPECT_EQ(engine::Store::Current().GetInt("money", 0), 65);
}

TEST_F(TrophyRoomFlowTest, ALostLevelPaysNothing) {
    saves.values["money"] = 40;
    StartRoom(3);
    engine::SceneObject* reward = world->FindObject("LevelReward");
    ASSERT_NE(reward, nullptr);
    // Calls the payment directly with a lost result, as the room itself offers no way to lose.
    reward->Get<BriskTemplate::LevelReward>()->Pay(false);
    Seconds(0.5f);
    EXPECT_EQ(saves.values["money"], 40);
    EXPECT_EQ(BriskTemplate::UIManager::instance->gamePanel->moneyText()->text(), "40");
}

TEST(UnlockedTextTest, RoundsToWholePercent) {
    struct Case {
        float fill;
        const char* text;
    };
    // 0.805 is 80.5 percent and rounds up to 81, while 0.8049 is 80.49 and rounds down to 80.
    // Cutting off the decimals would give 80 for both.
    for (const Case& c :
         {Case{0, "0% UNLOCKED"}, Case{0.2f, "20% UNLOCKED"}, Case{0.6f, "60% UNLOCKED"},
          Case{0.805f, "81% UNLOCKED"}, Case{0.8049f, "80% UNLOCKED"}, Case{1, "100% UNLOCKED"}}) {
        EXPECT_EQ(SceneController::UnlockedText(c.fill), c.text) << c.fill;
    }
}

} // namespace

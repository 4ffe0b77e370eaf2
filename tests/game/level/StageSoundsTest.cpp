// What the player hears and feels in the shipped levels: the sound switch silences every
// source of the game, the end panel comes with its chime or its two low notes, and the
// shattering stages have their sounds and haptic taps as the other stages have theirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Camera.h"
#include "game/level/DraggableObject.h"
#include "game/level/ShippedLevelFixture.h"
#include "game/shell/CameraManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/SettingsPanel.h"

namespace {

class StageSoundsTest : public level_testing::ShippedLevelFixture {
protected:
    engine::AudioSystem& audio() { return *world->GetSystem<engine::AudioSystem>(); }

    /// The sources playing now and the gain each is heard at.
    std::vector<float> PlayingGains() {
        // The engine's list is not bound to one world, so sources of other worlds are left out. A
        // source that plays but is muted still adds its gain of 0, which lets a test tell silence
        // from nothing playing.
        std::vector<float> gains;
        for (const engine::AudioSource* s : engine::ActiveAudioSources()) {
            if (&s->world() == world.get() && s->isPlaying()) {
                gains.push_back(audio().HeardGain(*s));
            }
        }
        return gains;
    }
    // Counts over the whole trace, so the number only grows during a test: callers expect a
    // running total or compare with an earlier count. The closing quote is part of the search, so
    // a clip whose name merely begins the same way is not counted.
    int Played(const std::string& clip) const {
        return CountTraced("\"event\":\"sound\",\"clip\":\"" + clip + "\"");
    }
    int Taps(const char* kind) const {
        return CountTraced(std::string("\"haptic\",\"kind\":\"") + kind + "\"");
    }
    void PressSoundSwitch() {
        // The assertion leaves this helper when the object is not found, before the pointer is
        // used.
        engine::SceneObject* settings = ui().mainPanel->object().Find("Settings");
        ASSERT_NE(settings, nullptr);
        settings->Get<BriskTemplate::SettingsPanel>()->OnPressSoundButton();
    }
};

TEST_F(StageSoundsTest, SoundOffSilencesEverySourceOfTheLevelAndOnBringsThemBack) {
    // Written before the level opens, so that it starts with the sound already off.
    saves.values["sound"] = 0;
    OpenLevel(1);
    PressStart();
    ASSERT_TRUE(Until([&] { return pm().canPickColor; }, 10));
    // Pour and then press: the pieces, the presser and the glass all have sources of their own.
    const int quota = pm().requiredPourAmounts[0];
    std::vector<float> heard;
    ASSERT_TRUE(Hold(
        ColorButton(0),
        [&] {
            // The gains are gathered at every poll while the button is held, so short sounds are
            // caught too. One source may add many entries, and a single one above 0 fails the
            // test.
            const std::vector<float> now = PlayingGains();
            heard.insert(heard.end(), now.begin(), now.end());
            return pm().pouredAmount >= quota;
        },
        30));
    ASSERT_TRUE(Until([&] { return Shown(ui().smashBG.Get()); }, 10));
    // The pointer stays down from here to the end of the test, so the presser is still at work
    // when the sound is switched on.
    Pointer(PointerAction::Kind::Down, Centre(*ui().smashBG));
    Seconds(1.5f);
    const std::vector<float> pressing = PlayingGains();
    heard.insert(heard.end(), pressing.begin(), pressing.end());
    // With nothing gathered, the loop below would pass without having checked a single source.
    ASSERT_FALSE(heard.empty()) << "the level plays its sounds, silently";
    for (float gain : heard) {
        EXPECT_EQ(gain, 0.0f);
    }

    PressSoundSwitch(); // on, while the presser stamps
    Seconds(0.5f);
    // One source above 0 is enough, as not every playing source need be loud at this moment.
    bool audible = false;
    for (float gain : PlayingGains()) {
        audible = audible || gain > 0;
    }
    EXPECT_TRUE(audible) << "the sources that play become audible without restarting";
    Pointer(PointerAction::Kind::Up, Centre(*ui().smashBG));
}

// `clip` must be heard exactly once and `other` not at all, which shows that the second, opposite
// end had no effect.
struct EndCase {
    const char* name;
    bool success;
    const char* clip;
    const char* other;
};

class EndSoundTest : public StageSoundsTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndSoundTest, TheEndPanelComesWithItsSoundOnce) {
    const EndCase& c = GetParam();
    OpenLevel(4);
    PressStart();
    BriskTemplate::LevelManager& level = *BriskTemplate::LevelManager::instance;
    // For the row "Won" this calls Success and then Fail: the chime must count 1 and the failure
    // sound 0. The row "Lost" runs the same two calls the other way round.
    c.success ? level.Success() : level.Fail();
    c.success ? level.Fail() : level.Success(); // a second end changes nothing
    Frames(2);
    EXPECT_EQ(Played(c.clip), 1);
    EXPECT_EQ(Played(c.other), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndSoundTest,
    testing::Values(EndCase{"Won", true, "sounds/success-chime", "sounds/failure"},
                    EndCase{"Lost", false, "sounds/failure", "sounds/success-chime"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageSoundsTest, TheShatteringStagesSoundAndTapLikeTheOthers) {
    OpenLevel(4);
    PressStart();
    for (int layer = 0; layer < 3; ++layer) {
        SCOPED_TRACE(layer);
        ASSERT_TRUE(Until([&] { return pm().canPickColor; }, 10));
        TapAt(ColorButton(pm().requiredColors[static_cast<size_t>(layer)]));
        // Counted after the colour button is tapped and before the press, so a tap that came with
        // the button is not taken for the presser's.
        const int medium = Taps("medium");
        TapAt(kMiddle);
        ASSERT_TRUE(Until([&] { return pm().currentSubstanceIndex > layer; }, 10));
        // The total since the level opened: 1 after layer 0, 3 after layer 2. A press that sounded
        // twice would show at once.
        EXPECT_EQ(Played("sounds/press"), layer + 1) << "a thump for each press";
        EXPECT_EQ(Taps("medium"), medium + 1) << "a tap as the presser meets the layer";
    }
    ASSERT_TRUE(Until([&] { return pm().isShattering; }, 10));
    const int light = Taps("light");
    Pointer(PointerAction::Kind::Down, kMiddle);
    Seconds(1);
    EXPECT_EQ(Played("sounds/laser-loop"), 1) << "the laser hums while it moves";
    // At least three light taps must come within the second of holding, since the count has to
    // exceed the earlier one by more than two.
    EXPECT_GT(Taps("light"), light + 2) << "light taps as it knocks the pieces";
    Pointer(PointerAction::Kind::Up, kMiddle);
    Seconds(0.5f);
    // The count is taken half a second after the release, so taps still under way at that moment
    // do not matter. The next half second must then add none.
    const int lightWhileReleased = Taps("light");
    Seconds(0.5f);
    EXPECT_EQ(Taps("light"), lightWhileReleased) << "no taps while the laser stands";
    ASSERT_TRUE(Hold(
        kMiddle, [&] { return pm().isShattered; }, 30));
    // The hold was broken off once and taken up again, yet the burst may sound only once, when the
    // shattering is complete.
    EXPECT_EQ(Played("sounds/crush"), 1) << "a burst when it is through";

    Seconds(1);
    const engine::Camera& camera = *BriskTemplate::CameraManager::instance.GetLive()->cam;
    const auto screen = [&](engine::Vec3 p) {
        const engine::Vec3 s = camera.WorldToScreenPoint(p);
        return Vec2(s.x, s.y);
    };
    std::vector<::DraggableObject*> objects;
    pm().draggableObjects->GetAllInChildren(objects, false);
    int placed = 0;
    for (::DraggableObject* d : objects) {
        // Taken anew for each object, so the check below asks for exactly one more medium tap per
        // placement, whatever came before.
        const int medium = Taps("medium");
        const Vec2 from = screen(d->transform().position());
        const Vec2 to = screen(d->dragPlace->transform().position());
        Pointer(PointerAction::Kind::Down, from);
        Frames(3);
        for (int k = 1; k <= 20; ++k) {
            Pointer(PointerAction::Kind::Move, from + (to - from) * (static_cast<float>(k) / 20));
            Frames(1);
        }
        Pointer(PointerAction::Kind::Up, to);
        Seconds(0.7f);
        // Checked before the sounds, so a drag that missed its place fails here and not as a
        // missing click.
        ASSERT_TRUE(d->isPlaced);
        ++placed;
        EXPECT_EQ(Played("sounds/place"), placed) << "a click for each object in its place";
        EXPECT_EQ(Taps("medium"), medium + 1);
    }
}

TEST_F(StageSoundsTest, WithVibrationOffTheShatteringTapsNothing) {
    // Set before the level opens. The check at the end takes no earlier count to compare with:
    // from the opening to the shattering, the trace may hold no light or medium tap at all.
    saves.values["vibration"] = 0;
    OpenLevel(4);
    PressStart();
    for (int layer = 0; layer < 3; ++layer) {
        ASSERT_TRUE(Until([&] { return pm().canPickColor; }, 10));
        TapAt(ColorButton(pm().requiredColors[static_cast<size_t>(layer)]));
        TapAt(kMiddle);
        ASSERT_TRUE(Until([&] { return pm().currentSubstanceIndex > layer; }, 10));
    }
    ASSERT_TRUE(Until([&] { return pm().isShattering; }, 10));
    ASSERT_TRUE(Hold(
        kMiddle, [&] { return pm().isShattered; }, 30));
    EXPECT_EQ(Taps("light") + Taps("medium"), 0);
    EXPECT_EQ(Played("sounds/crush"), 1) << "the sounds still play";
}

} // namespace

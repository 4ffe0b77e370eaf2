/*
 * Drives the settings panel through its button handlers and checks what follows in the buttons'
 * scale and alpha, the sprites, the saved switches and the volume of the sound sources. A switch
 * takes effect at once, while opening and closing are animated and need time to be stepped. The
 * last test builds a second world over the same saves.
 */
#include "game/ShellFixture.h"

#include "engine/audio/AudioSource.h"
#include "game/shell/DataManager.h"
#include "game/shell/SoundManager.h"
#include "game/ui/SettingsPanel.h"

namespace {

using namespace BriskTemplate;

class SettingsPanelTest : public game_testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        Start(0);
        // The level runs scene 0 at 1.25 times real time; these are the panels' own timings.
        world->time.SetTimeScale(1);
        engine::SceneObject* o = world->FindObject("Settings");
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the panel without checking it.
        ASSERT_NE(o, nullptr);
        panel = o->Get<SettingsPanel>();
        ASSERT_NE(panel, nullptr);
    }
    SettingsPanel* panel = nullptr;
};

TEST_F(SettingsPanelTest, StartsClosedAndInvisibleWithBothSwitchesOn) {
    EXPECT_FALSE(panel->open());
    EXPECT_EQ(panel->soundButton->transform().localScale(), engine::Vec3(0, 0, 0));
    EXPECT_EQ(panel->soundImg->color.a, 0.0f);
    EXPECT_EQ(panel->soundImg->sprite, panel->soundSprites.on);
    EXPECT_EQ(panel->vibrationImg->sprite, panel->vibrationSprites.on);
}

TEST_F(SettingsPanelTest, SoundSwitchSavesSilencesAndRestores) {
    panel->OnPressSettingsButton();
    Seconds(0.4f);
    EXPECT_TRUE(panel->open());
    EXPECT_FLOAT_EQ(panel->soundButton->transform().localScale().x, 1.0f);
    panel->OnPressSoundButton();
    EXPECT_EQ(saves.values["sound"], 0);
    EXPECT_EQ(panel->soundImg->sprite, panel->soundSprites.off);
    // Switching off zeroes the sources only. Each Sound keeps its own volume, which is what the
    // second press restores.
    for (const Sound& s : SoundManager::instance->sounds) {
        EXPECT_EQ(s.source->volume, 0.0f);
    }
    panel->OnPressSoundButton();
    EXPECT_EQ(saves.values["sound"], 1);
    EXPECT_FLOAT_EQ(SoundManager::instance->sounds[0].source->volume,
                    SoundManager::instance->sounds[0].volume);
    panel->OnPressVibrationButton();
    EXPECT_EQ(saves.values["vibration"], 0);
    EXPECT_FALSE(DataManager::instance->vibration);
}

TEST_F(SettingsPanelTest, OpenThenCloseQuicklyEndsClosedAndTransparent) {
    panel->OnPressSettingsButton();
    // The second press comes while the panel is partly open. An opening animation left running
    // would still carry the scale and alpha up to 1 after the close.
    Seconds(0.1f);
    panel->OnPressSettingsButton();
    Seconds(0.6f);
    EXPECT_FALSE(panel->open());
    EXPECT_NEAR(panel->soundButton->transform().localScale().x, 0.0f, 1e-4);
    EXPECT_NEAR(panel->vibrationImg->color.a, 0.0f, 1e-4);
}

TEST_F(SettingsPanelTest, TheGearTurnsOneFullTurnEachWay) {
    engine::Transform& gear = panel->settingsIcon->transform();
    panel->OnPressSettingsButton();
    Seconds(0.15f);
    // Half the time of an out-quad -360 turn is three quarters of it: -270, which reads 90.
    EXPECT_NEAR(gear.localEulerAngles().z, 90.0f, 0.5f) << "the shortest way would not turn at all";
    Seconds(0.3f);
    // 0.45 s in all completes the turn. Orientations are compared because an angle next to zero
    // may read as almost 0 or almost 360.
    EXPECT_LT(engine::AngleBetween(gear.localRotation(), engine::IdentityRotation()), 0.5f);
}

TEST_F(SettingsPanelTest, SwitchesSurviveARestartOfTheProcess) {
    panel->OnPressSoundButton();
    panel->OnPressVibrationButton();
    // The old world goes before the store is reopened, so the switches can reach the new managers
    // only through the saves.
    world.reset();
    OpenStore();
    world = std::make_unique<engine::World>(1);
    app::Options options;
    options.headless = true;
    app::RegisterEverything(*library, *world, options);
    world->SetSceneSource(scenes.get());
    // The old world's managers are gone with it; new ones read the saved switches.
    Start(0);
    EXPECT_FALSE(DataManager::instance->sound);
    EXPECT_FALSE(DataManager::instance->vibration);
    // The fixture's panel pointer belonged to the destroyed world, so the new panel has to be
    // looked up.
    SettingsPanel* again = world->FindObject("Settings")->Get<SettingsPanel>();
    EXPECT_EQ(again->soundImg->sprite, again->soundSprites.off);
}

} // namespace

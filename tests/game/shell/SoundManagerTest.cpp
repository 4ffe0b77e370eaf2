/*
 * Checks which audio source the sound manager plays and how the saved sound switch changes its
 * volume. Make writes the switch to the store, creates the data manager that reads it, and only
 * then wakes a sound manager holding two entries of the same name. The tests look at the sources
 * that exist after waking and run one frame of the audio system.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/store/Store.h"
#include "game/shell/DataManager.h"
#include "game/shell/SoundManager.h"

namespace {

using namespace BriskTemplate;

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Store::SetCurrent(&store);
        world.AddSystem(std::make_unique<engine::AudioSystem>(), engine::AudioSystem::kOrder);
        // The clip is far longer than one frame, so a source that was started still counts as
        // playing when it is checked.
        clip = std::make_unique<engine::AudioClip>(std::vector<int16_t>(44100, 1000), 44100);
    }
    void TearDown() override { engine::Store::SetCurrent(nullptr); }

    SoundManager& Make(bool soundOn) {
        store.SetInt("sound", soundOn ? 1 : 0);
        world.CreateObject("Data").Add<DataManager>();
        // Built without waking, so that the list is filled before the manager wakes and sets up a
        // source for each entry.
        engine::SceneObject& o = world.CreateObjectForBuild("Sounds", nullptr);
        SoundManager& m = o.Add<SoundManager>();
        // Both entries share a name but differ in volume, 0.4 against 0.9, which shows which one
        // was picked.
        Sound first{"hit", engine::AssetRef<engine::AudioClip>(clip.get()), 0.4f, 1, true, false};
        Sound second{"hit", engine::AssetRef<engine::AudioClip>(clip.get()), 0.9f, 1, false, false};
        m.sounds = {first, second};
        world.Awaken(o);
        return m;
    }

    engine::Store store;
    engine::World world;
    std::unique_ptr<engine::AudioClip> clip;
};

TEST_F(SoundManagerTest, PlaysTheFirstEntryOfANameAtItsVolume) {
    SoundManager& m = Make(true);
    m.Play("hit");
    world.Frame(1.0f / 60);
    EXPECT_TRUE(m.sounds[0].source->isPlaying());
    EXPECT_FALSE(m.sounds[1].source->isPlaying());
    EXPECT_FLOAT_EQ(m.sounds[0].source->volume, 0.4f);
    m.Play("nothing"); // plays nothing, says nothing
}

TEST_F(SoundManagerTest, SwitchOffSilencesAndSwitchOnRestoresWithoutRestarting) {
    SoundManager& m = Make(false);
    EXPECT_FLOAT_EQ(m.sounds[0].source->volume, 0.0f);
    m.Play("hit");
    world.Frame(1.0f / 60);
    EXPECT_TRUE(m.sounds[0].source->isPlaying()) << "a silent source still plays";
    // Passing false brings the volume back to 0.4, so the argument does not mean that sound is on.
    // Only the volume changes; the source goes on playing from where it was.
    m.AllSound(false);
    EXPECT_FLOAT_EQ(m.sounds[0].source->volume, 0.4f);
    EXPECT_TRUE(m.sounds[0].source->isPlaying());
}

} // namespace

// The master volume: every source's gain on its way to the backend, for the sources playing
// when it changes and for those that start later; the sources themselves play on.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace {

using namespace engine;

/// Keeps the last gain each voice was given.
class GainBackend final : public AudioBackend {
public:
    // Voices are numbered from 1 in the order they are created, so the map below also lists them
    // in that order.
    Voice CreateVoice() override { return ++_last; }
    void DestroyVoice(Voice) override {}
    // Start and Update both write the entry, so a gain is recorded whether it came with the start
    // or with a later frame. Stop and DestroyVoice leave it in place.
    void Start(Voice v, const AudioClip&, const VoiceParams& p) override { gains[v] = p.gain; }
    void Stop(Voice) override {}
    void Update(Voice v, const VoiceParams& p) override { gains[v] = p.gain; }
    void Advance(double) override {}

    std::map<Voice, float> gains;

private:
    Voice _last = 0;
};

// Keeps plain pointers to the backend and the system, both owned by the world, so a test can
// change the master volume on one side and read what arrived on the other.
class MasterVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<GainBackend>();
        heard = backend.get();
        system = &world.AddSystem(std::make_unique<AudioSystem>(std::move(backend)),
                                  AudioSystem::kOrder);
    }
    AudioSource& Source(float volume, bool loop) {
        AudioSource& s = world.CreateObject("Speaker").Add<AudioSource>();
        s.playOnAwake = false;
        s.clip = AssetRef<AudioClip>(&clip);
        s.volume = volume;
        s.loop = loop;
        return s;
    }
    // Gains in voice order, which lets a test compare them with a plain list.
    std::vector<float> Gains() const {
        std::vector<float> g;
        for (const auto& [voice, gain] : heard->gains) {
            g.push_back(gain);
        }
        return g;
    }

    World world;
    GainBackend* heard = nullptr;
    AudioSystem* system = nullptr;
    AudioClip clip{std::vector<int16_t>(44100, 0), 44100}; // a second
};

TEST_F(MasterVolumeTest, ZeroSilencesWhatPlaysAndWhatStartsLaterAndOneBringsItBack) {
    AudioSource& loop = Source(0.4f, true);
    loop.Play();
    world.Frame(0.1f);
    system->SetMasterVolume(0);
    // The backend hears of a new master volume when a frame runs, so a frame follows the change
    // before the gains are read.
    world.Frame(0.1f);
    // Starts while the master volume is 0, so its gain must be scaled from the start. Its clip
    // lasts 1 s and only 0.2 s of frames follow, so it is still playing at the last check.
    AudioSource& later = Source(0.9f, false);
    later.Play();
    world.Frame(0.1f);
    EXPECT_EQ(Gains(), (std::vector<float>{0, 0}));
    EXPECT_TRUE(loop.isPlaying()) << "silent, not stopped";
    EXPECT_FLOAT_EQ(system->HeardGain(later), 0);

    system->SetMasterVolume(1);
    world.Frame(0.1f);
    EXPECT_EQ(Gains(), (std::vector<float>{0.4f, 0.9f})) << "each at its own volume again";
    EXPECT_TRUE(loop.isPlaying());
}

TEST_F(MasterVolumeTest, ScalesEachSourcesOwnGainAndIsKeptWithinZeroToOne) {
    AudioSource& s = Source(0.8f, true);
    s.Play();
    system->SetMasterVolume(0.5f);
    world.Frame(0.1f);
    // 0.8 of the source times 0.5 of the master gives 0.4.
    EXPECT_FLOAT_EQ(heard->gains.begin()->second, 0.4f);
    s.mute = true;
    // HeardGain reflects the mute at once, with no frame in between.
    EXPECT_FLOAT_EQ(system->HeardGain(s), 0);
    // Values outside the range are clamped when set: 7 reads back as 1 and -2 as 0.
    system->SetMasterVolume(7);
    EXPECT_FLOAT_EQ(system->masterVolume(), 1);
    system->SetMasterVolume(-2);
    EXPECT_FLOAT_EQ(system->masterVolume(), 0);
}

} // namespace

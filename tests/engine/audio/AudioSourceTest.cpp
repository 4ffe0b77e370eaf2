// Audio sources with the null backend: what isPlaying says as frames pass, starting on awake
// at the end of the frame, restarting, looping, muting, disabling, and the trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace {

using namespace engine;

// Drives a real World and AudioSystem in fixed steps of a tenth of a second and compares the state
// of the sources with two independent records: the backend's count of starts and the captured
// trace lines. The fixture owns the world, one half-second clip and the trace list, and its
// helpers add sources and step frames. Sound time moves only when a frame runs, so a test sets a
// source up, calls Play or leaves it to play on awake, runs frames, then checks. Five frames use
// up the clip at normal pitch.
constexpr float kFrame = 0.1f;

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<NullAudioBackend>();
        // The raw pointer is taken before the move below hands ownership to the audio system; the
        // tests read the start count through it.
        null = backend.get();
        world.AddSystem(std::make_unique<AudioSystem>(std::move(backend)), AudioSystem::kOrder);
        clip.path = "sounds/test";
        // The sink captures the fixture, so TearDown has to replace it before the fixture and its
        // list are destroyed.
        trace::SetSink([this](std::string_view line) { traced.emplace_back(line); });
    }
    void TearDown() override { trace::SetSink({}); }
    // Setting playOnAwake after the component is added is early enough, because such a source
    // starts only at the end of a frame.
    AudioSource& Add(bool playOnAwake = false) {
        SceneObject& o = world.CreateObject("Speaker");
        AudioSource& s = o.Add<AudioSource>();
        s.playOnAwake = playOnAwake;
        s.clip = AssetRef<AudioClip>(&clip);
        return s;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            world.Frame(kFrame);
        }
    }
    int SoundLines() const {
        int n = 0;
        for (const std::string& l : traced) {
            // The two searches give a bool that adds 0 or 1, so a line counts only if it is a
            // sound event for this fixture's clip.
            n += l.find("\"event\":\"sound\"") != std::string::npos &&
                 l.find("\"clip\":\"sounds/test\"") != std::string::npos;
        }
        return n;
    }
    World world;
    NullAudioBackend* null = nullptr;
    AudioClip clip{std::vector<int16_t>(4410 * 5, 0), 44100}; // half a second
    std::vector<std::string> traced;
};

TEST_F(AudioSourceTest, PlaysForTheClipsLengthInFrameTime) {
    AudioSource& s = Add();
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    // Four frames make 0.4 s, still inside the 0.5 s clip; the fifth reaches its end.
    Run(4);
    EXPECT_TRUE(s.isPlaying());
    Run(1);
    EXPECT_FALSE(s.isPlaying()) << "0.5 s of frames have passed";
    EXPECT_EQ(null->starts, 1);
    EXPECT_EQ(SoundLines(), 1);
}

TEST_F(AudioSourceTest, PitchAndTimeScaleChangeItsDurationAsSoundDoes) {
    AudioSource& fast = Add();
    fast.pitch = 2;
    AudioSource& slow = Add();
    world.time.SetTimeScale(0); // a paused game still plays its sounds
    fast.Play();
    slow.Play();
    // At pitch 2 the clip lasts 0.25 s, so 0.3 s of frames outlasts it, while the source at normal
    // pitch has 0.2 s left. The frames count in full although the time scale is 0.
    Run(3);
    EXPECT_FALSE(fast.isPlaying());
    EXPECT_TRUE(slow.isPlaying());
    world.time.SetTimeScale(1);
}

TEST_F(AudioSourceTest, StateTransitions) {
    struct Step {
        enum { Play, Stop, Frames, Loop, Mute, Disable, Enable } action;
        int frames;
        bool playing; // afterwards
    };
    using S = Step;
    // A row runs on its own source, and isPlaying is checked after each step. The looping row runs
    // 3 s, six clip lengths, without ending. The muted row still ends after 3 + 2 frames. Enabling
    // does not resume a source that disabling stopped, and Play on a disabled source does nothing.
    const std::vector<std::vector<Step>> cases = {
        {{S::Stop, 0, false}, {S::Play, 0, true}, {S::Stop, 0, false}, {S::Frames, 10, false}},
        {{S::Loop, 0, false}, {S::Play, 0, true}, {S::Frames, 30, true}, {S::Stop, 0, false}},
        {{S::Mute, 0, false}, {S::Play, 0, true}, {S::Frames, 3, true}, {S::Frames, 2, false}},
        {{S::Play, 0, true}, {S::Disable, 0, false}, {S::Enable, 0, false}, {S::Play, 0, true}},
        {{S::Disable, 0, false}, {S::Play, 0, false}},
    };
    int n = 0;
    for (const auto& steps : cases) {
        // Sources from earlier rows stay in the world, so a row must not depend on being alone
        // there.
        AudioSource& s = Add();
        int i = 0;
        for (const Step& step : steps) {
            switch (step.action) {
            case S::Play:
                s.Play();
                break;
            case S::Stop:
                s.Stop();
                break;
            case S::Frames:
                Run(step.frames);
                break;
            case S::Loop:
                s.loop = true;
                break;
            case S::Mute:
                s.mute = true;
                break;
            case S::Disable:
                s.SetEnabled(false);
                break;
            case S::Enable:
                s.SetEnabled(true);
                break;
            }
            EXPECT_EQ(s.isPlaying(), step.playing) << "case " << n << ", step " << i;
            ++i;
        }
        ++n;
    }
}

TEST_F(AudioSourceTest, PlayOnAPlayingSourceRestartsItFromTheBeginning) {
    AudioSource& s = Add();
    s.Play();
    Run(3);
    EXPECT_NEAR(s.time(), 0.3, 1e-6);
    s.Play();
    EXPECT_EQ(s.time(), 0.0);
    // Seven frames after the first Play, 0.7 s, the clip would be over without the restart;
    // counted from the second Play only 0.4 s have passed.
    Run(4);
    EXPECT_TRUE(s.isPlaying()) << "the restart gave it a full clip again";
    EXPECT_EQ(null->starts, 2);
    EXPECT_EQ(SoundLines(), 2);
}

// Plays on awake from the end of the frame it was added in, not before and not a frame late.
class PlayOnAwakeProbe : public Component {
public:
    bool addSource = false;
    AudioClip* clip = nullptr;
    AudioSource* added = nullptr;
    // Starts as true so that the test's check for false also proves that Update reached the
    // assignment.
    bool playingRightAfterAdd = true;
    void Update() override {
        if (!addSource) {
            return;
        }
        // Cleared first, so one request adds one source however many frames follow.
        addSource = false;
        added = &object().Add<AudioSource>();
        added->playOnAwake = true;
        added->clip = AssetRef<AudioClip>(clip);
        playingRightAfterAdd = added->isPlaying();
    }
};

TEST_F(AudioSourceTest, SourceAddedAndSetToPlayOnAwakeInAFrameStartsAtItsEnd) {
    PlayOnAwakeProbe& probe = world.CreateObject("Manager").Add<PlayOnAwakeProbe>();
    probe.clip = &clip;
    // One frame passes before the request, so the source is added by a probe that is already being
    // updated.
    Run(1);
    probe.addSource = true;
    Run(1);
    ASSERT_NE(probe.added, nullptr);
    EXPECT_FALSE(probe.playingRightAfterAdd);
    EXPECT_TRUE(probe.added->isPlaying());
    EXPECT_EQ(probe.added->time(), 0.0) << "it started at the end of the frame";
    EXPECT_EQ(SoundLines(), 1);
}

TEST_F(AudioSourceTest, PlayOnAwakeNeedsAClipAndCanBeTurnedOffInTheSameFrame) {
    AudioSource& withoutClip = Add(true);
    // Replaces the clip that Add assigned with an empty reference before the frame that would
    // start the source.
    withoutClip.clip = AssetRef<AudioClip>();
    AudioSource& off = Add(true);
    off.playOnAwake = false;
    Run(1);
    EXPECT_FALSE(withoutClip.isPlaying());
    EXPECT_FALSE(off.isPlaying());
    EXPECT_EQ(SoundLines(), 0);
}

TEST_F(AudioSourceTest, ReenablingAPlayOnAwakeSourcePlaysItAgain) {
    AudioSource& s = Add(true);
    Run(1);
    EXPECT_TRUE(s.isPlaying());
    // Deactivating the object stops the source at once; after reactivation it takes a frame to
    // start again, which writes the second sound line.
    s.object().SetActive(false);
    EXPECT_FALSE(s.isPlaying());
    s.object().SetActive(true);
    Run(1);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(SoundLines(), 2);
}

TEST_F(AudioSourceTest, MuteAndVolumeReachTheBackendAsGain) {
    AudioSource& s = Add();
    s.volume = 0.4f;
    EXPECT_FLOAT_EQ(s.params().gain, 0.4f);
    s.mute = true;
    EXPECT_FLOAT_EQ(s.params().gain, 0.0f);
    s.mute = false;
    // A volume above 1 is clamped in the gain, so 3 gives 1.
    s.volume = 3;
    EXPECT_FLOAT_EQ(s.params().gain, 1.0f);
}

} // namespace

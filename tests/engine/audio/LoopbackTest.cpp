// The OpenAL loopback: it renders exactly the frames' worth of sound, the same samples on every
// run, and plays what the sources say (silence before the first play, sound after, silence
// once muted).
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Engine.h"
#include "platform/audio/OpenAlAudio.h"

namespace {

using namespace engine;

AudioClip Tone() {
    SoundDescription d;
    d.duration = 0.3f;
    SynthLayer l;
    l.frequency = 440;
    d.layers = {l};
    std::vector<int16_t> pcm;
    for (float v : Synthesize(d)) {
        pcm.push_back(static_cast<int16_t>(v * 32767));
    }
    return AudioClip(std::move(pcm), kSynthSampleRate);
}

// A scripted minute of a game's sound: returns what the loopback rendered.
std::vector<int16_t> RenderScript(AudioClip& clip, uint64_t& frames) {
    platform::OpenAlOptions options;
    options.output = platform::AudioOutput::Loopback;
    options.keepRendered = true;
    auto opened = platform::OpenAlAudio::Open(options);
    if (!opened) {
        ADD_FAILURE() << opened.error();
        return {};
    }
    platform::OpenAlAudio* audio = opened->get();
    World world;
    world.AddSystem(std::make_unique<AudioSystem>(std::move(*opened)), AudioSystem::kOrder);
    AudioSource& a = world.CreateObject("A").Add<AudioSource>();
    a.clip = AssetRef<AudioClip>(&clip);
    a.playOnAwake = false;
    AudioSource& b = world.CreateObject("B").Add<AudioSource>();
    b.clip = AssetRef<AudioClip>(&clip);
    b.playOnAwake = false;
    b.loop = true;
    b.pitch = 1.5f;
    for (int frame = 0; frame < 60; ++frame) {
        if (frame == 10) {
            a.Play();
        }
        if (frame == 20) {
            b.Play();
            a.volume = 0.5f;
        }
        if (frame == 40) {
            b.mute = true;
        }
        world.Frame(1.0f / 60);
    }
    frames = audio->renderedFrames();
    return audio->rendered();
}

TEST(LoopbackTest, RendersTheSameSamplesEveryRun) {
    AudioClip clip = Tone();
    uint64_t frames = 0;
    const std::vector<int16_t> first = RenderScript(clip, frames);
    EXPECT_EQ(frames, 44100u) << "one second of frames is one second of sound";
    ASSERT_EQ(first.size(), 2 * frames);
    uint64_t again = 0;
    EXPECT_EQ(first, RenderScript(clip, again));
}

TEST(LoopbackTest, SoundStartsWhenTheSourcePlays) {
    AudioClip clip = Tone();
    uint64_t frames = 0;
    const std::vector<int16_t> out = RenderScript(clip, frames);
    ASSERT_FALSE(out.empty());
    auto loudest = [&](double from, double to) {
        int peak = 0;
        for (size_t i = static_cast<size_t>(from * 44100) * 2;
             i < static_cast<size_t>(to * 44100) * 2; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(out[i])));
        }
        return peak;
    };
    // OpenAL dithers its output, so silence is within a step or two of zero.
    EXPECT_LE(loudest(0, 10.0 / 60), 2) << "nothing plays before the first Play";
    EXPECT_GT(loudest(11.0 / 60, 20.0 / 60), 1000);
    EXPECT_GT(loudest(30.0 / 60, 40.0 / 60), 1000) << "the looping source plays on after A ended";
    EXPECT_LE(loudest(42.0 / 60, 1.0), 2) << "muted, it still plays, silently";
}

} // namespace

// The synthesizer and the sound files: same description, same samples; the length and peak
// asked for; seamless loops; a clip's length before its samples are made; every sound of the
// game loads; bad descriptions are refused.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "support/TempContent.h"

namespace {

using namespace engine;

// The shared input is two unlike layers, filtered grainy noise and a tone gliding from 220 to 110.
// Tests take a fresh copy and change single fields, so a difference in the result comes from those
// fields.
SoundDescription Hiss() {
    SoundDescription d;
    d.duration = 0.25f;
    d.gain = 0.5f;
    SynthLayer noise;
    noise.wave = Wave::Noise;
    noise.lowpass = 2000;
    noise.grains = 50;
    SynthLayer tone;
    tone.frequency = 220;
    tone.frequencyEnd = 110;
    d.layers = {noise, tone};
    return d;
}

TEST(SynthTest, SameDescriptionGivesTheSameSamples) {
    const std::vector<float> a = Synthesize(Hiss());
    EXPECT_EQ(a, Synthesize(Hiss()));
    SoundDescription other = Hiss();
    // Only the seed differs from the first description, so the samples can differ for no other
    // reason. The check needs 2 not to be the seed a description starts with.
    other.seed = 2;
    EXPECT_NE(a, Synthesize(other));
}

TEST(SynthTest, LengthAndPeakAreWhatTheDescriptionAsks) {
    const std::vector<float> s = Synthesize(Hiss());
    // 0.25 is exact in a float, so the product carries no error of its own before the cast cuts it
    // to whole samples.
    EXPECT_EQ(s.size(), static_cast<size_t>(0.25f * kSynthSampleRate));
    float peak = 0;
    for (float v : s) {
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_NEAR(peak, 0.5f, 1e-5f);
}

TEST(SynthTest, SeamlessLoopEndsWhereItBegins) {
    SoundDescription d = Hiss();
    d.layers.resize(1);
    d.layers[0].wave = Wave::Sine;
    // 97 * 0.25 s is 24.25 periods, so a plain sine would stop a quarter period away from where it
    // began.
    d.layers[0].frequency = 97; // not a whole number of periods in the sound
    // An envelope fading to zero at both ends would hide the jump that the test measures.
    d.layers[0].attack = 0;
    d.layers[0].decay = 0;
    d.layers[0].release = 0;
    const std::vector<float> plain = Synthesize(d);
    d.seamless = true;
    const std::vector<float> loop = Synthesize(d);
    // The seamless version gives up some samples, so a clip's length cannot be taken from the
    // duration alone.
    ASSERT_LT(loop.size(), plain.size());
    const float jumpPlain = std::fabs(plain.front() - plain.back());
    const float jumpLoop = std::fabs(loop.front() - loop.back());
    EXPECT_LT(jumpLoop, 0.05f);
    EXPECT_GT(jumpPlain, jumpLoop);
}

TEST(SoundFilesTest, ClipKnowsItsLengthBeforeItsSamplesAreMade) {
    // A sound's samples are made on first use; its length must agree with them before that.
    for (const bool seamless : {false, true}) {
        SoundDescription d = Hiss();
        d.seamless = seamless;
        const AudioClip clip(d);
        // The length has to be read before samples() is called, or the test would no longer show
        // that it is known in advance.
        const double length = clip.length();
        const std::vector<float> expected = Synthesize(d);
        ASSERT_EQ(clip.samples().size(), expected.size()) << "seamless " << seamless;
        EXPECT_DOUBLE_EQ(length, static_cast<double>(expected.size()) / kSynthSampleRate);
        EXPECT_DOUBLE_EQ(clip.length(), length);
        // Steps of 97 samples spread the comparison over the whole sound without checking every
        // sample.
        for (size_t i = 0; i < expected.size(); i += 97) {
            // Clips hold 16-bit samples: a peak of 0.5 gives 0.5 * 32767 = 16383.5, which lround
            // takes to 16384.
            EXPECT_EQ(clip.samples()[i], static_cast<int16_t>(std::lround(expected[i] * 32767.0f)));
        }
    }
}

TEST(SoundFilesTest, EverySoundOfTheGameLoadsAndIsHeard) {
    AssetLibrary library(std::string(SANDART_REPO_DIR) + "/content");
    RegisterSoundKind(library);
    for (const char* name : {"pour", "crush", "crushing-loop", "press", "cut", "knife-swell-loop",
                             "whoosh", "fall", "glass-hit", "success-chime", "failure", "click"}) {
        std::string error;
        AudioClip* clip = library.Get<AudioClip>(std::string("sounds/") + name, &error);
        ASSERT_NE(clip, nullptr) << name << ": " << error;
        EXPECT_GT(clip->length(), 0.03) << name;
        EXPECT_LE(clip->length(), 1.5) << name << ": sounds are short";
        int loud = 0;
        for (int16_t v : clip->samples()) {
            // The comparison adds 1 for a sample beyond about 9% of full scale. More than ten are
            // needed, so a lone click does not count as being heard.
            loud += std::abs(v) > 3000;
        }
        EXPECT_GT(loud, 10) << name << " is silent";
    }
}

TEST(SoundFilesTest, BadDescriptionsAreRefusedWithTheFieldNamed) {
    testing_support::TempContent content;
    // The sound kind must be registered before the first Get, or the refusals would not come from
    // the sound reader.
    RegisterSoundKind(content.library());
    struct Case {
        // The text is a whole sound file, and expected is a part of the message it must cause, so
        // the rest of the wording may change freely.
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"kind": "sound", "layers": []})", "layers: must not be empty"},
        {R"({"kind": "sound", "duration": -1, "layers": [{}]})", "duration"},
        {R"({"kind": "sound", "layers": [{"wave": "buzz"}]})", "buzz"},
        {R"({"kind": "sound", "layers": [{"sustain": 2}]})", "sustain"},
        {R"({"kind": "sound", "loud": true, "layers": [{}]})", "unknown field"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh path for every case keeps a result of an earlier file from answering for a later
        // one.
        const std::string path = "sounds/bad" + std::to_string(n++);
        content.Write(path, c.text);
        std::string error;
        EXPECT_EQ(content.library().Get<AudioClip>(path, &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
    }
}

} // namespace

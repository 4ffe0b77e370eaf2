/*
 * Renders a SoundDescription into a buffer of mono samples. Synthesize starts from silence, lets
 * AddLayer mix each layer in, folds the tail over the head of a seamless sound, and last scales
 * the loudest sample to the gain. Within a layer every sample passes from the oscillator through
 * the optional low-pass and high-pass, and is then multiplied by a level built from envelope,
 * tremolo and grains. Phase, filter and random state live inside one AddLayer call, so layers
 * affect each other only through the sum. SynthesizedLength shares its length helpers with
 * Synthesize, which keeps the two in agreement.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/Random.h"

namespace engine {

// The numbers must follow the order of the Wave enumerators. The table is static because the
// returned span only points at it.
std::span<const EnumEntry> EnumEntries(Wave) {
    static constexpr EnumEntry kEntries[] = {
        {"sine", 0}, {"triangle", 1}, {"square", 2}, {"saw", 3}, {"noise", 4}};
    return kEntries;
}

void SynthLayer::Describe(Schema<SynthLayer>& s) {
    s.Field("wave", &SynthLayer::wave);
    s.Field("start", &SynthLayer::start).Min(0.0f);
    // Has no lower limit because a negative length means "to the end of the sound"; frequencyEnd
    // and lowpassEnd use negative values in a similar way.
    s.Field("length", &SynthLayer::length);
    s.Field("volume", &SynthLayer::volume).Min(0.0f);
    // Zero is excluded because AddLayer divides by this value to get the glide ratio.
    s.Field("frequency", &SynthLayer::frequency).Above(0.0f).Max(20000.0f);
    s.Field("frequencyEnd", &SynthLayer::frequencyEnd).Max(20000.0f);
    s.Field("attack", &SynthLayer::attack).Min(0.0f);
    s.Field("decay", &SynthLayer::decay).Min(0.0f);
    s.Field("sustain", &SynthLayer::sustain).Min(0.0f).Max(1.0f);
    s.Field("release", &SynthLayer::release).Min(0.0f);
    s.Field("lowpass", &SynthLayer::lowpass).Min(0.0f);
    s.Field("lowpassEnd", &SynthLayer::lowpassEnd);
    s.Field("highpass", &SynthLayer::highpass).Min(0.0f);
    s.Field("tremolo", &SynthLayer::tremolo).Min(0.0f);
    s.Field("tremoloDepth", &SynthLayer::tremoloDepth).Min(0.0f).Max(1.0f);
    s.Field("grains", &SynthLayer::grains).Min(0.0f);
}

void SoundDescription::Describe(Schema<SoundDescription>& s) {
    s.Field("duration", &SoundDescription::duration).Above(0.0f).Max(30.0f);
    s.Field("gain", &SoundDescription::gain).Min(0.0f).Max(1.0f);
    s.Field("seed", &SoundDescription::seed);
    s.Field("seamless", &SoundDescription::seamless);
    s.Field("layers", &SoundDescription::layers).NotEmpty();
}

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

float Oscillator(Wave wave, float phase, Random& random) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * phase);
    case Wave::Triangle:
        // Phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1, after which it climbs back.
        return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
    case Wave::Square:
        // Slightly rounded, so that it buzzes rather than stings.
        return std::tanh(4.0f * std::sin(kTwoPi * phase));
    case Wave::Saw:
        return 2.0f * phase - 1.0f;
    case Wave::Noise:
        // Draws from the same generator as the grains, so turning grains on also changes the noise
        // samples of a layer.
        return random.Value() * 2.0f - 1.0f;
    }
    return 0;
}

float Envelope(const SynthLayer& l, float t, float length) {
    float level;
    if (t < l.attack) {
        level = l.attack > 0 ? t / l.attack : 1.0f;
    } else {
        const float since = t - l.attack;
        // After `decay` seconds about 5% of the fall remains (exp(-3)): with sustain 0.4 the level
        // is then about 0.43. The floor of 1e-4 prevents a division by zero when decay is 0.
        level = l.sustain + (1.0f - l.sustain) * std::exp(-3.0f * since / std::max(l.decay, 1e-4f));
    }
    const float untilEnd = length - t;
    // The release scales whatever level was reached, so it may overlap the attack or decay in a
    // short layer.
    if (l.release > 0 && untilEnd < l.release) {
        level *= std::max(untilEnd, 0.0f) / l.release;
    }
    return level;
}

// One-pole filter coefficient for a cutoff in Hz.
float OnePole(float hz) {
    // The cutoff is capped just below half the sample rate. 1000 Hz gives a coefficient of about
    // 0.13, and a higher cutoff moves it toward 1, where the filter follows its input at once.
    const float x = std::exp(-kTwoPi * std::min(hz, 0.49f * kSynthSampleRate) / kSynthSampleRate);
    return 1.0f - x;
}

// Adds one layer onto what `out` already holds. It relies on start not being negative, as the
// schema demands, since `first` is used as an index without a check.
void AddLayer(const SynthLayer& l, int index, const SoundDescription& sound,
              std::vector<float>& out) {
    const auto total = static_cast<int64_t>(out.size());
    const auto first = static_cast<int64_t>(l.start * kSynthSampleRate);
    const float length = l.length < 0 ? std::max(sound.duration - l.start, 0.0f) : l.length;
    // Clips the layer to the buffer: in a 0.5 s sound, a layer at 0.4 s with length 0.3 wants
    // 13230 samples but gets 22050 - 17640 = 4410. A layer that starts past the end gets none.
    const int64_t count =
        std::min<int64_t>(static_cast<int64_t>(length * kSynthSampleRate), total - first);
    if (count <= 0) {
        return;
    }
    // Mixing in the index gives layers of one sound different random sequences. The final 1 keeps
    // seed 0 with layer 0 from seeding with zero.
    Random random(static_cast<uint64_t>(sound.seed) * 7919u +
                  static_cast<uint64_t>(index) * 104729u + 1u);
    const float f0 = l.frequency;
    const float f1 = l.frequencyEnd > 0 ? l.frequencyEnd : l.frequency;
    const float c0 = l.lowpass;
    const float c1 = l.lowpassEnd >= 0 ? l.lowpassEnd : l.lowpass;
    float phase = 0;
    float low = 0;
    float highState = 0;
    float previousInput = 0;
    float grain = 0;
    const float grainKeep = std::exp(-1.0f / (0.006f * kSynthSampleRate)); // 6 ms bursts
    const float highK = l.highpass > 0 ? std::exp(-kTwoPi * l.highpass / kSynthSampleRate) : 0.0f;
    // Without a glide the per-sample power is exactly 1, so steady pitches and cutoffs skip it
    // (and its filter coefficient), and noise has no phase to keep; the samples stay the same.
    const float pitchGlide = f1 / f0;
    const bool keepsPhase = l.wave != Wave::Noise;
    // The target is held to at least 1 Hz because an exponential glide cannot reach zero.
    const float cutoffGlide = c0 > 0 ? std::max(c1, 1.0f) / c0 : 1.0f;
    const float steadyPole = OnePole(c0);
    for (int64_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kSynthSampleRate;
        const float u = length > 0 ? t / length : 0.0f;
        float x = Oscillator(l.wave, phase, random);
        if (keepsPhase) {
            // Equal times give equal pitch ratios: from 440 to 880 Hz, the halfway point is about
            // 622 Hz, not 660.
            const float hz = pitchGlide != 1.0f ? f0 * std::pow(pitchGlide, u) : f0;
            phase += hz / kSynthSampleRate;
            // Wraps the phase into 0..1, the range the triangle and saw formulas need.
            phase -= std::floor(phase);
        }
        if (c0 > 0) {
            const float pole =
                cutoffGlide != 1.0f ? OnePole(c0 * std::pow(cutoffGlide, u)) : steadyPole;
            low += (x - low) * pole;
            x = low;
        }
        if (l.highpass > 0) {
            // Passes on changes of the input while a constant input dies away. previousInput must
            // take x before x is overwritten with the output.
            highState = highK * (highState + x - previousInput);
            previousInput = x;
            x = highState;
        }
        float level = Envelope(l, t, length) * l.volume;
        if (l.tremolo > 0) {
            // The factor swings between 1 and 1 - tremoloDepth, so tremolo only ever lowers the
            // level.
            level *= 1.0f - l.tremoloDepth * 0.5f * (1.0f + std::sin(kTwoPi * l.tremolo * t));
        }
        if (l.grains > 0) {
            grain *= grainKeep;
            // The chance is per sample: 60 grains per second gives 60 / 44100, or about 0.0014.
            // Taking the maximum below means a new burst never cuts a louder one short.
            if (random.Value() < l.grains / kSynthSampleRate) {
                grain = std::max(grain, 0.35f + 0.65f * random.Value());
            }
            level *= 0.15f + 0.85f * grain;
        }
        out[static_cast<size_t>(first + i)] += x * level;
    }
}

size_t TotalSamples(const SoundDescription& sound) {
    return static_cast<size_t>(std::max(sound.duration, 0.0f) * kSynthSampleRate);
}

// Samples of a seamless sound's tail folded over its head; 0 when it is not seamless.
size_t SeamSamples(const SoundDescription& sound, size_t total) {
    // The fold is at most a quarter of the sound and at most 2205 samples (50 ms), so head and
    // tail never overlap.
    return sound.seamless && total > 8 ? std::min<size_t>(total / 4, kSynthSampleRate / 20) : 0;
}

} // namespace

size_t SynthesizedLength(const SoundDescription& sound) {
    const size_t total = TotalSamples(sound);
    return total - SeamSamples(sound, total);
}

std::vector<float> Synthesize(const SoundDescription& sound) {
    std::vector<float> out(TotalSamples(sound), 0.0f);
    for (size_t i = 0; i < sound.layers.size(); ++i) {
        AddLayer(sound.layers[i], static_cast<int>(i), sound, out);
    }
    if (const size_t fade = SeamSamples(sound, out.size()); fade > 0) {
        // Fold the tail over the head, so the loop point has no click.
        const size_t keep = out.size() - fade;
        // At i = 0 the head is wholly the tail's first sample, which directly follows the last
        // sample kept; the loop therefore runs on across its end.
        for (size_t i = 0; i < fade; ++i) {
            const float w = static_cast<float>(i) / static_cast<float>(fade);
            out[i] = out[i] * w + out[keep + i] * (1.0f - w);
        }
        out.resize(keep);
    }
    // Measured after the fold, because the fold changes the samples. A silent sound keeps its
    // zeros, as there is no peak to divide by.
    float peak = 0;
    for (float v : out) {
        peak = std::max(peak, std::fabs(v));
    }
    if (peak > 0) {
        const float scale = sound.gain / peak;
        for (float& v : out) {
            v *= scale;
        }
    }
    return out;
}

} // namespace engine

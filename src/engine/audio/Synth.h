// The synthesizer that makes every sound of the game at start-up from a short description, so
// that no recorded sound file is needed. A sound is a sum of layers; each layer is a waveform
// (sine, triangle, square, saw or noise) with a pitch glide, an envelope, optional filters,
// tremolo and grains (random short bursts, for hiss and crackle). The result is normalised to
// the sound's gain. The same description always gives the same samples.
//
// A description (the body of a content/sounds/*.json file, kind "sound"):
//
//     { "kind": "sound", "duration": 0.5, "gain": 0.7, "seed": 3, "seamless": false,
//       "layers": [ { "wave": "noise", "lowpass": 1800, "grains": 60, "attack": 0.02,
//                     "decay": 0.3, "sustain": 0.4, "release": 0.1 } ] }
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Schema.h"

namespace engine {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct SynthLayer {
    Wave wave = Wave::Sine;
    float start = 0;   ///< seconds into the sound
    float length = -1; ///< seconds; below 0: to the end of the sound
    float volume = 1;
    float frequency = 440;     ///< Hz at the layer's start
    float frequencyEnd = -1;   ///< Hz at its end (an exponential glide); below 0: no glide
    float attack = 0.005f;     ///< seconds to full level
    float decay = 0.1f;        ///< seconds for the fall from full level toward the sustain
    float sustain = 1;         ///< level held after the decay, 0..1
    float release = 0.02f;     ///< seconds of fade at the layer's end
    float lowpass = 0;         ///< Hz; 0: off
    float lowpassEnd = -1;     ///< Hz at the end (glide); below 0: as lowpass
    float highpass = 0;        ///< Hz; 0: off
    float tremolo = 0;         ///< Hz of a volume wobble; 0: off
    float tremoloDepth = 0.5f; ///< 0..1
    float grains = 0;          ///< bursts per second; 0: a steady sound
    static void Describe(Schema<SynthLayer>& s);
};

struct SoundDescription {
    float duration = 0.5f; ///< seconds
    float gain = 0.7f;     ///< peak level after normalising, 0..1
    int seed = 1;
    /// Made to loop without a click: the end is cross-faded into the start.
    bool seamless = false;
    std::vector<SynthLayer> layers;
    static void Describe(Schema<SoundDescription>& s);
};

inline constexpr int kSynthSampleRate = 44100;

/// Mono samples at kSynthSampleRate, each in [-1, 1].
std::vector<float> Synthesize(const SoundDescription& sound);
/// How many samples Synthesize(sound) gives, without making them.
size_t SynthesizedLength(const SoundDescription& sound);

} // namespace engine

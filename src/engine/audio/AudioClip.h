// A sound to play: mono 16-bit samples, made by the synthesizer from the description in
// content/sounds/<name>.json (kind "sound"), or given directly by code.
//
// Loading a sound file reads and checks its description only; the samples are made the first
// time they are asked for (a sound's first play), so that starting the game does not wait for
// every sound, and runs without a sound device never make them. Its length is known at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/Assets.h"

namespace engine {

struct SoundDescription;

class AudioClip : public Asset {
public:
    static constexpr const char* kAssetKind = "sound";

    AudioClip() = default;
    AudioClip(std::vector<int16_t> samples, int sampleRate);
    /// The synthesizer's sound, made on first use of samples().
    explicit AudioClip(const SoundDescription& sound);
    AudioClip(AudioClip&&) noexcept;
    AudioClip& operator=(AudioClip&&) noexcept;
    ~AudioClip() override;

    const std::vector<int16_t>& samples() const;
    int sampleRate() const { return _sampleRate; }
    /// Seconds at pitch 1.
    double length() const;

private:
    mutable std::vector<int16_t> _samples;
    int _sampleRate = 44100;
    size_t _sampleCount = 0;
    /// The description still to be made into samples; null once they are made.
    mutable std::unique_ptr<SoundDescription> _unmade;
};

/// Registers the "sound" asset kind with a library.
void RegisterSoundKind(AssetLibrary& library);

} // namespace engine

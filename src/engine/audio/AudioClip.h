// A sound to play: mono 16-bit samples, made at load by the synthesizer from the description
// in content/sounds/<name>.json (kind "sound"), or given directly by code.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/content/Assets.h"

namespace engine {

class AudioClip : public Asset {
public:
    static constexpr const char* kAssetKind = "sound";

    AudioClip() = default;
    AudioClip(std::vector<int16_t> samples, int sampleRate);

    const std::vector<int16_t>& samples() const { return _samples; }
    int sampleRate() const { return _sampleRate; }
    /// Seconds at pitch 1.
    double length() const;

private:
    std::vector<int16_t> _samples;
    int _sampleRate = 44100;
};

/// Registers the "sound" asset kind with a library.
void RegisterSoundKind(AssetLibrary& library);

} // namespace engine

// Where sound goes: a device (OpenAL in platform/audio), a loopback that renders into memory,
// or nowhere (the null backend). The audio system drives a backend; whether a source is
// playing is the system's own state, kept in game time, so every backend agrees on it.
#pragma once

#include <cstdint>

namespace engine {

class AudioClip;

struct VoiceParams {
    float gain = 1;  ///< 0..1 (volume, or 0 while muted)
    float pitch = 1; ///< playback speed
    bool loop = false;
};

class AudioBackend {
public:
    using Voice = uint32_t; ///< 0 names no voice

    virtual ~AudioBackend() = default;
    virtual Voice CreateVoice() = 0;
    virtual void DestroyVoice(Voice voice) = 0;
    /// Starts `clip` from its beginning (a playing voice restarts).
    virtual void Start(Voice voice, const AudioClip& clip, const VoiceParams& params) = 0;
    virtual void Stop(Voice voice) = 0;
    virtual void Update(Voice voice, const VoiceParams& params) = 0;
    /// The end of a frame of `seconds`: a loopback renders that much sound.
    virtual void Advance(double seconds) = 0;
};

/// Plays nothing; every call is accepted.
class NullAudioBackend final : public AudioBackend {
public:
    Voice CreateVoice() override { return ++_lastVoice; }
    void DestroyVoice(Voice) override {}
    void Start(Voice, const AudioClip&, const VoiceParams&) override { ++starts; }
    void Stop(Voice) override {}
    void Update(Voice, const VoiceParams&) override {}
    void Advance(double) override {}

    int starts = 0; ///< for tests

private:
    Voice _lastVoice = 0;
};

} // namespace engine

// The audio system: at the end of every frame it starts the sources that are due to play on
// awake, advances every playing source by the frame's unscaled seconds (ending those whose
// clip ran out), tells the backend what changed, and lets the backend render the frame.
#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/core/World.h"

namespace engine {

class AudioSource;

class AudioSystem : public System {
public:
    /// Late in the frame, after rendering.
    static constexpr int kOrder = 950;

    /// Without a backend, the null backend is used.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);

    AudioBackend& backend() { return *_backend; }

    /// Scales every source's gain on its way to the backend: 0 silences everything that plays
    /// and everything that starts later, 1 (the default) leaves each source at its own
    /// volume. Sources keep playing either way. Clamped to 0..1.
    void SetMasterVolume(float volume);
    float masterVolume() const { return _masterVolume; }
    /// The gain `source` is heard at: its own (volume, mute) times the master volume.
    float HeardGain(const AudioSource& source) const;

    /// The end-of-frame work, for a frame of `seconds`.
    void EndFrame(double seconds);
    void FrameLate() override;

    // For AudioSource.
    void StartVoice(AudioSource& source);
    void StopVoice(AudioSource& source);
    void ReleaseVoice(AudioSource& source);

private:
    VoiceParams Heard(const AudioSource& source) const;

    std::unique_ptr<AudioBackend> _backend;
    float _masterVolume = 1;
};

} // namespace engine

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

    /// The end-of-frame work, for a frame of `seconds`.
    void EndFrame(double seconds);
    void FrameLate() override;

    // For AudioSource.
    void StartVoice(AudioSource& source);
    void StopVoice(AudioSource& source);
    void ReleaseVoice(AudioSource& source);

private:
    std::unique_ptr<AudioBackend> _backend;
};

} // namespace engine

// The OpenAL Soft backend of the audio system: a real output device, or a loopback device that
// renders exactly as many samples as game time asks for into memory (headless runs and tests:
// no sound card needed, and the output is the same on every run).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Result.h"

namespace platform {

enum class AudioOutput { Device, Loopback };

struct OpenAlOptions {
    AudioOutput output = AudioOutput::Device;
    int sampleRate = 44100; ///< loopback only; a device picks its own
    /// Loopback only: keep everything rendered (tests read it); otherwise it is dropped.
    bool keepRendered = false;
};

class OpenAlAudio final : public engine::AudioBackend {
public:
    /// Opens the device or the loopback; an error when there is none (the host then uses the
    /// null backend).
    static engine::Result<std::unique_ptr<OpenAlAudio>> Open(const OpenAlOptions& options);
    ~OpenAlAudio() override;

    Voice CreateVoice() override;
    void DestroyVoice(Voice voice) override;
    void Start(Voice voice, const engine::AudioClip& clip,
               const engine::VoiceParams& params) override;
    void Stop(Voice voice) override;
    void Update(Voice voice, const engine::VoiceParams& params) override;
    void Advance(double seconds) override;

    /// Loopback with keepRendered: interleaved stereo samples rendered so far.
    const std::vector<int16_t>& rendered() const;
    /// Loopback: sample frames rendered so far.
    uint64_t renderedFrames() const;

    struct Impl;

private:
    explicit OpenAlAudio(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace platform

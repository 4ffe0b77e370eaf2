/*
 * Plays clips through OpenAL sources, with a voice number standing for each source and a buffer
 * made the first time a clip is started. Open sets up a device or a loopback and makes its context
 * current, which the al* calls in the other methods depend on. CreateVoice then gives a voice,
 * Start attaches a clip and plays it, and Update changes gain, pitch and looping. A device plays
 * on its own, while a loopback produces sound only as Advance pulls it by game time. Calls with an
 * unknown voice do nothing.
 */
#include "platform/audio/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h> // ALC_SOFT_loopback; the browser's OpenAL has no extensions header
#endif

#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioClip.h"

namespace platform {

using engine::Error;

struct OpenAlAudio::Impl {
    OpenAlOptions options;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
#ifdef ALC_SOFT_loopback
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
#else
    void (*renderSamples)(ALCdevice*, void*, ALCsizei) = nullptr; // never set: no loopback
#endif
    std::unordered_map<const engine::AudioClip*, ALuint> buffers; // clips live for the run
    std::unordered_map<Voice, ALuint> sources;
    Voice lastVoice = 0;
    // Sum of the steps given to Advance; the frame target is computed from this sum, not from a
    // single step.
    double renderedSeconds = 0;
    uint64_t renderedFrames = 0;
    std::vector<int16_t> scratch;
    std::vector<int16_t> kept;

    // The key is the clip's address, not its content, so two clips with equal samples get a buffer
    // each.
    ALuint BufferFor(const engine::AudioClip& clip) {
        auto it = buffers.find(&clip);
        if (it != buffers.end()) {
            return it->second;
        }
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, clip.samples().data(),
                     static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t)),
                     clip.sampleRate());
        buffers.emplace(&clip, buffer);
        return buffer;
    }

    // Gives 0 for a voice that was not made or is already destroyed; Start, Stop and Update take 0
    // as "no source".
    ALuint SourceOf(Voice voice) const {
        auto it = sources.find(voice);
        return it == sources.end() ? 0 : it->second;
    }
};

engine::Result<std::unique_ptr<OpenAlAudio>> OpenAlAudio::Open(const OpenAlOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    if (options.output == AudioOutput::Device) {
        impl->device = alcOpenDevice(nullptr);
        if (!impl->device) {
            return Error{"audio: no output device"};
        }
        impl->context = alcCreateContext(impl->device, nullptr);
    } else {
#ifndef ALC_SOFT_loopback
        return Error{"audio: this OpenAL has no ALC_SOFT_loopback"};
#else
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            return Error{"audio: OpenAL has no ALC_SOFT_loopback"};
        }
        // No device is open yet, so the extension's functions are looked up with a null device.
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        impl->device = openLoopback ? openLoopback(nullptr) : nullptr;
        if (!impl->device || !impl->renderSamples) {
            return Error{"audio: cannot open an OpenAL loopback device"};
        }
        // Name and value pairs, closed by 0. Stereo shorts match the int16_t scratch that Advance
        // has filled, two samples a frame.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_SHORT_SOFT,
                                     ALC_FREQUENCY,
                                     options.sampleRate,
                                     0};
        impl->context = alcCreateContext(impl->device, attributes);
#endif
    }
    if (!impl->context) {
        // No OpenAlAudio exists yet whose destructor would close the device.
        alcCloseDevice(impl->device);
        return Error{"audio: cannot create an OpenAL context"};
    }
    alcMakeContextCurrent(impl->context);
    // Room for a tenth of a second of stereo: at 44100 Hz, 4410 frames or 8820 samples. Longer
    // steps make it grow.
    impl->scratch.reserve(static_cast<size_t>(options.sampleRate) / 10 * 2);
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(std::move(impl)));
}

OpenAlAudio::OpenAlAudio(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

OpenAlAudio::~OpenAlAudio() {
    // Sources go before buffers, because OpenAL refuses to delete a buffer that a source still
    // uses.
    for (auto& [voice, source] : _impl->sources) {
        alDeleteSources(1, &source);
    }
    for (auto& [clip, buffer] : _impl->buffers) {
        alDeleteBuffers(1, &buffer);
    }
    // A context must not be current when it is destroyed, and the device can close only after its
    // context is gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(_impl->context);
    alcCloseDevice(_impl->device);
}

OpenAlAudio::Voice OpenAlAudio::CreateVoice() {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return 0; // out of sources: this voice stays silent
    }
    // The game's sounds are not placed in space: every source plays at the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    // Numbers start at 1 and are not reused, so 0 stays free for failure and an old voice cannot
    // reach a newer source.
    const Voice voice = ++_impl->lastVoice;
    _impl->sources.emplace(voice, source);
    return voice;
}

void OpenAlAudio::DestroyVoice(Voice voice) {
    auto it = _impl->sources.find(voice);
    if (it == _impl->sources.end()) {
        return;
    }
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    _impl->sources.erase(it);
}

void OpenAlAudio::Start(Voice voice, const engine::AudioClip& clip,
                        const engine::VoiceParams& params) {
    const ALuint source = _impl->SourceOf(voice);
    if (!source || clip.samples().empty()) {
        return;
    }
    // OpenAL rejects a change of AL_BUFFER on a playing or paused source, so the stop must come
    // first.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(_impl->BufferFor(clip)));
    // Set before playing, so the first samples already have the right gain and pitch.
    Update(voice, params);
    alSourceRewind(source);
    alSourcePlay(source);
}

void OpenAlAudio::Stop(Voice voice) {
    if (const ALuint source = _impl->SourceOf(voice)) {
        alSourceStop(source);
    }
}

void OpenAlAudio::Update(Voice voice, const engine::VoiceParams& params) {
    if (const ALuint source = _impl->SourceOf(voice)) {
        alSourcef(source, AL_GAIN, params.gain);
        alSourcef(source, AL_PITCH, params.pitch);
        alSourcei(source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
    }
}

void OpenAlAudio::Advance(double seconds) {
    Impl& s = *_impl;
    // On a real device renderSamples stays null, so nothing is counted or kept there.
    if (!s.renderSamples || seconds <= 0) {
        return;
    }
    // Whole sample frames up to the game time reached, so that no fraction is lost over a run.
    s.renderedSeconds += seconds;
    // Steps of 0.016 s at 44100 Hz are 705.6 frames each: the targets are 705, 1411 and 2116, so
    // the calls render 705, 706 and 705 frames.
    const auto target = static_cast<uint64_t>(std::floor(s.renderedSeconds * s.options.sampleRate));
    if (target <= s.renderedFrames) {
        return;
    }
    const auto frames = static_cast<size_t>(target - s.renderedFrames);
    s.scratch.resize(frames * 2);
    // The count is in frames, while scratch is sized in samples, twice as many.
    s.renderSamples(s.device, s.scratch.data(), static_cast<ALCsizei>(frames));
    s.renderedFrames = target;
    if (s.options.keepRendered) {
        s.kept.insert(s.kept.end(), s.scratch.begin(), s.scratch.end());
    }
}

const std::vector<int16_t>& OpenAlAudio::rendered() const {
    return _impl->kept;
}
uint64_t OpenAlAudio::renderedFrames() const {
    return _impl->renderedFrames;
}

} // namespace platform

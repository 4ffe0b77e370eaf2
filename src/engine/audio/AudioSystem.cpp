/*
 * Keeps backend voices in step with the sources' own playing state. EndFrame makes three passes
 * over the active sources: advance, start those pending, send changed parameters; then the backend
 * advances. Sources call back into StartVoice, StopVoice and ReleaseVoice, which create a voice on
 * first play and keep it for reuse until release.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : _backend(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {}

void AudioSystem::FrameLate() {
    World* world = World::CurrentOrNull();
    EndFrame(world ? world->time.unscaledDeltaTime() : 0.0);
}

void AudioSystem::EndFrame(double seconds) {
    World* world = World::CurrentOrNull();
    // Index loops: a source that ends may run code that adds or removes sources.
    const std::vector<AudioSource*>& sources = ActiveAudioSources();
    for (size_t i = 0; i < sources.size(); ++i) {
        AudioSource* s = sources[i];
        if (world && &s->world() != world) {
            continue;
        }
        // Comes before the pending starts, so a sound started below begins at time 0 rather than
        // one frame in.
        s->Advance(seconds);
    }
    // Sources enabled during this frame start now, at its end, when they should play on awake.
    for (size_t i = 0; i < sources.size(); ++i) {
        AudioSource* s = sources[i];
        if ((world && &s->world() != world) || !s->_startPending) {
            continue;
        }
        // Cleared whether or not it plays: a clip assigned in a later frame does not start by
        // itself.
        s->_startPending = false;
        if (s->playOnAwake && s->clip && !s->_playing) {
            s->Play();
        }
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        AudioSource* s = sources[i];
        if (!s->_playing || !s->_voice || (world && &s->world() != world)) {
            continue;
        }
        const VoiceParams p = Heard(*s);
        // Compares with what was last sent, so a master volume change also reaches voices already
        // playing.
        if (p.gain != s->_sent.gain || p.pitch != s->_sent.pitch || p.loop != s->_sent.loop) {
            _backend->Update(s->_voice, p);
            s->_sent = p;
        }
    }
    _backend->Advance(seconds);
}

void AudioSystem::SetMasterVolume(float volume) {
    _masterVolume = Clamp01(volume);
}

VoiceParams AudioSystem::Heard(const AudioSource& source) const {
    VoiceParams p = source.params();
    // Volume 0.5 under a master volume of 0.5 is heard at 0.25.
    p.gain *= _masterVolume;
    return p;
}

float AudioSystem::HeardGain(const AudioSource& source) const {
    return Heard(source).gain;
}

void AudioSystem::StartVoice(AudioSource& source) {
    if (!source._voice) {
        source._voice = _backend->CreateVoice();
    }
    source._sent = Heard(source);
    _backend->Start(source._voice, *source.clip, source._sent);
}

void AudioSystem::StopVoice(AudioSource& source) {
    if (source._voice) {
        _backend->Stop(source._voice);
    }
}

void AudioSystem::ReleaseVoice(AudioSource& source) {
    if (source._voice) {
        _backend->DestroyVoice(source._voice);
        // Zero means no voice, so a second release does nothing.
        source._voice = 0;
    }
}

} // namespace engine

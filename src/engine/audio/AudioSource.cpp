#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

namespace engine {
namespace {

// OnDeactivate runs before a source's memory goes, so the list never holds a freed one.
std::vector<AudioSource*>& ActiveList() {
    static std::vector<AudioSource*> list;
    return list;
}

// Pitch 0 would freeze a sound for ever (and OpenAL refuses it): the slowest we play.
constexpr float kMinPitch = 0.01f;

} // namespace

const std::vector<AudioSource*>& ActiveAudioSources() {
    return ActiveList();
}

void AudioSource::Describe(Schema<AudioSource>& s) {
    s.Field("clip", &AudioSource::clip).Doc("Sound asset it plays");
    s.Field("volume", &AudioSource::volume).Min(0.0f).Max(1.0f).Doc("Loudness, 0 silent to 1 full");
    s.Field("pitch", &AudioSource::pitch)
        .Above(0.0f)
        .Doc("Playback speed; 2 plays an octave higher and twice as fast");
    s.Field("loop", &AudioSource::loop).Doc("Plays again from the start when the clip ends");
    s.Field("playOnAwake", &AudioSource::playOnAwake)
        .Doc("Starts playing when the object is created or enabled");
    s.Field("mute", &AudioSource::mute).Doc("Silent but still playing (and counted as playing)");
    s.Method("Play", &AudioSource::Play);
    s.Method("Stop", &AudioSource::Stop);
}

void AudioSource::Play() {
    _startPending = false;
    // A disabled or inactive source cannot play, and without a clip there is nothing to play.
    if (!IsActiveAndEnabled() || !clip) {
        return;
    }
    _playing = true;
    _time = 0;
    trace::Record("sound", {{"clip", clip->path}});
    if (AudioSystem* system = AudioSystem::CurrentOrNull()) {
        system->StartVoice(*this);
    }
}

void AudioSource::Stop() {
    _startPending = false;
    if (!_playing) {
        return;
    }
    _playing = false;
    if (AudioSystem* system = AudioSystem::CurrentOrNull()) {
        system->StopVoice(*this);
    }
}

void AudioSource::Advance(double seconds) {
    if (!_playing) {
        return;
    }
    const double length = clip ? clip->length() : 0.0;
    if (length <= 0) {
        Stop();
        return;
    }
    _time += seconds * std::max(pitch, kMinPitch);
    if (_time < length) {
        return;
    }
    if (loop) {
        _time = std::fmod(_time, length);
    } else {
        _time = length;
        Stop();
    }
}

VoiceParams AudioSource::params() const {
    return {mute ? 0.0f : Clamp01(volume), std::max(pitch, kMinPitch), loop};
}

void AudioSource::OnActivate() {
    ActiveList().push_back(this);
    _startPending = true;
}

void AudioSource::OnDeactivate() {
    auto& list = ActiveList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    Stop();
    _startPending = false;
}

void AudioSource::OnDestroy() {
    if (AudioSystem* system = AudioSystem::CurrentOrNull()) {
        system->ReleaseVoice(*this);
    }
}

void AudioSource::OnCopiedFrom(const Component& /*source*/) {
    // A copy has its own voice and starts silent (it plays on awake if it should).
    _playing = false;
    _time = 0;
    _voice = 0;
    _startPending = false;
}

} // namespace engine

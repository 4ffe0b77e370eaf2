#include "game/shell/SoundManager.h"

#include "game/shell/DataManager.h"
#include "game/shell/SingleInstance.h"

namespace BriskTemplate {

engine::Ref<SoundManager> SoundManager::instance;

void SoundManager::Describe(engine::Schema<SoundManager>& s) {
    s.Field("sounds", &SoundManager::sounds);
    s.Method("Play", &SoundManager::Play);
    s.Method("AllSound", &SoundManager::AllSound);
}

void SoundManager::OnCreate() {
    if (instance.IsLive() && instance.Get() != this) {
        // A scene loaded again brings its own copy, which its buttons are bound to: it stays
        // as a stand-in that hands every request to the one that plays (see Play), so a
        // click in a scene visited twice still sounds. It makes no sources of its own.
        return;
    }
    ClaimProcessWideInstance(*this, instance);
    Construct();
}

void SoundManager::Construct() {
    for (Sound& sound : sounds) {
        engine::AudioSource& source = object().Add<engine::AudioSource>();
        source.clip = sound.clip;
        source.volume = sound.volume;
        source.pitch = sound.pitch;
        source.loop = sound.loop;
        source.playOnAwake = sound.playOnAwake;
        sound.source = &source;
    }
    const DataManager* data = DataManager::instance.GetLive();
    AllSound(data ? !data->sound : false);
}

void SoundManager::Play(const std::string& name) {
    if (SoundManager* playing = instance.GetLive(); playing && playing != this) {
        playing->Play(name);
        return;
    }
    for (Sound& sound : sounds) {
        if (sound.name == name) {
            if (engine::AudioSource* source = sound.source.GetLive()) {
                source->Play();
            }
            return;
        }
    }
}

void SoundManager::AllSound(bool mute) {
    for (Sound& sound : sounds) {
        if (engine::AudioSource* source = sound.source.GetLive()) {
            source->volume = mute ? 0.0f : sound.volume;
        }
    }
}

} // namespace BriskTemplate

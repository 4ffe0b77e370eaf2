/*
 * Gives each entry of the sound table its own audio source when the first manager is created, then
 * plays entries by name and mutes or restores them together. The entry's volume stays the
 * reference, because muting overwrites the one on the source.
 */
#include "game/shell/SoundManager.h"

#include "engine/audio/AudioSystem.h"
#include "game/shell/DataManager.h"
#include "game/shell/SingleInstance.h"

namespace BriskTemplate {

engine::Ref<SoundManager> SoundManager::instance;

void SoundManager::Describe(engine::Schema<SoundManager>& s) {
    s.Field("sounds", &SoundManager::sounds)
        .Doc("The game's named sounds; each gets an audio source at start");
    s.Method("Play", &SoundManager::Play);
    s.Method("AllSound", &SoundManager::AllSound);
}

void SoundManager::OnCreate() {
    // A later copy stops here, before Construct, so it adds no second set of sources.
    if (!ClaimProcessWideInstance(*this, instance)) {
        return;
    }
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
    // The sound switch is applied last, over the volumes just copied; with no live data manager
    // the sound stays on.
    const DataManager* data = DataManager::instance.GetLive();
    AllSound(data ? !data->sound : false);
}

void SoundManager::Play(const std::string& name) {
    for (Sound& sound : sounds) {
        if (sound.name == name) {
            if (engine::AudioSource* source = sound.source.GetLive()) {
                source->Play();
            }
            // The search ends at the first match even when its source is gone, so a later entry of
            // the same name is not tried.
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
    // The levels' own sources (pouring, pressing, crushing, the knife) are not in the table;
    // off means silent for them too, and for those that start later.
    if (engine::AudioSystem* audio = world().GetSystem<engine::AudioSystem>()) {
        audio->SetMasterVolume(mute ? 0.0f : 1.0f);
    }
}

} // namespace BriskTemplate

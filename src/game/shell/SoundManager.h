// The table of named sounds. At start-up each entry gets its own audio source on the manager's
// object; scene events play a sound by name. The sound switch silences every source at once:
// the table's, and through the audio system's master volume every other source of the game.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace BriskTemplate {

struct Sound {
    std::string name;
    engine::AssetRef<engine::AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    /// Made at start-up, not set by the designer.
    engine::Ref<engine::AudioSource> source;

    static void Describe(engine::Schema<Sound>& s) {
        s.Field("name", &Sound::name).Doc("Name the game plays it by");
        s.Field("clip", &Sound::clip).Doc("Sound asset");
        s.Field("volume", &Sound::volume).Min(0.0f).Max(1.0f).Doc("Loudness, 0 to 1");
        s.Field("pitch", &Sound::pitch).Doc("Playback speed");
        s.Field("loop", &Sound::loop).Doc("Plays again from the start when it ends");
        s.Field("playOnAwake", &Sound::playOnAwake)
            .Doc("Starts playing when the sound manager starts");
    }
};

class SoundManager : public engine::Component {
public:
    std::vector<Sound> sounds;

    static engine::Ref<SoundManager> instance;

    static void Describe(engine::Schema<SoundManager>& s);
    void OnCreate() override;

    void Construct();
    /// Plays the first entry of that name (case-sensitive); an unknown name plays nothing.
    void Play(const std::string& name);
    /// Every source silent (mute) or at its entry's volume; every other source of the game
    /// silent or at its own.
    void AllSound(bool mute);
};

} // namespace BriskTemplate

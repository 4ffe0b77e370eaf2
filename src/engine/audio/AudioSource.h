// A sound player on a scene object: its clip, volume, pitch, loop, mute and play-on-awake
// flags. Play() starts the clip from the beginning (a playing source restarts); Stop() ends
// it; isPlaying() stays true until the clip has run out (never, while looping). Time runs on
// the frame's unscaled seconds, like sound itself, so a paused game (time scale 0) still
// plays its clicks.
//
// With playOnAwake set, a source starts at the end of the frame in which it became enabled
// on an active object (so a source added and configured in code during a frame plays at that
// frame's end). Disabling a source stops it. Every start is recorded in the trace as
// "sound" {clip}.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

namespace engine {

class AudioSource : public Component {
public:
    AssetRef<AudioClip> clip;
    float volume = 1; ///< 0..1
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;
    /// Silent but still playing (and still counted as playing).
    bool mute = false;

    static void Describe(Schema<AudioSource>& s);

    void Play();
    void Stop();
    bool isPlaying() const { return _playing; }
    /// Seconds into the clip.
    double time() const { return _time; }

    /// Advances by `seconds` of frame time (the audio system calls it).
    void Advance(double seconds);
    /// The gain, pitch and loop flag as the backend should have them.
    VoiceParams params() const;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;
    void OnCopiedFrom(const Component& source) override;

private:
    friend class AudioSystem;
    bool _playing = false;
    double _time = 0;
    bool _startPending = false; // play-on-awake check due at the end of this frame
    AudioBackend::Voice _voice = 0;
    VoiceParams _sent; // what the backend was last told
};

/// Sources enabled on active objects.
const std::vector<AudioSource*>& ActiveAudioSources();

} // namespace engine

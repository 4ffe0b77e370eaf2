/*
 * Ties the component name used in content to its class, and passes asset registration on.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace engine {

void RegisterAudioComponents() {
    RegisterComponent<AudioSource>("AudioSource");
}

void RegisterAudioAssets(AssetLibrary& library) {
    RegisterSoundKind(library);
}

} // namespace engine

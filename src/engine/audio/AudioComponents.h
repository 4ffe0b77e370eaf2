// Makes the audio module known to content: the AudioSource component and the "sound" asset
// kind (clips synthesized from content/sounds/*.json). The host calls both once at start-up.
#pragma once

namespace engine {

class AssetLibrary;

/// Once per process.
void RegisterAudioComponents();
/// Once per library.
void RegisterAudioAssets(AssetLibrary& library);

} // namespace engine

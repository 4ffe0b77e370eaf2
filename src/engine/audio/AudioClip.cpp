#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Synth.h"

namespace engine {

AudioClip::AudioClip(std::vector<int16_t> samples, int sampleRate)
    : _samples(std::move(samples)), _sampleRate(std::max(sampleRate, 1)) {}

double AudioClip::length() const {
    return static_cast<double>(_samples.size()) / static_cast<double>(_sampleRate);
}

namespace {

std::unique_ptr<Asset> LoadSound(const Value& file, AssetLoadContext& context) {
    SoundDescription description;
    static constexpr std::string_view kReserved[] = {"kind"};
    const TypeSchema& schema = SchemaOf<SoundDescription>();
    context.read.owner = "sound";
    schema.ReadObject(&description, file, context.read, kReserved);
    schema.Check(&description, context.read);
    for (size_t i = 0; i < description.layers.size(); ++i) {
        ReadContext::Scope scope(context.read, "layers[" + std::to_string(i) + "]");
        SchemaOf<SynthLayer>().Check(&description.layers[i], context.read);
    }
    if (!context.read.ok()) {
        return nullptr;
    }
    const std::vector<float> samples = Synthesize(description);
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        pcm[i] = static_cast<int16_t>(std::lround(Clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    }
    return std::make_unique<AudioClip>(std::move(pcm), kSynthSampleRate);
}

} // namespace

void RegisterSoundKind(AssetLibrary& library) {
    library.RegisterKind(AudioClip::kAssetKind, LoadSound);
}

} // namespace engine

/*
 * Holds a sound either as finished samples or as a description that samples() synthesizes once and
 * then discards. LoadSound turns a content file into the second form, so the length must come from
 * a separately stored sample count.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Synth.h"

namespace engine {

// A rate below 1 becomes 1, which keeps length() from dividing by zero.
AudioClip::AudioClip(std::vector<int16_t> samples, int sampleRate)
    : _samples(std::move(samples)), _sampleRate(std::max(sampleRate, 1)),
      _sampleCount(_samples.size()) {}

AudioClip::AudioClip(const SoundDescription& sound)
    : _sampleRate(kSynthSampleRate), _sampleCount(SynthesizedLength(sound)),
      _unmade(std::make_unique<SoundDescription>(sound)) {}

// Defined here because the header only forward-declares SoundDescription, and unique_ptr needs the
// complete type to delete it.
AudioClip::AudioClip(AudioClip&&) noexcept = default;
AudioClip& AudioClip::operator=(AudioClip&&) noexcept = default;
AudioClip::~AudioClip() = default;

const std::vector<int16_t>& AudioClip::samples() const {
    if (_unmade) {
        const std::vector<float> made = Synthesize(*_unmade);
        _samples.resize(made.size());
        for (size_t i = 0; i < made.size(); ++i) {
            // Clamping first keeps loud mixes from wrapping around: 1.7 becomes 32767, and -1
            // becomes -32767.
            _samples[i] = static_cast<int16_t>(std::lround(Clamp(made[i], -1.0f, 1.0f) * 32767.0f));
        }
        _unmade.reset();
    }
    return _samples;
}

double AudioClip::length() const {
    return static_cast<double>(_sampleCount) / static_cast<double>(_sampleRate);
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
        // Names the layer in its problems: the third one reads as "layers[2]".
        ReadContext::Scope scope(context.read, "layers[" + std::to_string(i) + "]");
        SchemaOf<SynthLayer>().Check(&description.layers[i], context.read);
    }
    // Tested after all the checks, so one load can report several problems.
    if (!context.read.ok()) {
        return nullptr;
    }
    return std::make_unique<AudioClip>(description);
}

} // namespace

void RegisterSoundKind(AssetLibrary& library) {
    library.RegisterKind(AudioClip::kAssetKind, LoadSound);
}

} // namespace engine

// Particles: small camera-facing quads emitted from the object, in bursts and continuously,
// pulled by gravity, slowed by drag, tinted over their life and drawn after the scene.
//
// A system plays for `duration` seconds (again and again while `looping`), emitting
// `rateOverTime` particles per second plus its bursts; it is playing from Play() until it has
// stopped emitting and its last particle has died. Stop() ends emission at once (the living
// particles fade out as usual); setting `looping` false while playing lets the current cycle
// finish. Particles live in world space and move on game (scaled) time.
//
// Content: { "type": "ParticleSystem", "preset": "confetti", "startSpeed": [6, 9] }. A preset
// fills every field that the file leaves at its default.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

enum class ParticlePreset { None, Confetti, Dust };
enum class EmitterShape { Point, Sphere, Cone, Box };
/// How one particle looks: a flat square (tumbling like paper while it spins) or a soft disc.
enum class ParticleLook { Square, SoftDisc };

struct ParticleBurst {
    float time = 0; ///< seconds into the cycle
    int count = 10;
    static void Describe(Schema<ParticleBurst>& s);
};

/// The designer's parameters (a base of the component so that content reads them directly).
struct ParticleParams {
    float duration = 5; ///< seconds of one cycle
    bool looping = true;
    bool playOnAwake = true;    ///< starts playing when created or enabled
    int maxParticles = 200;     ///< the pool, reserved once
    Vec2 startLifetime{5, 5};   ///< seconds, [min, max]
    Vec2 startSpeed{5, 5};      ///< units per second, [min, max]
    Vec2 startSize{1, 1};       ///< units, [min, max]
    Vec2 startRotation{0, 0};   ///< degrees, [min, max]
    Vec2 angularVelocity{0, 0}; ///< degrees per second, [min, max]
    /// One is picked at random for each particle; empty: white.
    std::vector<Color> startColors;
    /// Evenly spaced keys over a particle's life, multiplying its colour; empty: no change.
    std::vector<Color> colorOverLifetime;
    /// Evenly spaced keys over a particle's life, multiplying its size; empty: no change.
    std::vector<float> sizeOverLifetime;
    float gravityModifier = 0; ///< 1 = 9.81 units/s² downwards
    float drag = 0;            ///< per second: the speed falls as e^(-drag * seconds)
    float rateOverTime = 10;   ///< particles per second
    std::vector<ParticleBurst> bursts;
    EmitterShape shape = EmitterShape::Cone;
    float radius = 1;     ///< sphere and cone
    float coneAngle = 25; ///< degrees off the object's +z
    Vec3 boxSize{1, 1, 1};
    ParticleLook look = ParticleLook::SoftDisc;
};

/// The values a preset gives.
ParticleParams PresetParams(ParticlePreset preset);

struct Particle {
    Vec3 position;
    Vec3 velocity;
    Color color;     ///< start colour
    float size;      ///< start size
    float rotation;  ///< degrees about the view axis
    float spin;      ///< degrees per second
    float age;       ///< seconds
    float lifetime;  ///< seconds
    float flipPhase; ///< radians, for the tumbling look
};

class ParticleSystem : public Component, public ParticleParams {
public:
    ParticlePreset preset = ParticlePreset::None;

    ~ParticleSystem() override;
    static void Describe(Schema<ParticleSystem>& s);

    void Play();
    /// Stops emitting; with `clear` the living particles vanish too.
    void Stop(bool clear = false);
    void Clear();
    /// Emits `count` particles now, whether playing or not.
    void Emit(int count);
    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _emitting; }
    int particleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& particles() const { return _particles; }
    /// Current colour and size of a living particle (start values times the life curves).
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    /// Fills every parameter from a preset.
    void ApplyPreset(ParticlePreset which);

    /// Advances by `seconds` of game time (Update does it every frame).
    void Simulate(float seconds);

    /// Resolves the preset and makes the pool (see Component::OnPrepare).
    void OnPrepare() override;
    void OnCreate() override;
    void Update() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnCopiedFrom(const Component& source) override;

private:
    void EmitOne();
    void Reserve();
    /// Fills the fields left at their defaults from the preset, once.
    void ResolvePreset();
    void SortBursts();

    std::vector<Particle> _particles;
    Random _random;
    bool _playing = false;
    bool _emitting = false;
    float _cycleTime = 0;  // seconds into the current cycle
    float _emitCarry = 0;  // fraction of a particle owed by the rate
    size_t _nextBurst = 0; // first burst of this cycle not yet fired
    bool _seeded = false;
    std::optional<ParticlePreset> _resolvedPreset; // the preset the fields were filled from
    bool _waiting = false;                         // prepared, not yet created
};

/// Systems enabled on active objects.
const std::vector<ParticleSystem*>& ActiveParticleSystems();

} // namespace engine

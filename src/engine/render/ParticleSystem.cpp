/*
 * Runs particle effects on the CPU, from a designer's parameters to the particles a renderer
 * reads. A preset first fills the parameters, then the bursts are sorted and the pool is reserved,
 * in that order, because a preset can bring both bursts and a pool size. Each frame Update() calls
 * Simulate(), which ages and moves the living particles and then emits new ones through EmitOne()
 * into the reserved pool. Two process-wide values are shared by the systems: the list of active
 * ones, joined in OnActivate() and left in OnDeactivate(), and the count of prepared ones that the
 * list keeps room for.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace engine {

// The unnamed parameter only selects the overload. The numbers must match the enumerators' order
// in the header, and the table is static so that the returned span outlives the call.
std::span<const EnumEntry> EnumEntries(ParticlePreset) {
    static constexpr EnumEntry kEntries[] = {{"none", 0}, {"confetti", 1}, {"dust", 2}};
    return kEntries;
}
std::span<const EnumEntry> EnumEntries(EmitterShape) {
    static constexpr EnumEntry kEntries[] = {{"point", 0}, {"sphere", 1}, {"cone", 2}, {"box", 3}};
    return kEntries;
}
std::span<const EnumEntry> EnumEntries(ParticleLook) {
    static constexpr EnumEntry kEntries[] = {{"square", 0}, {"softDisc", 1}};
    return kEntries;
}

namespace {

constexpr float kGravity = 9.81f;

// Holds plain pointers and owns nothing. An entry leaves in OnDeactivate(), which therefore has to
// run before its system is destroyed.
std::vector<ParticleSystem*>& ActiveList() {
    static std::vector<ParticleSystem*> list;
    return list;
}

/// Systems prepared and not yet created: each may join the active list in play.
size_t& WaitingCount() {
    static size_t count = 0;
    return count;
}

// The two ends may come in either order. Equal ends draw no random number, so making a range fixed
// shifts the numbers that later draws get.
float RandomIn(Random& random, Vec2 range) {
    return range.x == range.y
               ? range.x
               : random.Range(std::min(range.x, range.y), std::max(range.x, range.y));
}

Color Hex(const char* text) {
    Color c{1, 1, 1, 1};
    ParseHexColor(text, c);
    return c;
}

/// Evenly spaced keys over 0..1, linearly interpolated.
template <class T> T SampleKeys(const std::vector<T>& keys, float t) {
    // A single key is constant over the whole life, and `keys.size() - 2` below would wrap around
    // for it. An empty list is not handled here: callers test for it first.
    if (keys.size() == 1) {
        return keys[0];
    }
    // With 4 keys and t = 0.5, `at` is 1.5, so the result lies halfway between keys 1 and 2. At t
    // = 1 the index is held at 2 and `f` becomes 1, which gives the last key without reading past
    // it.
    const float at = Clamp01(t) * static_cast<float>(keys.size() - 1);
    const size_t i = std::min(static_cast<size_t>(at), keys.size() - 2);
    const float f = at - static_cast<float>(i);
    return keys[i] + (keys[i + 1] - keys[i]) * f;
}

/// A direction within `degrees` of +z, uniform over the spherical cap.
Vec3 ConeDirection(Random& random, float degrees) {
    // Equal slices of a sphere's height have equal area, so a z drawn evenly between cosMax and 1
    // spreads directions evenly over the cap. At 180 degrees cosMax is -1 and the cap is the full
    // sphere. The max() below keeps rounding from handing sqrt a negative number.
    const float cosMax = std::cos(Clamp(degrees, 0.0f, 180.0f) * kDegToRad);
    const float z = 1.0f - random.Value() * (1.0f - cosMax);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const float a = random.Value() * 2.0f * kPi;
    return {r * std::cos(a), r * std::sin(a), z};
}

} // namespace

void ParticleBurst::Describe(Schema<ParticleBurst>& s) {
    s.Field("time", &ParticleBurst::time).Min(0.0f).Doc("Seconds into the cycle");
    s.Field("count", &ParticleBurst::count).Min(0).Doc("Particles emitted at once");
}

// Fields that a case does not set keep the ParticleParams defaults, so None gives the plain
// defaults.
ParticleParams PresetParams(ParticlePreset preset) {
    ParticleParams p;
    switch (preset) {
    case ParticlePreset::None:
        break;
    case ParticlePreset::Confetti:
        // Paper squares in the game's sand colours, shot up in one burst, fluttering down.
        p.duration = 1;
        p.looping = false;
        p.maxParticles = 150;
        p.startLifetime = {2.5f, 3.5f};
        p.startSpeed = {9, 15};
        p.startSize = {0.18f, 0.32f};
        p.startRotation = {0, 360};
        p.angularVelocity = {-360, 360};
        p.startColors = {Hex("#F2545B"), Hex("#F7C548"), Hex("#3C91E6"), Hex("#2EC4B6"),
                         Hex("#8E5DF5"), Hex("#A7D129"), Hex("#FF8FC7")};
        // Four keys split the life into thirds: full colour for the first two, then a fade to
        // clear. A particle living 3 seconds starts fading at 2.
        p.colorOverLifetime = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 0}};
        p.gravityModifier = 0.45f;
        p.drag = 1.6f;
        p.rateOverTime = 0;
        // The burst fits the pool of 150 with 40 places to spare, so a second burst fired while
        // all of the first still live adds only 40.
        p.bursts = {{0, 110}};
        p.shape = EmitterShape::Cone;
        p.radius = 0.4f;
        p.coneAngle = 30;
        p.look = ParticleLook::Square;
        break;
    case ParticlePreset::Dust:
        // A soft, slow cloud of sand-coloured puffs that swell and fade.
        p.duration = 1;
        p.looping = true;
        p.maxParticles = 80;
        p.startLifetime = {0.6f, 1.2f};
        p.startSpeed = {0.4f, 1.4f};
        p.startSize = {0.25f, 0.55f};
        p.startRotation = {0, 360};
        p.angularVelocity = {-30, 30};
        p.startColors = {Color(0.93f, 0.86f, 0.72f, 0.55f), Color(0.85f, 0.76f, 0.6f, 0.5f)};
        // Alpha rises to full over the first third of the life, eases to 0.6 by the second and
        // reaches 0 at the end, so puffs neither pop in nor out.
        p.colorOverLifetime = {{1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 0.6f}, {1, 1, 1, 0}};
        p.sizeOverLifetime = {0.6f, 1.0f, 1.3f};
        // Negative, so the puffs drift upwards at about 0.2 units/s².
        p.gravityModifier = -0.02f;
        p.drag = 1.0f;
        p.rateOverTime = 30;
        p.shape = EmitterShape::Sphere;
        p.radius = 0.3f;
        p.look = ParticleLook::SoftDisc;
        break;
    }
    return p;
}

void ParticleSystem::Describe(Schema<ParticleSystem>& s) {
    s.Field("preset", &ParticleSystem::preset)
        .Doc("Fills the fields left at their defaults from a ready-made effect");
    s.Field("duration", &ParticleSystem::duration).Above(0.0f).Doc("Seconds of one emission cycle");
    s.Field("looping", &ParticleSystem::looping).Doc("Starts a new cycle at the end of each");
    s.Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Doc("Starts playing when the object is created or enabled");
    s.Field("maxParticles", &ParticleSystem::maxParticles)
        .Min(1)
        .Max(100000)
        .Doc("Most particles alive at once");
    s.Field("startLifetime", &ParticleSystem::startLifetime)
        .Doc("Seconds a particle lives, [min, max]");
    s.Field("startSpeed", &ParticleSystem::startSpeed).Doc("Units per second at birth, [min, max]");
    s.Field("startSize", &ParticleSystem::startSize).Doc("Size at birth in units, [min, max]");
    s.Field("startRotation", &ParticleSystem::startRotation)
        .Doc("Rotation at birth in degrees, [min, max]");
    s.Field("angularVelocity", &ParticleSystem::angularVelocity)
        .Doc("Spin in degrees per second, [min, max]");
    s.Field("startColors", &ParticleSystem::startColors)
        .Doc("One is picked at random for each particle; empty: white");
    s.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Doc("Colours spread evenly over a particle's life, multiplying its own; empty: no change");
    s.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .Doc(
            "Factors spread evenly over a particle's life, multiplying its size; empty: no change");
    s.Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Doc("Gravity on the particles: 1 is 9.81 units/s² downwards");
    s.Field("drag", &ParticleSystem::drag)
        .Min(0.0f)
        .Doc("Slowing per second: speed falls as e^(-drag × seconds)");
    s.Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Min(0.0f)
        .Doc("Particles emitted per second");
    s.Field("bursts", &ParticleSystem::bursts).Doc("Extra particles at set moments of each cycle");
    s.Field("shape", &ParticleSystem::shape).Doc("Where particles start and which way they fly");
    s.Field("radius", &ParticleSystem::radius)
        .Min(0.0f)
        .Doc("Radius of the sphere or cone emitter");
    s.Field("coneAngle", &ParticleSystem::coneAngle)
        .Min(0.0f)
        .Max(180.0f)
        .Doc("Spread of the cone emitter, degrees off the object's +z");
    s.Field("boxSize", &ParticleSystem::boxSize).Doc("Size of the box emitter");
    s.Field("look", &ParticleSystem::look)
        .Doc("How a particle is drawn: a soft disc or a tumbling square");
    // Both ends are checked because RandomIn() accepts them in either order, so either one may be
    // the lower bound.
    s.Rule([](const ParticleSystem& p) -> std::string {
        return p.startLifetime.x > 0 && p.startLifetime.y > 0 ? ""
                                                              : "startLifetime: must be above 0";
    });
    s.Method("Play", &ParticleSystem::Play);
    s.Method("Clear", &ParticleSystem::Clear);
}

// A system destroyed between OnPrepare() and OnCreate() gives back its place in the count, or
// later reserves would keep room for it.
ParticleSystem::~ParticleSystem() {
    if (_waiting) {
        --WaitingCount(); // gone without being shown
    }
}

// Overwrites every parameter, including those set by hand, but leaves the living particles and the
// playback state alone. Recording the preset as resolved stops OnCreate() from filling fields
// again. No preset has more than one burst, so no sort is needed here.
void ParticleSystem::ApplyPreset(ParticlePreset which) {
    preset = which;
    static_cast<ParticleParams&>(*this) = PresetParams(which);
    _resolvedPreset = which;
    Reserve();
}

void ParticleSystem::ResolvePreset() {
    // Once per preset: one set after the system was prepared is resolved when it is created.
    if (_resolvedPreset == preset) {
        return;
    }
    // Before the first call the optional is empty and equals no preset, so even None gets recorded
    // here.
    _resolvedPreset = preset;
    if (preset == ParticlePreset::None) {
        return;
    }
    // Fields the designer left at their defaults take the preset's values.
    const ParticleParams d;
    const ParticleParams p = PresetParams(preset);
    ParticleParams& self = *this;
    // A field counts as untouched when it equals its default, even if content wrote that value: a
    // duration of 5 under confetti becomes 1. Fields filled by an earlier preset no longer equal
    // their defaults, so a later preset leaves those as they are.
    auto take = [](auto& field, const auto& dflt, const auto& fromPreset) {
        if (field == dflt) {
            field = fromPreset;
        }
    };
    take(self.duration, d.duration, p.duration);
    take(self.looping, d.looping, p.looping);
    take(self.playOnAwake, d.playOnAwake, p.playOnAwake);
    take(self.maxParticles, d.maxParticles, p.maxParticles);
    take(self.startLifetime, d.startLifetime, p.startLifetime);
    take(self.startSpeed, d.startSpeed, p.startSpeed);
    take(self.startSize, d.startSize, p.startSize);
    take(self.startRotation, d.startRotation, p.startRotation);
    take(self.angularVelocity, d.angularVelocity, p.angularVelocity);
    take(self.startColors, d.startColors, p.startColors);
    take(self.colorOverLifetime, d.colorOverLifetime, p.colorOverLifetime);
    take(self.sizeOverLifetime, d.sizeOverLifetime, p.sizeOverLifetime);
    take(self.gravityModifier, d.gravityModifier, p.gravityModifier);
    take(self.drag, d.drag, p.drag);
    take(self.rateOverTime, d.rateOverTime, p.rateOverTime);
    take(self.shape, d.shape, p.shape);
    take(self.radius, d.radius, p.radius);
    take(self.coneAngle, d.coneAngle, p.coneAngle);
    take(self.boxSize, d.boxSize, p.boxSize);
    take(self.look, d.look, p.look);
    // ParticleBurst has no equality operator for take() to use. The default list is empty, so
    // testing for that comes to the same.
    if (self.bursts.empty()) {
        self.bursts = p.bursts;
    }
}

// Simulate() walks the bursts with one index and stops at the first that is not yet due, so they
// must be in time order. Bursts with equal times keep the order they were given in.
void ParticleSystem::SortBursts() {
    const auto earlier = [](const ParticleBurst& a, const ParticleBurst& b) {
        return a.time < b.time;
    };
    // A stable sort takes a buffer from the heap even for a sorted list.
    if (!std::is_sorted(bursts.begin(), bursts.end(), earlier)) {
        std::stable_sort(bursts.begin(), bursts.end(), earlier);
    }
}

void ParticleSystem::OnPrepare() {
    // Shown later, in play (a burst waiting in a pool): the preset is resolved and the pool and
    // its place among the active systems are made now, so that switching it on allocates
    // nothing.
    ResolvePreset();
    SortBursts();
    Reserve();
    _waiting = true;
    ++WaitingCount();
    std::vector<ParticleSystem*>& active = ActiveList();
    // The count already includes this system. With 3 active and 2 waiting there is room for 5, so
    // the push_back in OnActivate() need not reallocate.
    active.reserve(active.size() + WaitingCount());
}

void ParticleSystem::OnCreate() {
    if (_waiting) {
        _waiting = false;
        --WaitingCount();
    }
    ResolvePreset();
    if (!_seeded) {
        // Each system has its own generator, so that particles never shift the game's own
        // random numbers; the object's slot makes it the same run after run.
        _random.Seed(0x9E3779B97F4A7C15ull ^
                     (static_cast<uint64_t>(Id().index) * 0x100000001B3ull));
        _seeded = true;
    }
    // For a prepared system this repeats at little cost: a sorted list is left alone and a large
    // enough pool is kept. It matters when fields were changed after OnPrepare().
    SortBursts();
    Reserve();
}

void ParticleSystem::Update() {
    Simulate(world().time.deltaTime());
}

void ParticleSystem::OnActivate() {
    ActiveList().push_back(this);
    if (playOnAwake) {
        Play();
    }
}

// Play() resets the cycle clock, the carry and the burst index, so they can stay as they are here.
// Without playOnAwake, a system enabled again stays silent until Play() is called.
void ParticleSystem::OnDeactivate() {
    auto& list = ActiveList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // A disabled system keeps nothing on screen, like an inactive object.
    _playing = _emitting = false;
    _particles.clear();
}

void ParticleSystem::OnCopiedFrom(const Component& source) {
    // A copy starts afresh: it plays on its own when it wakes, if it should.
    (void)source;
    _particles.clear();
    // Were both flags left true, Play() would return at once and the cycle would not start from
    // its beginning.
    _playing = _emitting = false;
}

// Grows the pool but never shrinks it. The lower limit of 1 keeps a negative maxParticles from
// turning into a huge size_t.
void ParticleSystem::Reserve() {
    const size_t cap = static_cast<size_t>(std::max(maxParticles, 1));
    if (_particles.capacity() < cap) {
        _particles.reserve(cap);
    }
}

// Does nothing while emission is running. Once emission has ended, a call starts a new cycle and
// fires the bursts again, even if particles of the last one still live.
void ParticleSystem::Play() {
    if (_playing && _emitting) {
        return;
    }
    _playing = _emitting = true;
    _cycleTime = 0;
    _emitCarry = 0;
    _nextBurst = 0;
}

// Simulate() does not look at `_playing`, so particles left alive go on moving and ageing after
// this.
void ParticleSystem::Stop(bool clear) {
    _playing = _emitting = false;
    if (clear) {
        Clear();
    }
}

void ParticleSystem::Clear() {
    _particles.clear();
}

// Particles beyond the free room are dropped silently, and a count of zero or less does nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        EmitOne();
    }
}

void ParticleSystem::EmitOne() {
    // Both limits are needed because maxParticles can change after Reserve(): lowering it takes
    // effect at once, while raising it is bounded by the room already reserved. Before the first
    // Reserve() the capacity is 0 and nothing is emitted.
    if (static_cast<int>(_particles.size()) >= maxParticles ||
        _particles.size() >= _particles.capacity()) {
        return; // the pool is full: never allocate in a frame
    }
    Vec3 local{0, 0, 0};
    Vec3 dir{0, 0, 1};
    switch (shape) {
    case EmitterShape::Point:
        dir = ConeDirection(_random, 180);
        break;
    case EmitterShape::Sphere:
        dir = ConeDirection(_random, 180);
        // The volume within a distance grows with its cube, so the cube root fills the ball
        // evenly: a draw of 0.125 lands at half the radius. The offset follows `dir`, so particles
        // fly straight outwards.
        local = dir * (radius * std::cbrt(_random.Value()));
        break;
    case EmitterShape::Cone: {
        dir = ConeDirection(_random, coneAngle);
        const float a = _random.Value() * 2.0f * kPi;
        // Starts lie on a flat disc at the cone's base. The square root spreads them evenly by
        // area: a draw of 0.25 lands at half the radius.
        const float r = radius * std::sqrt(_random.Value());
        local = {r * std::cos(a), r * std::sin(a), 0};
        break;
    }
    case EmitterShape::Box:
        local = {(_random.Value() - 0.5f) * boxSize.x, (_random.Value() - 0.5f) * boxSize.y,
                 (_random.Value() - 0.5f) * boxSize.z};
        dir = {0, 0, 1};
        break;
    }
    Particle p{};
    // Position and velocity are turned into world space once, at birth, so moving the object later
    // does not drag living particles along.
    p.position = transform().TransformPoint(local);
    p.velocity = transform().TransformDirection(dir) * RandomIn(_random, startSpeed);
    p.color =
        startColors.empty()
            ? Color(1, 1, 1, 1)
            : startColors[std::min(
                  static_cast<size_t>(_random.Value() * static_cast<float>(startColors.size())),
                  startColors.size() - 1)];
    p.size = RandomIn(_random, startSize);
    p.rotation = RandomIn(_random, startRotation);
    p.spin = RandomIn(_random, angularVelocity);
    p.age = 0;
    // The floor keeps age / lifetime from dividing by zero in ColorOf() and SizeOf().
    p.lifetime = std::max(RandomIn(_random, startLifetime), 1e-3f);
    // A random start keeps the squares of one burst from tumbling in step.
    p.flipPhase = _random.Value() * 2.0f * kPi;
    _particles.push_back(p);
}

// Living particles move before new ones are emitted, so a newborn stays at its start position with
// age 0 until the next call.
void ParticleSystem::Simulate(float seconds) {
    if (seconds < 0) {
        return;
    }
    // Age and move the living particles; the dead are swapped out.
    const Vec3 gravity{0, -kGravity * gravityModifier, 0};
    // An exponential makes the slowing independent of frame length: two steps of half a second
    // multiply to the same factor as one of a second.
    const float keep = drag > 0 ? std::exp(-drag * seconds) : 1.0f;
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, and `i` stays put so that it is aged and moved in
            // its turn. Particles are therefore in no lasting order of age.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravity * seconds) * keep;
        p.position += p.velocity * seconds;
        p.rotation += p.spin * seconds;
        p.flipPhase += seconds * 7.0f;
        ++i;
    }
    if (_emitting) {
        float from = _cycleTime;
        float to = _cycleTime + seconds;
        // A long frame may span several short cycles; each fires its bursts once.
        for (int cycles = 0; cycles < 64; ++cycles) {
            const float end = std::min(to, duration);
            // The comparison is strict, so a burst due exactly at `end` waits for the next step,
            // and one timed at or after `duration` does not fire.
            while (_nextBurst < bursts.size() && bursts[_nextBurst].time < end) {
                Emit(bursts[_nextBurst].count);
                ++_nextBurst;
            }
            // The carry keeps fractions between frames. At 10 per second and 60 frames per second
            // each frame adds about 0.17, so a particle comes out roughly every sixth frame.
            _emitCarry += rateOverTime * (end - from);
            const int n = static_cast<int>(_emitCarry);
            _emitCarry -= static_cast<float>(n);
            Emit(n);
            if (to < duration) {
                _cycleTime = to;
                break;
            }
            // Because `looping` is read only at the end of a cycle, clearing it during play lets
            // the current cycle finish.
            if (!looping) {
                _emitting = false;
                _cycleTime = duration;
                break;
            }
            // With a duration of 1, a cycle time of 0.9 and a step of 0.3, `to` is 1.2: the first
            // pass covers 0.9 to 1 and the second 0 to 0.2.
            to -= duration;
            from = 0;
            _nextBurst = 0;
            _cycleTime = to;
        }
    }
    if (!_emitting && _particles.empty()) {
        _playing = false;
    }
}

// The empty test is required, since SampleKeys() needs at least one key.
Color ParticleSystem::ColorOf(const Particle& p) const {
    return colorOverLifetime.empty() ? p.color
                                     : p.color * SampleKeys(colorOverLifetime, p.age / p.lifetime);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return sizeOverLifetime.empty() ? p.size
                                    : p.size * SampleKeys(sizeOverLifetime, p.age / p.lifetime);
}

// This is the live list, not a copy: enabling or disabling a system while walking it changes it
// underfoot.
const std::vector<ParticleSystem*>& ActiveParticleSystems() {
    return ActiveList();
}

} // namespace engine

// The tween update: timing (delays, loops, yoyo), starting and finishing, driving sequences'
// timelines, and reading and writing the values of every kind of tween, with the shake's swing
// path. It is one file because it is one loop, run for every tween every frame: kept together,
// the compiler can inline the common steps into each other.
//
// Re-entrancy is the theme here: any callback may start, kill or complete tweens (this one
// included), or kill them all. So no reference into `records` is held across a callback, and
// after each one the record's generation is compared to tell whether it still lives.
//
// Values are interpolated as a * (1 - e) + b * e, which lands exactly on b at e = 1 (the
// shorter a + (b - a) * e may miss it by a rounding step), so a finished tween leaves exactly
// the value it was asked for.
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenPool.h"

namespace engine {

using namespace tween_detail;

namespace {

struct Timing {
    int64_t loop;
    float u; // progress within the loop, 0..1, before the ease and the yoyo turn
    bool finished;
};

Timing TimingAt(const Record& r, double local, bool complete) {
    if (r.duration <= 0) {
        // Zero length ends at once, even when looping for ever (it could never end otherwise).
        return {r.loops > 0 ? r.loops - 1 : 0, 1.0f, true};
    }
    const double loops = local * r.rate; // multiplying: this runs for every tween every frame
    if (complete) {
        return {r.loops > 0 ? r.loops - 1 : static_cast<int64_t>(loops), 1.0f, true};
    }
    const auto loop = static_cast<int64_t>(loops + kTimeEpsilon * r.rate); // local >= 0
    if (r.loops > 0 && loop >= r.loops) {
        return {r.loops - 1, 1.0f, true};
    }
    const double u = loops - static_cast<double>(loop);
    return {loop, static_cast<float>(u < 0 ? 0 : (u > 1 ? 1 : u)), false};
}

bool IsBackward(const Record& r, int64_t loop) {
    return r.loopKind == LoopKind::Yoyo && (loop & 1) != 0;
}

bool LiveId(ObjectId id) {
    if (id.index == 0) {
        return true;
    }
    const Object* o = registry::Resolve(id);
    return o != nullptr && o->IsLive();
}

Vec4 Mix(Vec4 a, Vec4 b, float e) {
    return a * (1.0f - e) + b * e;
}
float Mix(float a, float b, float e) {
    return a * (1.0f - e) + b * e;
}

Vec4 FromQuat(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Quat ToQuat(Vec4 v) {
    return Quat(v.w, v.x, v.y, v.z);
}
Vec3 Xyz(Vec4 v) {
    return {v.x, v.y, v.z};
}

/// EulerToQuat written out (Z, then X, then Y): one sine and cosine per axis, for the tweens
/// that turn through Euler angles every frame.
Quat EulerRotation(Vec3 degrees) {
    const Vec3 h = degrees * (kDegToRad * 0.5f);
    const float cx = std::cos(h.x), sx = std::sin(h.x);
    const float cy = std::cos(h.y), sy = std::sin(h.y);
    const float cz = std::cos(h.z), sz = std::sin(h.z);
    // (about y) * (about x), then * (about z).
    const float aw = cy * cx, ax = cy * sx, ay = sy * cx, az = -sy * sx;
    return Quat(aw * cz - az * sz, ax * cz + ay * sz, ay * cz - ax * sz, aw * sz + az * cz);
}

/// Most full turns spin about one axis (a gear about z, a presser about y); then the other two
/// angles make a fixed rotation, worked out once, and each update needs one sine and cosine.
void PrepareFullTurn(Record& r) {
    r.components = 0;
    if (r.from.x == r.to.x && r.from.y == r.to.y) {
        r.components = kAxisZ; // Y * X fixed, then Z
        r.extra = FromQuat(EulerRotation({r.from.x, r.from.y, 0}));
    } else if (r.from.x == r.to.x && r.from.z == r.to.z) {
        r.components = kAxisY; // Y, then the fixed X * Z
        r.extra = FromQuat(EulerRotation({r.from.x, 0, r.from.z}));
    }
}

Quat FullTurn(const Record& r, float e) {
    const Vec3 angles = Xyz(r.from) * (1.0f - e) + Xyz(r.to) * e;
    switch (r.components) {
    case kAxisZ: {
        const float h = angles.z * (kDegToRad * 0.5f);
        return ToQuat(r.extra) * Quat(std::cos(h), 0, 0, std::sin(h));
    }
    case kAxisY: {
        const float h = angles.y * (kDegToRad * 0.5f);
        return Quat(std::cos(h), 0, std::sin(h), 0) * ToQuat(r.extra);
    }
    default:
        return EulerRotation(angles);
    }
}

/// Sets up the shortest turn from `from` to `to`: `to` on the near side, and in `extra` the
/// angle between them and 1 / its sine, so each update needs two sines only.
void PrepareSlerp(Record& r, Quat from, Quat to) {
    float d = glm::dot(from, to);
    if (d < 0) {
        to = -to;
        d = -d;
    }
    const float angle = std::acos(std::min(d, 1.0f));
    r.from = FromQuat(from);
    r.to = FromQuat(to);
    r.extra = Vec4(angle, angle > 1e-3f ? 1.0f / std::sin(angle) : 0.0f, 0, 0);
}

/// Not clamped: an overshooting ease swings past the end and back.
Quat ShortestTurn(const Record& r, float e) {
    const Quat a = ToQuat(r.from);
    const Quat b = ToQuat(r.to);
    if (e == 1.0f) {
        return b; // exactly the rotation asked for, not one rounding step off
    }
    const float angle = r.extra.x;
    if (angle <= 1e-3f) {
        return glm::normalize(a * (1.0f - e) + b * e);
    }
    return a * (std::sin((1.0f - e) * angle) * r.extra.y) + b * (std::sin(e * angle) * r.extra.y);
}

Transform& TransformOf(const Record& r) {
    // Transform tweens are aimed at a scene object, checked to exist before every write.
    return static_cast<SceneObject*>(registry::Resolve(r.target))->transform();
}

Transform& TransformOf(Object* target) {
    return static_cast<SceneObject*>(target)->transform();
}

Vec3 ReadVector(const Transform& t, Slot slot) {
    switch (slot) {
    case Slot::Position:
        return t.position();
    case Slot::LocalPosition:
        return t.localPosition();
    default:
        return t.localScale();
    }
}

void WriteVector(Transform& t, Slot slot, Vec3 v) {
    switch (slot) {
    case Slot::Position:
        t.SetPosition(v);
        break;
    case Slot::LocalPosition:
        t.SetLocalPosition(v);
        break;
    default:
        t.SetLocalScale(v);
        break;
    }
}

/// Writes the components in `mask`, keeping the others as they are.
void WriteVectorMasked(Transform& t, Slot slot, Vec3 v, uint8_t mask) {
    if ((mask & 7) != 7) {
        const Vec3 current = ReadVector(t, slot);
        for (int axis = 0; axis < 3; ++axis) {
            if ((mask & (1 << axis)) == 0) {
                v[axis] = current[axis];
            }
        }
    }
    WriteVector(t, slot, v);
}

Quat ReadRotation(const Transform& t, Slot slot) {
    return slot == Slot::Rotation ? t.rotation() : t.localRotation();
}

void WriteRotation(Transform& t, Slot slot, Quat q) {
    if (slot == Slot::Rotation) {
        t.SetRotation(q);
    } else {
        t.SetLocalRotation(q);
    }
}

// ValueAccess functions, stored type-erased and cast back by the number of components.
template <class T> using Getter = T (*)(Object&, const void*);
template <class T> using Setter = void (*)(Object&, const void*, T);

Vec4 ReadValue(const Record& r, Object& o) {
    switch (r.components) {
    case 1:
        return {reinterpret_cast<Getter<float>>(r.get)(o, r.context), 0, 0, 0};
    case 2:
        return {reinterpret_cast<Getter<Vec2>>(r.get)(o, r.context), 0, 0};
    case 3:
        return {reinterpret_cast<Getter<Vec3>>(r.get)(o, r.context), 0};
    default:
        return reinterpret_cast<Getter<Color>>(r.get)(o, r.context);
    }
}

void WriteValue(const Record& r, Object& o, Vec4 v) {
    switch (r.components) {
    case 1:
        reinterpret_cast<Setter<float>>(r.set)(o, r.context, v.x);
        break;
    case 2:
        reinterpret_cast<Setter<Vec2>>(r.set)(o, r.context, Vec2(v));
        break;
    case 3:
        reinterpret_cast<Setter<Vec3>>(r.set)(o, r.context, Vec3(v));
        break;
    default:
        reinterpret_cast<Setter<Color>>(r.set)(o, r.context, v);
        break;
    }
}

// ---- shake path ---------------------------------------------------------------------------

uint32_t Hash(uint32_t seed, uint32_t peak, uint32_t salt) {
    uint64_t x = (static_cast<uint64_t>(seed) << 32) ^ (static_cast<uint64_t>(peak) << 3) ^ salt;
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return static_cast<uint32_t>((x ^ (x >> 31)) >> 32);
}

float Uniform(uint32_t h) {
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

Vec3 UnitVector(uint32_t a, uint32_t b) {
    const float z = 2.0f * Uniform(a) - 1.0f;
    const float phi = 2.0f * kPi * Uniform(b);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Vec3 BaseDirection(uint32_t seed) {
    return UnitVector(Hash(seed, 0, 0), Hash(seed, 0, 1));
}

/// Direction of swing `peak` (1..): straight back from the previous one, strayed by up to
/// `randomness` degrees.
Vec3 PeakDirection(uint32_t seed, Vec3 base, int peak, float randomness) {
    const auto p = static_cast<uint32_t>(peak);
    const Vec3 straight = (peak & 1) ? base : -base;
    if (randomness <= 0) {
        return straight;
    }
    Vec3 axis = glm::cross(base, UnitVector(Hash(seed, p, 2), Hash(seed, p, 3)));
    if (glm::length(axis) < 1e-4f) {
        axis = glm::cross(base, std::fabs(base.x) < 0.9f ? kRight : kUp);
    }
    const float angle = randomness * Uniform(Hash(seed, p, 4));
    return AngleAxis(angle, axis) * straight;
}

} // namespace

namespace tween_detail {

Vec3 ShakeOffset(const Record& r, float progress, Extras& cache) {
    const int peaks = r.peaks;
    const int segments = peaks + 1; // from rest, through each peak, back to rest
    const float x = Clamp01(progress) * static_cast<float>(segments);
    const int k = std::min(static_cast<int>(x), segments - 1);
    const float f = x - static_cast<float>(k);
    if (cache.shakeSegment != k) {
        if (cache.shakeSegment < 0) {
            cache.shakeBase = BaseDirection(r.seed);
        }
        const bool fadeOut = r.mode != 0;
        const Vec3 strength = Xyz(r.extra);
        auto peakAt = [&](int i) -> Vec3 {
            if (i <= 0 || i > peaks) {
                return Vec3(0);
            }
            const float amplitude =
                fadeOut ? 1.0f - static_cast<float>(i - 1) / static_cast<float>(peaks) : 1.0f;
            return PeakDirection(r.seed, cache.shakeBase, i, r.extra.w) * strength * amplitude;
        };
        // Frame by frame the swing moves on by one: its start is the last one's end.
        cache.shakeFrom =
            cache.shakeSegment >= 0 && k == cache.shakeSegment + 1 ? cache.shakeTo : peakAt(k);
        cache.shakeTo = peakAt(k + 1);
        cache.shakeSegment = k;
    }
    return cache.shakeFrom * (1.0f - f) + cache.shakeTo * f;
}

} // namespace tween_detail

void TweenSystem::Impl::ReadStart(Record& r) {
    const bool from = (r.flags & kFrom) != 0;
    switch (r.kind) {
    case Kind::Vector:
    case Kind::Jump: {
        const Vec4 current(ReadVector(TransformOf(r), r.slot), 0);
        r.from = from ? r.to : current;
        r.to = from ? current : r.to;
        break;
    }
    case Kind::Rotation: {
        const Quat current = ReadRotation(TransformOf(r), r.slot);
        const Vec3 given = Xyz(r.to);
        switch (static_cast<RotateMode>(r.mode)) {
        case RotateMode::Shortest:
            PrepareSlerp(r, from ? EulerToQuat(given) : current,
                         from ? current : EulerToQuat(given));
            break;
        case RotateMode::FullTurn:
            r.from = Vec4(from ? given : QuatToEuler(current), 0);
            r.to = Vec4(from ? QuatToEuler(current) : given, 0);
            PrepareFullTurn(r);
            break;
        case RotateMode::LocalAxisAdd:
            // From: start turned by the amount and turn back to where it stands.
            r.from = FromQuat(from ? current * EulerToQuat(given) : current);
            r.to = Vec4(from ? -given : given, 0);
            break;
        }
        break;
    }
    case Kind::Shake: {
        const Transform& t = TransformOf(r);
        r.from = r.slot == Slot::LocalRotation ? FromQuat(t.localRotation())
                                               : Vec4(ReadVector(t, r.slot), 0);
        break;
    }
    case Kind::Value: {
        const Vec4 current = ReadValue(r, *registry::Resolve(r.target));
        r.from = from ? r.to : current;
        r.to = from ? current : r.to;
        break;
    }
    case Kind::FloatCallback:
        if (from) {
            std::swap(r.from, r.to);
        }
        break;
    case Kind::Sequence:
    case Kind::Callback:
        break;
    }
}

namespace {

// The kinds other than plain vectors write out of line ([[gnu::noinline]]), so the common
// case does not pay for their stack frames.

[[gnu::noinline]] void WriteRotationTween(const Record& r, float e, Object* target) {
    Quat q;
    switch (static_cast<RotateMode>(r.mode)) {
    case RotateMode::Shortest:
        q = ShortestTurn(r, e);
        break;
    case RotateMode::FullTurn:
        q = FullTurn(r, e);
        break;
    default: // LocalAxisAdd
        q = ToQuat(r.from) * EulerRotation(Xyz(r.to) * e);
        break;
    }
    WriteRotation(TransformOf(target), r.slot, q);
}

[[gnu::noinline]] void WriteJump(const Record& r, float e, Object* target, uint8_t mask) {
    Vec3 p = Xyz(Mix(r.from, r.to, e));
    const float phase = Clamp01(e) * r.extra.y; // hops done so far
    const float f = phase - std::floor(phase);
    p.y += r.extra.x * 4.0f * f * (1.0f - f); // a parabola per hop, peaking at `power`
    WriteVectorMasked(TransformOf(target), r.slot, p, mask);
}

[[gnu::noinline]] void WriteShake(const Record& r, float e, Object* target, uint8_t mask,
                                  Extras& cache) {
    const Vec3 offset = ShakeOffset(r, e, cache);
    Transform& t = TransformOf(target);
    if (r.slot == Slot::LocalRotation) {
        t.SetLocalRotation(ToQuat(r.from) * EulerRotation(offset));
    } else {
        WriteVectorMasked(t, r.slot, Xyz(r.from) + offset, mask);
    }
}

[[gnu::noinline]] void WriteValueTween(const Record& r, float e, Object& target, uint8_t mask) {
    Vec4 v = Mix(r.from, r.to, e);
    const auto all = static_cast<uint8_t>((1u << r.components) - 1);
    if (mask != all) {
        const Vec4 current = ReadValue(r, target);
        for (int c = 0; c < 4; ++c) {
            if ((mask & (1 << c)) == 0) {
                v[c] = current[c];
            }
        }
    }
    WriteValue(r, target, v);
}

} // namespace

bool TweenSystem::Impl::Write(uint32_t index, float e, Object* target) {
    const Record& r = records[index];
    const auto mask = static_cast<uint8_t>(r.axes & ~r.suppressed);
    if (mask == 0) {
        return true; // every channel it drives belongs to a newer tween (or it drives none)
    }
    if (!target && r.target.index != 0) {
        target = registry::Resolve(r.target);
    }
    switch (r.kind) {
    case Kind::Vector:
        WriteVectorMasked(TransformOf(target), r.slot, Xyz(r.from) * (1.0f - e) + Xyz(r.to) * e,
                          mask);
        return true;
    case Kind::Rotation:
        WriteRotationTween(r, e, target);
        return true;
    case Kind::Jump:
        WriteJump(r, e, target, mask);
        return true;
    case Kind::Shake:
        WriteShake(r, e, target, mask, ExtrasOf(index));
        return true;
    case Kind::Value:
        WriteValueTween(r, e, *target, mask);
        return true;
    case Kind::FloatCallback:
        return WriteNumber(index, e);
    case Kind::Sequence:
    case Kind::Callback:
        break;
    }
    return true;
}

bool TweenSystem::Impl::WriteNumber(uint32_t index, float e) {
    const Record& r = records[index];
    const uint32_t generation = r.generation;
    const float value = Mix(r.from.x, r.to.x, e);
    FloatSetter& setter = ExtrasOf(index).setter;
    if (setter) {
        if (!CanRunCode(index)) {
            return false;
        }
        ++callbackDepth;
        setter(value);
        --callbackDepth;
    }
    return records[index].generation == generation;
}

// ---- running ------------------------------------------------------------------------------

void TweenSystem::Impl::RunList(TweenUpdate update, float seconds) {
    ++passDepth;
    std::vector<UpdateEntry>& list = lists[static_cast<int>(update)];
    // Tweens listed during the loop (made by callbacks) wait for the next update.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        const UpdateEntry entry = list[i];
        const Record& r = records[entry.index];
        if (r.ticket != entry.ticket || (r.flags & kPaused) != 0) {
            continue;
        }
        Object* target = nullptr;
        if (!Reachable(entry.index, target)) {
            Kill(entry.index);
            continue;
        }
        const double position = r.position + seconds;
        if (!SteadyStep(entry.index, position, target)) {
            GoTo(entry.index, position, false, target);
        }
    }
    --passDepth;
    Collect();
}

bool TweenSystem::Impl::SteadyStep(uint32_t index, double position, Object* target) {
    // Most updates of most tweens are this: running, no sequence, no OnUpdate, not at the end.
    // They skip GoTo's bookkeeping for starts, callbacks and ends.
    Record& r = records[index];
    if (r.state != State::Running || r.kind == Kind::Sequence || (r.flags & kHasUpdate) != 0) {
        return false;
    }
    const Timing timing = TimingAt(r, position - r.delay, false);
    if (timing.finished) {
        return false;
    }
    r.position = position;
    const float progress = IsBackward(r, timing.loop) ? 1.0f - timing.u : timing.u;
    Write(index, EaseValue(r.ease, progress), target);
    return true;
}

bool TweenSystem::Impl::GoTo(uint32_t index, double position, bool complete, Object* target) {
    const uint32_t generation = records[index].generation;
    records[index].position = position;
    if (records[index].state == State::Waiting) {
        if (!complete && position + kTimeEpsilon < records[index].delay) {
            return true;
        }
        if (!Start(index)) {
            return false;
        }
    }
    const Record& r = records[index];
    const Timing timing = TimingAt(r, std::max(0.0, position - r.delay), complete);
    const bool backward = IsBackward(r, timing.loop);
    const float progress = backward ? 1.0f - timing.u : timing.u;
    const bool alive = r.kind == Kind::Sequence
                           ? DriveSequence(index, timing.loop, progress * r.duration, backward)
                           : Write(index, EaseValue(r.ease, progress), target);
    if (!alive || records[index].generation != generation) {
        return false;
    }
    if (records[index].flags & kHasUpdate) {
        if (!CanRunCode(index)) {
            return false;
        }
        Invoke(ExtrasOf(index).onUpdate);
        if (records[index].generation != generation) {
            return false;
        }
    }
    return timing.finished ? Finish(index) : true;
}

bool TweenSystem::Impl::Start(uint32_t index) {
    Record& r = records[index];
    const uint32_t generation = r.generation;
    r.state = State::Running;
    r.rate = r.duration > 0 ? 1.0f / r.duration : 0.0f;
    if ((r.flags & kValuesRead) == 0) {
        ReadStart(r);
        r.flags |= kValuesRead;
    }
    Claim(index);
    if (r.flags & kHasStart) {
        if (!CanRunCode(index)) {
            return false;
        }
        Invoke(ExtrasOf(index).onStart);
        return records[index].generation == generation;
    }
    return true;
}

bool TweenSystem::Impl::Finish(uint32_t index) {
    const uint32_t generation = records[index].generation;
    const bool hasComplete = (records[index].flags & kHasComplete) != 0;
    if (hasComplete && !CanRunCode(index)) {
        return false;
    }
    Release(index);
    if (records[index].flags & kNested) {
        // A step's end is only the end of its part of this pass; the sequence goes on.
        records[index].flags |= kPassDone;
        if (hasComplete) {
            Invoke(ExtrasOf(index).onComplete);
        }
        return records[index].generation == generation;
    }
    Kill(index); // marks it dead (and its steps) before OnComplete, so re-entry finds it gone
    if (hasComplete) {
        Invoke(ExtrasOf(index).onComplete);
    }
    return false;
}

bool TweenSystem::Impl::DriveSequence(uint32_t index, int64_t loop, float tau, bool backward) {
    const Record& s = records[index];
    if (s.passLoop != loop) {
        if (s.passLoop >= 0) {
            // Close the pass under way first, so its steps end (and call back) in order.
            const bool wasBackward = IsBackward(s, s.passLoop);
            if (!DrivePass(index, wasBackward ? 0.0f : s.duration, wasBackward)) {
                return false;
            }
        }
        BeginPass(index, loop);
    }
    return DrivePass(index, tau, backward);
}

void TweenSystem::Impl::BeginPass(uint32_t index, int64_t loop) {
    records[index].passLoop = loop;
    for (uint32_t c = records[index].firstChild; c != kNoRecord; c = records[c].nextSibling) {
        Release(c);
        Record& step = records[c];
        step.state = State::Waiting;
        step.position = 0;
        step.flags &= static_cast<uint16_t>(~(kPassDone | kRewound));
        step.passLoop = -1;
    }
}

bool TweenSystem::Impl::DrivePass(uint32_t index, float tau, bool backward) {
    const uint32_t generation = records[index].generation;
    if (!backward) {
        for (uint32_t c = records[index].firstChild; c != kNoRecord;) {
            const Record& step = records[c];
            if (step.startInParent > tau + kTimeEpsilon) {
                break; // steps are sorted by start
            }
            const uint32_t next = step.nextSibling;
            if ((step.flags & kPassDone) == 0) {
                GoTo(c, tau - step.startInParent, false);
                if (records[index].generation != generation) {
                    return false;
                }
            }
            c = next;
        }
        return true;
    }
    // Backward (a yoyo loop of the sequence): only values are written, latest steps first.
    for (uint32_t c = records[index].lastChild; c != kNoRecord;) {
        Record& step = records[c];
        const uint32_t previous = step.prevSibling;
        if ((step.flags & kRewound) == 0) {
            if ((step.flags & kValuesRead) == 0) {
                step.flags |= kRewound; // never ran: nothing to take back
            } else if (tau <= step.startInParent + SpanOf(step) + kTimeEpsilon) {
                if ((step.flags & kClaimed) == 0) {
                    Claim(c);
                }
                WriteAt(c, tau - step.startInParent);
                if (records[index].generation != generation) {
                    return false;
                }
                if (tau <= records[c].startInParent + kTimeEpsilon) {
                    records[c].flags |= kRewound;
                    Release(c);
                }
            }
        }
        c = previous;
    }
    return true;
}

bool TweenSystem::Impl::WriteAt(uint32_t index, double local) {
    const Record& r = records[index];
    const Timing timing = TimingAt(r, std::max(0.0, local - r.delay), false);
    const bool ownBackward = IsBackward(r, timing.loop);
    const float progress = ownBackward ? 1.0f - timing.u : timing.u;
    if (r.kind == Kind::Sequence) {
        // Travelling back through a sequence that itself runs forward on this loop.
        return DriveSequence(index, timing.loop, progress * r.duration, !ownBackward);
    }
    return Write(index, EaseValue(r.ease, progress), nullptr);
}

bool TweenSystem::Impl::Alive(uint32_t index) const {
    const Record& r = records[index];
    if (!LiveId(r.target) || !LiveId(r.link)) {
        return false;
    }
    for (uint32_t c = r.firstChild; c != kNoRecord; c = records[c].nextSibling) {
        if (!Alive(c)) {
            return false;
        }
    }
    return true;
}

bool TweenSystem::Impl::Reachable(uint32_t index, Object*& target) const {
    // Only whether the objects still exist: asking whether one is marked for destruction
    // reads its memory, a cache miss per tween and frame. A tween may so write to an object
    // marked this frame (it stays in memory until the frame ends) and dies on the next update,
    // when the object is gone; its callbacks are guarded by CanRunCode.
    const Record& r = records[index];
    if (r.target.index != 0) {
        target = registry::Resolve(r.target);
        if (!target) {
            return false;
        }
    }
    if (r.link.index != 0 && !registry::Resolve(r.link)) {
        return false;
    }
    Object* unused = nullptr;
    for (uint32_t c = r.firstChild; c != kNoRecord; c = records[c].nextSibling) {
        if (!Reachable(c, unused)) {
            return false;
        }
    }
    return true;
}

bool TweenSystem::Impl::CanRunCode(uint32_t index) {
    const uint32_t root = Root(index);
    if (Alive(root)) {
        return true;
    }
    Kill(root); // something it is aimed at or linked to was destroyed: end without a word
    return false;
}

bool TweenSystem::Impl::AimsAt(uint32_t index, ObjectId id) const {
    const Record& r = records[index];
    if ((r.target.index != 0 && r.target == id) ||
        (r.targetObject.index != 0 && r.targetObject == id)) {
        return true;
    }
    for (uint32_t c = r.firstChild; c != kNoRecord; c = records[c].nextSibling) {
        if (AimsAt(c, id)) {
            return true;
        }
    }
    return false;
}

void TweenSystem::Impl::Invoke(TweenCallback& callback) {
    ++callbackDepth;
    callback();
    --callbackDepth;
}

} // namespace engine

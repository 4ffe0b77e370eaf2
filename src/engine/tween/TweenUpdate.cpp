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
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

[[gnu::always_inline]] inline Timing TimingAt(const Record& r, const Cold& c, double local,
                                              bool complete) {
    if (c.duration <= 0) {
        // Zero length ends at once, even when looping for ever (it could never end otherwise).
        return {c.loops > 0 ? c.loops - 1 : 0, 1.0f, true};
    }
    const double loops = local * r.rate; // multiplying: this runs for every tween every frame
    if (complete) {
        return {c.loops > 0 ? c.loops - 1 : static_cast<int64_t>(loops), 1.0f, true};
    }
    const auto loop = static_cast<int64_t>(loops + kTimeEpsilon * r.rate); // local >= 0
    if (c.loops > 0 && loop >= c.loops) {
        return {c.loops - 1, 1.0f, true};
    }
    const double u = loops - static_cast<double>(loop);
    return {loop, static_cast<float>(u < 0 ? 0 : (u > 1 ? 1 : u)), false};
}

/// A sequence's loop number as its pass keeps it.
int32_t PassLoop(int64_t loop) {
    return loop > INT32_MAX ? INT32_MAX : static_cast<int32_t>(loop);
}

/// The bound on (local time * rate) below which a record is still in `loop` (see
/// Record::limit): TimingAt finds the loop from that product plus kTimeEpsilon * rate, so the
/// bound is loop + 1 less that, less a margin far above the rounding of either sum. Updates
/// within the margin of a loop's end go the long way, which gives the same numbers.
double LoopLimit(const Record& r, int64_t loop) {
    const double slack = kTimeEpsilon * r.rate;
    if (loop < 0 || loop >= (int64_t{1} << 30) || !(slack < 0.5)) {
        return kNoLimit; // floor(limit) must be the loop: never trusted out here
    }
    const double end = static_cast<double>(loop) + 1.0;
    return end - slack - 1e-12 * end;
}

[[gnu::always_inline]] inline bool IsBackward(const Cold& c, int64_t loop) {
    return c.loopKind == LoopKind::Yoyo && (loop & 1) != 0;
}

bool LiveId(ObjectId id) {
    if (id.index == 0) {
        return true;
    }
    const Object* o = registry::Resolve(id);
    return o != nullptr && o->IsLive();
}

/// `u < 0 ? 0 : u` in one instruction where there is one (the compiler does not see it).
[[gnu::always_inline]] inline double AtLeastZero(double u) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(0.0), _mm_set_sd(u))); // 0 > u ? 0 : u
#else
    return u < 0 ? 0 : u;
#endif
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
/// A vector tween's value. Written out by component: the same sums as glm's operators, which
/// the compiler does not always inline into the update.
[[gnu::always_inline]] inline Vec3 Lerp3(const VectorPayload& v, float e) {
    const float k = 1.0f - e;
    return Vec3(v.from.x * k + v.to.x * e, v.from.y * k + v.to.y * e, v.from.z * k + v.to.z * e);
}

/// Sine and cosine of one angle (radians) together, inline: the library's call costs as much as
/// the rest of a turning tween's update. The angle is brought to within a quarter turn of 0 by
/// the nearest multiple of pi / 2, taken off in three parts so that no precision is lost for
/// the angles tweens turn through (up to thousands of turns); then short polynomials give both
/// to about a unit in the last place. Angles past that go to the library.
struct SinCos {
    float s;
    float c;
};
[[gnu::always_inline]] inline SinCos SinCosOf(float x) {
    if (!(std::fabs(x) < 16384.0f)) {
        return {std::sin(x), std::cos(x)}; // huge or not a number
    }
    // Rounded to the nearest whole number by adding and taking off 1.5 * 2^23, which leaves
    // no fraction bits: quicker than converting to an integer and back, on which all else waits.
    const float fk = (x * 0.636619772367581343f + 12582912.0f) - 12582912.0f; // x * 2 / pi
    const auto k = static_cast<int>(fk);
    float r = x - fk * 1.5703125f;
    r -= fk * 4.837512969970703125e-4f;
    r -= fk * 7.54978995489188216e-8f;
    const float r2 = r * r;
    const float s =
        r + r * r2 * (-1.6666654611e-1f + r2 * (8.3321608736e-3f + r2 * -1.9515295891e-4f));
    const float c =
        1.0f - 0.5f * r2 +
        r2 * r2 *
            (4.166664568298827e-2f + r2 * (-1.388731625493765e-3f + r2 * 2.443315711809948e-5f));
    // Which quarter turn: (s, c) turned by k quarters.
    const bool swap = (k & 1) != 0;
    const float sinv = swap ? c : s;
    const float cosv = swap ? s : c;
    return {(k & 2) != 0 ? -sinv : sinv, ((k + 1) & 2) != 0 ? -cosv : cosv};
}

/// EulerToQuat written out (Z, then X, then Y): one sine and cosine per axis, for the tweens
/// that turn through Euler angles every frame.
Quat EulerRotation(Vec3 degrees) {
    const Vec3 h = degrees * (kDegToRad * 0.5f);
    const SinCos x = SinCosOf(h.x), y = SinCosOf(h.y), z = SinCosOf(h.z);
    const float cx = x.c, sx = x.s, cy = y.c, sy = y.s, cz = z.c, sz = z.s;
    // (about y) * (about x), then * (about z).
    const float aw = cy * cx, ax = cy * sx, ay = sy * cx, az = -sy * sx;
    return Quat(aw * cz - az * sz, ax * cz + ay * sz, ay * cz - ax * sz, aw * sz + az * cz);
}

/// A turn of `degrees` about one axis: EulerRotation with the other two angles zero, in one
/// sine and cosine.
Quat AxisTurn(uint8_t axis, float degrees) {
    const float h = degrees * (kDegToRad * 0.5f);
    const SinCos t = SinCosOf(h);
    const float c = t.c, s = t.s;
    switch (axis) {
    case kAxisX:
        return Quat(c, s, 0, 0);
    case kAxisY:
        return Quat(c, 0, s, 0);
    default:
        return Quat(c, 0, 0, s);
    }
}

// Products with a turn about y or z, written out without the terms that are zero: the same
// numbers glm's product gives, for a third of its multiplications.
Quat TimesZTurn(Quat p, float c, float s) { // p * (c, 0, 0, s)
    return Quat(p.w * c - p.z * s, p.x * c + p.y * s, p.y * c - p.x * s, p.w * s + p.z * c);
}
Quat YTurnTimes(float c, float s, Quat q) { // (c, 0, s, 0) * q
    return Quat(c * q.w - s * q.y, c * q.x + s * q.z, c * q.y + s * q.w, c * q.z - s * q.x);
}

/// Most full turns spin about one axis (a gear about z, a presser about y); then the other two
/// angles make a fixed rotation, worked out once, and each update needs one sine and cosine.
void PrepareFullTurn(Cold& r) {
    r.components = 0;
    if (r.from.x == r.to.x && r.from.y == r.to.y) {
        r.components = kAxisZ; // Y * X fixed, then Z
        r.extra = FromQuat(EulerRotation({r.from.x, r.from.y, 0}));
    } else if (r.from.x == r.to.x && r.from.z == r.to.z) {
        r.components = kAxisY; // Y, then the fixed X * Z
        r.extra = FromQuat(EulerRotation({r.from.x, 0, r.from.z}));
    }
}

/// A turn about the object's own axes by Euler degrees: most turn about one axis only.
void PrepareLocalAxisAdd(Cold& r) {
    const Vec3 d = Xyz(r.to);
    r.components = d.y == 0 && d.z == 0   ? kAxisX
                   : d.x == 0 && d.z == 0 ? kAxisY
                   : d.x == 0 && d.y == 0 ? kAxisZ
                                          : 0;
}

/// Sets up the shortest turn from `from` to `to`: `to` on the near side, the angle between
/// them, and the unit rotation at right angles to `from` in their plane, so that each update
/// is from * cos + that * sin of one angle. The angle comes from both legs (atan2) rather than
/// from the cosine alone, which is coarse for small turns: then cos and sin of it land on `to`.
/// Turns too small to need that (by the cosine, as ever) blend straight; angle 0 marks them.
void PrepareSlerp(Cold& r, Quat from, Quat to) {
    float d = glm::dot(from, to);
    if (d < 0) {
        to = -to;
        d = -d;
    }
    r.from = FromQuat(from);
    r.to = FromQuat(to);
    r.angle = 0;
    r.extra = Vec4(0);
    if (std::acos(std::min(d, 1.0f)) > 1e-3f) {
        const Quat across = to - from * d;
        const float length = glm::length(across);
        r.angle = std::atan2(length, d);
        r.extra = FromQuat(across * (1.0f / length));
    }
}

/// Not clamped: an overshooting ease swings past the end and back.
[[gnu::always_inline]] inline Quat ShortestTurn(const Cold& r, float e) {
    if (e == 1.0f) {
        return ToQuat(r.to); // exactly the rotation asked for, not one rounding step off
    }
    if (r.angle == 0) {
        return glm::normalize(ToQuat(r.from) * (1.0f - e) + ToQuat(r.to) * e);
    }
    const float a = e * r.angle;
    const SinCos t = SinCosOf(a);
    return ToQuat(r.from) * t.c + ToQuat(r.extra) * t.s;
}

Transform& TransformOf(Object* target) {
    return static_cast<SceneObject*>(target)->transform();
}

// A root's world position is its local one (the world matrix would only copy it out): read
// and write that, so that reading a moved root does not rebuild its matrix.

[[gnu::always_inline]] inline Vec3 ReadVector(const Transform& t, Slot slot) {
    switch (slot) {
    case Slot::Position:
        return t.parent() ? t.position() : t.localPosition();
    case Slot::LocalPosition:
        return t.localPosition();
    default:
        return t.localScale();
    }
}

[[gnu::always_inline]] inline void WriteVector(Transform& t, Slot slot, Vec3 v) {
    switch (slot) {
    case Slot::Position:
        if (t.parent()) {
            t.SetPosition(v);
        } else {
            t.SetLocalPosition(v);
        }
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
[[gnu::always_inline]] inline void WriteVectorMasked(Transform& t, Slot slot, Vec3 v,
                                                     uint8_t mask) {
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
    return slot == Slot::Rotation && t.parent() ? t.rotation() : t.localRotation();
}

// Inline and by reference: a quaternion passed by value goes over two registers and is read
// back whole from the stack, a stalled load on every turning tween's update. Every rotation a
// tween writes is made of unit rotations, so it is of unit length to rounding already.
/// `world`: the world rotation (kWorldRotation) rather than the local one.
[[gnu::always_inline]] inline void WriteRotation(Transform& t, bool world, const Quat& q) {
    if (world && t.parent()) {
        t.SetRotation(q);
    } else {
        t.SetLocalRotationUnit(q);
    }
}

// ValueAccess functions, stored type-erased and cast back by the number of components.
template <class T> using Getter = T (*)(Object&, const void*);
template <class T> using Setter = void (*)(Object&, const void*, T);

/// `get`: the record's getter.
Vec4 ReadValue(const Cold& r, void (*get)(), Object& o) {
    const void* context = r.value.context;
    switch (r.components) {
    case 1:
        return {reinterpret_cast<Getter<float>>(get)(o, context), 0, 0, 0};
    case 2:
        return {reinterpret_cast<Getter<Vec2>>(get)(o, context), 0, 0};
    case 3:
        return {reinterpret_cast<Getter<Vec3>>(get)(o, context), 0};
    default:
        return reinterpret_cast<Getter<Color>>(get)(o, context);
    }
}

void WriteValue(const Cold& r, Object& o, Vec4 v) {
    switch (r.components) {
    case 1:
        reinterpret_cast<Setter<float>>(r.value.set)(o, r.value.context, v.x);
        break;
    case 2:
        reinterpret_cast<Setter<Vec2>>(r.value.set)(o, r.value.context, Vec2(v));
        break;
    case 3:
        reinterpret_cast<Setter<Vec3>>(r.value.set)(o, r.value.context, Vec3(v));
        break;
    default:
        reinterpret_cast<Setter<Color>>(r.value.set)(o, r.value.context, v);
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

Vec3 ShakePeak(const Cold& r, Vec3 base, int i) {
    if (i <= 0 || i > r.peaks) {
        return Vec3(0); // at rest before the first swing and after the last
    }
    const bool fadeOut = r.mode != 0;
    const float amplitude =
        fadeOut ? 1.0f - static_cast<float>(i - 1) / static_cast<float>(r.peaks) : 1.0f;
    return PeakDirection(r.seed, base, i, r.extra.w) * Xyz(r.extra) * amplitude;
}

void PrepareShake(const Cold& r, Vec3* path) {
    const Vec3 base = BaseDirection(r.seed);
    for (int i = 0; i <= r.peaks + 1; ++i) {
        path[i] = ShakePeak(r, base, i);
    }
}

// ---- shake paths ----------------------------------------------------------------------------

ShakePaths::ShakePaths() : _free(32), _carved(32, 0) {
    _points.reserve(1024);
    // A path given back goes on its class's list: room for as many as were ever carved, so
    // that a shake which ends never allocates.
    for (std::vector<uint32_t>& free : _free) {
        free.reserve(64);
    }
}

int ShakePaths::SizeClass(int points) {
    int c = 2;
    while ((1 << c) < points) {
        ++c;
    }
    return c;
}

uint32_t ShakePaths::Allocate(int points) {
    std::vector<uint32_t>& free = _free[static_cast<size_t>(SizeClass(points))];
    if (!free.empty()) {
        const uint32_t at = free.back();
        free.pop_back();
        return at;
    }
    uint32_t& carved = _carved[static_cast<size_t>(SizeClass(points))];
    if (++carved > free.capacity()) {
        free.reserve(static_cast<size_t>(carved) * 2);
    }
    const auto at = static_cast<uint32_t>(_points.size());
    _points.resize(_points.size() + (size_t{1} << SizeClass(points)));
    return at;
}

void ShakePaths::Free(uint32_t at, int points) {
    _free[static_cast<size_t>(SizeClass(points))].push_back(at);
}

} // namespace tween_detail

namespace {

Op OpOf(Kind kind, const Cold& r) {
    switch (kind) {
    case Kind::Vector:
        return r.slot == Slot::Position        ? Op::Position
               : r.slot == Slot::LocalPosition ? Op::LocalPosition
                                               : Op::LocalScale;
    case Kind::Rotation:
        switch (static_cast<RotateMode>(r.mode)) {
        case RotateMode::Shortest:
            return Op::ShortestTurn;
        case RotateMode::FullTurn:
            return r.components == kAxisZ   ? Op::FullTurnZ
                   : r.components == kAxisY ? Op::FullTurnY
                                            : Op::FullTurnEuler;
        case RotateMode::LocalAxisAdd:
            return r.components != 0 ? Op::AxisAdd : Op::AxisAddEuler;
        }
        return Op::None;
    case Kind::Jump:
        return Op::Jump;
    case Kind::Shake:
        return r.slot == Slot::LocalRotation ? Op::ShakeRotation
               : r.slot == Slot::LocalScale  ? Op::ShakeScale
                                             : Op::ShakePosition;
    case Kind::Value:
        if (r.components == 1) {
            return r.value.set == reinterpret_cast<void (*)()>(&SetFloatField) ? Op::Field
                                                                               : Op::ValueFloat;
        }
        return Op::Value;
    case Kind::FloatCallback:
        return Op::Number;
    case Kind::Sequence:
    case Kind::Callback:
        break;
    }
    return Op::None;
}

} // namespace

void TweenSystem::Impl::ReadStart(uint32_t index) {
    Record& h = records[index];
    Cold& r = cold[index];
    const bool from = (h.flags & kFrom) != 0;
    // By id: a step keeps no pointer to its object.
    Object* target = r.target.index != 0 ? registry::Resolve(r.target) : nullptr;
    switch (h.kind) {
    case Kind::Vector:
    case Kind::Jump: {
        const Vec4 current(ReadVector(TransformOf(target), r.slot), 0);
        r.from = from ? r.to : current;
        r.to = from ? current : r.to;
        break;
    }
    case Kind::Rotation: {
        const Quat current = ReadRotation(TransformOf(target), r.slot);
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
            PrepareLocalAxisAdd(r);
            break;
        }
        break;
    }
    case Kind::Shake: {
        const Transform& t = TransformOf(target);
        r.from = r.slot == Slot::LocalRotation ? FromQuat(t.localRotation())
                                               : Vec4(ReadVector(t, r.slot), 0);
        if (r.peaks <= kMaxShakePathPeaks) {
            r.path = shakePaths.Allocate(r.peaks + 2);
            PrepareShake(r, shakePaths.At(r.path));
        }
        break;
    }
    case Kind::Value: {
        const Vec4 current = ReadValue(r, r.get, *target);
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
    h.op = OpOf(h.kind, r);
    Compile(index);
}

void TweenSystem::Impl::Compile(uint32_t index) {
    Record& h = records[index];
    const Cold& r = cold[index];
    if (r.slot == Slot::Rotation) {
        h.flags |= kWorldRotation;
    }
    if (h.kind != Kind::Sequence) {
        h.dispatch = DispatchOf(h.op, h.ease);
    }
    switch (h.op) {
    case Op::Position:
    case Op::LocalPosition:
    case Op::LocalScale:
    case Op::FullTurnEuler:
        h.vector = {Xyz(r.from), Xyz(r.to)};
        break;
    case Op::FullTurnZ:
        h.turn = {r.extra, r.from.z, r.to.z};
        break;
    case Op::FullTurnY:
        h.turn = {r.extra, r.from.y, r.to.y};
        break;
    case Op::AxisAdd: {
        const int axis = r.components == kAxisX ? 0 : (r.components == kAxisY ? 1 : 2);
        h.axis = {r.from, r.to[axis], r.components};
        break;
    }
    case Op::ShakePosition:
    case Op::ShakeScale:
    case Op::ShakeRotation:
        h.shake = {r.from, r.path, r.peaks};
        break;
    case Op::ValueFloat:
        h.setter = {reinterpret_cast<void (*)(Object&, const void*, float)>(r.value.set),
                    r.value.context, r.from.x, r.to.x};
        break;
    case Op::Field:
        // The context is the caller's own non-const field, handed through as a const word.
        h.field = {const_cast<float*>(static_cast<const float*>(r.value.context)), r.from.x,
                   r.to.x};
        break;
    case Op::Number:
        h.number.from = r.from.x;
        h.number.to = r.to.x;
        h.number.call = SetterOf(index).PlainInvoker(h.number.capture);
        break;
    // These read Cold: their values do not fit.
    case Op::ShortestTurn:
    case Op::AxisAddEuler:
    case Op::Jump:
    case Op::Value:
    case Op::None:
        break;
    }
}

namespace {

// The rarer writes go out of line ([[gnu::noinline]]), so that the common ones, inline in the
// update loop, do not pay for their stack frames.

/// The turns through several Euler angles at once: three sines and cosines.
[[gnu::noinline]] void WriteFullTurnEuler(const Record& h, float e, Object* target) {
    const Quat q = EulerRotation(h.vector.from * (1.0f - e) + h.vector.to * e);
    WriteRotation(TransformOf(target), (h.flags & kWorldRotation) != 0, q);
}

[[gnu::noinline]] void WriteAxisAddEuler(const Cold& r, float e, Object* target) {
    const Quat q = ToQuat(r.from) * EulerRotation(Xyz(r.to) * e);
    WriteRotation(TransformOf(target), r.slot == Slot::Rotation, q);
}

[[gnu::noinline]] void WriteShortestTurn(const Cold& r, float e, Object* target) {
    WriteRotation(TransformOf(target), r.slot == Slot::Rotation, ShortestTurn(r, e));
}

[[gnu::noinline]] void WriteJump(const Cold& r, float e, Object* target, uint8_t mask) {
    Vec3 p = Xyz(Mix(r.from, r.to, e));
    const float phase = Clamp01(e) * r.extra.y; // hops done so far
    const float f = phase - std::floor(phase);
    p.y += r.extra.x * 4.0f * f * (1.0f - f); // a parabola per hop, peaking at `power`
    WriteVectorMasked(TransformOf(target), r.slot, p, mask);
}

/// A shake too long to keep its swings works out the two ends of the one under way.
[[gnu::noinline]] void SwingEnds(const Cold& r, int k, Vec3& from, Vec3& to) {
    const Vec3 base = BaseDirection(r.seed);
    from = ShakePeak(r, base, k);
    to = ShakePeak(r, base, k + 1);
}

/// Zero at both ends of the shake, swinging through its peaks between. `cold`: the record's
/// cold part, read only by a shake too long to keep its swings.
[[gnu::always_inline]] inline Vec3 ShakeOffset(const ShakePayload& s, const Cold& cold, float e,
                                               const Vec3* path) {
    const int segments = s.peaks + 1; // from rest, through each peak, back to rest
    const float x = Clamp01(e) * static_cast<float>(segments);
    const int k = std::min(static_cast<int>(x), segments - 1);
    const float f = x - static_cast<float>(k);
    Vec3 from, to;
    if (path) {
        from = path[k];
        to = path[k + 1];
    } else {
        SwingEnds(cold, k, from, to);
    }
    return from * (1.0f - f) + to * f;
}

[[gnu::noinline]] void WriteShakeRotation(const ShakePayload& s, const Cold& cold, float e,
                                          Object* target, const Vec3* path) {
    TransformOf(target).SetLocalRotationUnit(ToQuat(s.from) *
                                             EulerRotation(ShakeOffset(s, cold, e, path)));
}

[[gnu::noinline]] void WriteValueTween(const Cold& r, float e, Object& target, uint8_t mask) {
    Vec4 v = Mix(r.from, r.to, e);
    const auto all = static_cast<uint8_t>((1u << r.components) - 1);
    if (mask != all) {
        const Vec4 current = ReadValue(r, r.get, target);
        for (int c = 0; c < 4; ++c) {
            if ((mask & (1 << c)) == 0) {
                v[c] = current[c];
            }
        }
    }
    WriteValue(r, target, v);
}

} // namespace

// ---- the update ---------------------------------------------------------------------------

namespace {

using Impl = TweenSystem::Impl;

/// What is known of a record's `target` and `link` pointers when it writes.
enum class Check : uint8_t {
    None,       // nothing: they are looked up as needed
    ThisUpdate, // this update's check found them, and callbacks may have run since
    Fresh,      // the check found them just now: a record at the top of its tree, no sequence
    Live,       // as Fresh, and they are known to be live (no destruction asked for since)
};

/// CanRunCode's answer for a record at the top of its tree from what this update's check found
/// (`target`, `link`): 1 its objects are live, 0 one is not, -1 that does not settle it (a step,
/// a sequence whose steps are aimed elsewhere, or linked anew since the check).
[[gnu::always_inline]] inline int LiveByCheck(const Impl& impl, uint32_t index,
                                              const Object* target, const Object* link) {
    const Record& r = impl.records[index];
    if ((r.flags & kNested) != 0 ||
        (impl.FirstChild(index) != kNoRecord && (r.flags & kStepsCovered) == 0) ||
        impl.cold[index].link != (link ? link->Id() : ObjectId{})) {
        return -1;
    }
    return (!target || target->IsLive()) && (!link || link->IsLive()) ? 1 : 0;
}

/// Hands a FloatCallback's number to its setter; false when that ended the tween (or found one
/// of its objects destroyed). `check` tells what `target` and `link` are.
[[gnu::noinline]] bool WriteNumber(Impl& impl, uint32_t index, float e, Object* target,
                                   const Object* link, Check check) {
    const Record& r = impl.records[index];
    const float value = Mix(r.number.from, r.number.to, e);
    FloatSetter& setter = impl.SetterOf(index);
    if (setter) {
        // Just checked, nothing can have changed it: its target and link are all there is.
        const int live = check == Check::Fresh
                             ? ((!target || target->IsLive()) && (!link || link->IsLive()) ? 1 : 0)
                         : check == Check::ThisUpdate ? LiveByCheck(impl, index, target, link)
                                                      : -1;
        if (live == 0) {
            impl.Kill(index); // what CanRunCode does
            return false;
        }
        if (live < 0 && !impl.CanRunCode(index)) {
            return false;
        }
        ++impl.callbackDepth;
        setter(value);
        --impl.callbackDepth;
    }
    // Killed by its setter's code? (Its slot cannot be reused while a setter can run.)
    return impl.records[index].state != State::Dead;
}

const Vec3* ShakePath(Impl& impl, const ShakePayload& s) {
    return s.path != kNoPath ? impl.shakePaths.At(s.path) : nullptr;
}

/// Writes the value at eased progress `e`; false when a setter's code killed it. `target` may
/// be null: it is then looked up.
[[gnu::always_inline]] inline bool Write(Impl& impl, uint32_t index, float e, Object* target,
                                         const Object* link = nullptr, Check check = Check::None) {
    const Record& r = impl.records[index];
    const uint8_t mask = r.mask;
    if (mask == 0) {
        return true; // every channel it drives belongs to a newer tween (or it drives none)
    }
    if (!target && r.op != Op::Number && r.op != Op::None) {
        target = registry::Resolve(impl.cold[index].target);
    }
    const bool world = (r.flags & kWorldRotation) != 0;
    switch (r.op) {
    case Op::Position:
        WriteVectorMasked(TransformOf(target), Slot::Position, Lerp3(r.vector, e), mask);
        return true;
    case Op::LocalPosition:
        WriteVectorMasked(TransformOf(target), Slot::LocalPosition, Lerp3(r.vector, e), mask);
        return true;
    case Op::LocalScale:
        WriteVectorMasked(TransformOf(target), Slot::LocalScale, Lerp3(r.vector, e), mask);
        return true;
    case Op::ShortestTurn:
        WriteShortestTurn(impl.cold[index], e, target);
        return true;
    case Op::FullTurnZ: {
        const SinCos h = SinCosOf(Mix(r.turn.from, r.turn.to, e) * (kDegToRad * 0.5f));
        WriteRotation(TransformOf(target), world, TimesZTurn(ToQuat(r.turn.fixed), h.c, h.s));
        return true;
    }
    case Op::FullTurnY: {
        const SinCos h = SinCosOf(Mix(r.turn.from, r.turn.to, e) * (kDegToRad * 0.5f));
        WriteRotation(TransformOf(target), world, YTurnTimes(h.c, h.s, ToQuat(r.turn.fixed)));
        return true;
    }
    case Op::AxisAdd:
        WriteRotation(TransformOf(target), world,
                      ToQuat(r.axis.from) * AxisTurn(r.axis.axis, r.axis.degrees * e));
        return true;
    case Op::FullTurnEuler:
        WriteFullTurnEuler(r, e, target);
        return true;
    case Op::AxisAddEuler:
        WriteAxisAddEuler(impl.cold[index], e, target);
        return true;
    case Op::Jump:
        WriteJump(impl.cold[index], e, target, mask);
        return true;
    case Op::ShakePosition:
        WriteVectorMasked(TransformOf(target), Slot::LocalPosition,
                          Xyz(r.shake.from) +
                              ShakeOffset(r.shake, impl.cold[index], e, ShakePath(impl, r.shake)),
                          mask);
        return true;
    case Op::ShakeScale:
        WriteVectorMasked(TransformOf(target), Slot::LocalScale,
                          Xyz(r.shake.from) +
                              ShakeOffset(r.shake, impl.cold[index], e, ShakePath(impl, r.shake)),
                          mask);
        return true;
    case Op::ShakeRotation:
        WriteShakeRotation(r.shake, impl.cold[index], e, target, ShakePath(impl, r.shake));
        return true;
    case Op::Value:
        WriteValueTween(impl.cold[index], e, *target, mask);
        return true;
    // One component: the mask is all of it here.
    case Op::ValueFloat:
        r.setter.set(*target, r.setter.context, Mix(r.setter.from, r.setter.to, e));
        return true;
    case Op::Field:
        *r.field.field = Mix(r.field.from, r.field.to, e);
        return true;
    case Op::Number:
        return WriteNumber(impl, index, e, target, link, check);
    case Op::None:
        break;
    }
    return true;
}

/// The per-update check by id: the objects of the record and its steps still exist. Only
/// whether they exist: asking whether one is marked for destruction reads its memory, a cache
/// miss per tween and frame. A tween may so write to an object marked this frame (it stays in
/// memory until the frame ends) and dies on the next update, when the object is gone; its
/// callbacks are guarded by CanRunCode.
[[gnu::always_inline]] inline bool Reachable(const Impl& impl, uint32_t index, Object*& target,
                                             Object*& link) {
    const Record& r = impl.records[index];
    const Cold& c = impl.cold[index];
    if (c.target.index != 0) {
        target = registry::Resolve(c.target);
        if (!target) {
            return false;
        }
    }
    if (c.link.index != 0) {
        link = registry::Resolve(c.link);
        if (!link) {
            return false;
        }
    }
    // Only a sequence has steps.
    return r.kind != Kind::Sequence || (r.flags & kStepsCovered) != 0 || impl.StepsReachable(index);
}

/// Where a running record stands at `position` while the time stays in the loop the last
/// update found it in (and so short of its end): its progress through that loop, before the
/// ease (and after a yoyo's turn). False (nothing known) otherwise.
///
/// The same sums as TimingAt, so the same numbers come out; only the loop number is checked
/// against the bound GoTo worked out rather than worked out anew. The time only moves forward
/// between the updates that set the bound and this one, so the loop cannot be an earlier one.
/// (Just after its start a tween may stand a hair before its delay's end: TimingAt counts that
/// as the start, and so does this, as the progress then is below 0 and taken as 0.)
[[gnu::always_inline]] inline bool SteadyTiming(const Record& r, uint32_t flags, double position,
                                                float& progress) {
    const double loops = (position - r.delay) * r.rate;
    if (!(loops < r.limit)) {
        return false;
    }
    // Below 1 here: only the lower clamp bites (0 when below 0, as `u < 0 ? 0 : u`).
    const double u = AtLeastZero(loops - std::floor(r.limit));
    const auto p = static_cast<float>(u);
    progress = (flags & kBackwardLoop) != 0 ? 1.0f - p : p;
    return true;
}
[[gnu::always_inline]] inline bool SteadyTiming(const Record& r, double position, float& progress) {
    return SteadyTiming(r, r.flags, position, progress);
}

/// The curve at progress `t` in 0..1, as EaseValue gives it. The polynomial curves land on
/// exactly 0 and 1 at the ends by themselves, so they skip its end checks.
template <Ease kEase> [[gnu::always_inline]] inline float EaseIn01(float t) {
    if constexpr (kEase == Ease::Linear) {
        return t;
    } else if constexpr (kEase == Ease::InQuad) {
        return t * t;
    } else if constexpr (kEase == Ease::OutQuad) {
        return t * (2.0f - t);
    } else if constexpr (kEase == Ease::InCubic) {
        return t * t * t;
    } else if constexpr (kEase == Ease::OutCubic) {
        const float u = t - 1.0f;
        return u * u * u + 1.0f;
    } else {
        return EaseValue(kEase, t);
    }
}

/// Write for the ops that have cases of their own, with the curve known. `target` may be
/// null (then looked up); `ranCode`: a setter ran, which may have changed anything.
template <Op kOp, Ease kEase>
[[gnu::always_inline]] inline void WriteCase(Impl& impl, uint32_t index, Record& r, float progress,
                                             Object* target, const Object* link, Check check,
                                             bool& ranCode) {
    const uint8_t mask = r.mask;
    if (mask == 0) {
        return;
    }
    const float e = EaseIn01<kEase>(progress);
    if constexpr (kOp == Op::Number) {
        ranCode = true;
        if (check != Check::Fresh && check != Check::Live) {
            WriteNumber(impl, index, e, target, link, check);
            return;
        }
        if (check != Check::Live && link && !link->IsLive()) {
            impl.Kill(index); // what CanRunCode does
            return;
        }
        // Called from RunList only: no slot is freed while an update runs, so the setter needs
        // no callbackDepth of its own.
        const float value = Mix(r.number.from, r.number.to, e);
        if (r.number.call) {
            r.number.call(r.number.capture, value);
            return;
        }
        if (FloatSetter& setter = impl.SetterOf(index)) {
            setter(value);
        }
        return;
    } else {
        if (!target) {
            target = registry::Resolve(impl.cold[index].target);
        }
        if constexpr (kOp == Op::Field) {
            *r.field.field = Mix(r.field.from, r.field.to, e);
        } else if constexpr (kOp == Op::ValueFloat) {
            ranCode = true;
            r.setter.set(*target, r.setter.context, Mix(r.setter.from, r.setter.to, e));
        } else {
            constexpr Slot slot = kOp == Op::Position        ? Slot::Position
                                  : kOp == Op::LocalPosition ? Slot::LocalPosition
                                                             : Slot::LocalScale;
            WriteVectorMasked(TransformOf(target), slot, Lerp3(r.vector, e), mask);
        }
    }
}

/// Writes a steady record at `progress` by its dispatch case; false for the ones without a
/// case of their own (sequences, and the generic case), which the caller writes.
[[gnu::always_inline]] inline bool WriteByCase(Impl& impl, uint32_t index, Record& r,
                                               float progress, Object* target, const Object* link,
                                               Check check, bool& ranCode) {
    switch (r.dispatch) {
#define SANDART_TWEEN_CASE(OP, EASE)                                                               \
    case DispatchOf(Op::OP, Ease::EASE):                                                           \
        WriteCase<Op::OP, Ease::EASE>(impl, index, r, progress, target, link, check, ranCode);     \
        return true;
#define SANDART_TWEEN_CASES(OP)                                                                    \
    SANDART_TWEEN_CASE(OP, Linear)                                                                 \
    SANDART_TWEEN_CASE(OP, InSine)                                                                 \
    SANDART_TWEEN_CASE(OP, InQuad)                                                                 \
    SANDART_TWEEN_CASE(OP, OutQuad)                                                                \
    SANDART_TWEEN_CASE(OP, InCubic)                                                                \
    SANDART_TWEEN_CASE(OP, OutCubic)                                                               \
    SANDART_TWEEN_CASE(OP, InBack)                                                                 \
    SANDART_TWEEN_CASE(OP, OutBack)
        SANDART_TWEEN_CASES(Position)
        SANDART_TWEEN_CASES(LocalPosition)
        SANDART_TWEEN_CASES(LocalScale)
        SANDART_TWEEN_CASES(Field)
        SANDART_TWEEN_CASES(ValueFloat)
        SANDART_TWEEN_CASES(Number)
#undef SANDART_TWEEN_CASES
#undef SANDART_TWEEN_CASE
    default:
        return false;
    }
}
static_assert(sizeof(kDispatchedOps) / sizeof(kDispatchedOps[0]) == 6 &&
                  static_cast<int>(Ease::OutBack) + 1 == kEases,
              "every dispatched op and ease has its cases above");

/// GoTo's common case in short, for a step of a sequence: running, no sequence itself, no
/// OnUpdate, not at the end. False (and nothing done) when it is not that case. `ranCode`: set
/// when a setter ran.
[[gnu::always_inline]] inline bool SteadyStep(Impl& impl, uint32_t index, double position,
                                              Object* target, bool& ranCode) {
    Record& r = impl.records[index];
    float progress;
    if (r.state != State::Running || r.kind >= Kind::Sequence || (r.flags & kHasUpdate) != 0 ||
        !SteadyTiming(r, position, progress)) {
        return false;
    }
    r.position = position;
    if (!WriteByCase(impl, index, r, progress, target, nullptr, Check::None, ranCode)) {
        Write(impl, index, EaseValue(r.ease, progress), target);
        ranCode = ranCode || r.op == Op::Value;
    }
    return true;
}

/// A forward pass of a sequence's steps up to `tau` on its timeline; false when the sequence
/// ended or died meanwhile. `target` as for DrivePass. `ranCode`: set when code ran (a setter
/// or a callback), which may have changed anything.
[[gnu::always_inline]] inline bool ForwardPass(Impl& impl, uint32_t index, float tau,
                                               Object* target, bool& ranCode) {
    const double reach = tau + kTimeEpsilon;
    {
        const SequencePayload& s = impl.records[index].sequence;
        if (s.alone != kNoRecord && reach < s.aloneUntil) {
            const uint32_t c = s.alone;
            const Record& step = impl.records[c];
            Object* stepTarget = (step.flags & kSharesTarget) != 0 ? target : nullptr;
            if (SteadyStep(impl, c, tau - step.step.startInParent, stepTarget, ranCode)) {
                // Ended by code the step ran? (No slot is reused while the update runs.)
                return !ranCode || impl.records[index].state == State::Running;
            }
            // Its loop ends: the walk below, which finds the next one alone (if any).
        }
    }
    impl.records[index].sequence.alone = kNoRecord;
    // Steps found done before any code ran in this call are skipped from now on in this pass:
    // once a step has run, a callback may have changed the sequence, so the mark stays put.
    bool leading = true;
    uint32_t running = kNoRecord; // the one step not done, while there is only one
    int notDone = 0;
    float stopsAt = 3.0e38f; // where the first step not reached starts
    const SequencePayload& s = impl.records[index].sequence;
    for (uint32_t c = s.pending == kNoPath ? s.firstChild : s.pending; c != kNoRecord;) {
        const Record& step = impl.records[c];
        if (step.step.startInParent > reach) {
            stopsAt = step.step.startInParent;
            break; // steps are sorted by start
        }
        const uint32_t next = step.step.nextSibling;
        if ((step.flags & kPassDone) != 0) {
            if (leading) {
                impl.records[index].sequence.pending = next;
            }
        } else {
            leading = false;
            Object* stepTarget = (step.flags & kSharesTarget) != 0 ? target : nullptr;
            const double position = tau - step.step.startInParent;
            if (!SteadyStep(impl, c, position, stepTarget, ranCode)) {
                impl.GoTo(c, position, false, stepTarget);
                ranCode = true; // its start, end or OnUpdate may run code
            }
            // Ended by code a step ran? (No slot is reused while the update runs.)
            if (impl.records[index].state != State::Running) {
                return false;
            }
            if ((impl.records[c].flags & kPassDone) == 0) {
                running = c;
                ++notDone;
            }
        }
        c = next;
    }
    if (notDone == 1 && impl.records[running].state == State::Running &&
        impl.records[running].kind < Kind::Sequence &&
        (impl.records[running].flags & kHasUpdate) == 0) {
        impl.records[index].sequence.alone = running;
        impl.records[index].sequence.aloneUntil = stopsAt;
    }
    return true;
}

/// The sequence is in the pass of the loop its bound is for.
[[gnu::always_inline]] inline bool InItsPass(const Record& r) {
    return r.sequence.passLoop == static_cast<int32_t>(std::floor(r.limit)); // limit < 2^30
}

} // namespace

namespace {

enum class Fast : uint8_t {
    No,          // not the common case: the long way
    Done,        // written
    DoneRanCode, // written, and code ran that may have started, ended or freed anything
};

/// A forward pass for UpdateSteady: out of line, as inlined, its walk over the steps would
/// crowd the update's loop out of its registers, for every kind of tween.
[[gnu::noinline]] Fast SteadyForwardPass(Impl& impl, uint32_t index, float tau, Object* target) {
    bool ranCode = false;
    ForwardPass(impl, index, tau, target, ranCode);
    return ranCode ? Fast::DoneRanCode : Fast::Done;
}

/// UpdateSteady for a sequence: the step running alone is written from here; the rest goes
/// out of line.
[[gnu::always_inline]] inline Fast UpdateSteadySequence(Impl& impl, uint32_t index, Record& r,
                                                        double before, float progress) {
    if (!InItsPass(r)) {
        r.position = before; // a new pass begins: the long way
        return Fast::No;
    }
    const SequencePayload& s = r.sequence;
    const float tau = progress * s.duration;
    if (r.flags & kBackwardLoop) {
        impl.DrivePass(index, tau, true, r.object);
        return Fast::DoneRanCode; // a backward pass may start steps anew
    }
    // The step running alone, written from here: it is running, no sequence itself, and
    // nothing but a walk over the steps or a new pass changes that (ForwardPass).
    if (s.alone != kNoRecord && tau + kTimeEpsilon < s.aloneUntil) {
        Record& step = impl.records[s.alone];
        float stepProgress;
        const double stepPosition = tau - step.step.startInParent;
        if ((step.flags & kHasUpdate) == 0 &&
            SteadyTiming(step, step.flags, stepPosition, stepProgress)) {
            step.position = stepPosition;
            Object* stepTarget = (step.flags & kSharesTarget) != 0 ? r.object : nullptr;
            bool ranCode = false;
            if (!WriteByCase(impl, s.alone, step, stepProgress, stepTarget, nullptr, Check::None,
                             ranCode)) {
                Write(impl, s.alone, EaseValue(step.ease, stepProgress), stepTarget);
                ranCode = ranCode || step.op == Op::Value;
            }
            return ranCode ? Fast::DoneRanCode : Fast::Done;
        }
    }
    return SteadyForwardPass(impl, index, tau, r.object);
}

/// A steady record's update at `position` (`before`: where it stood), when its case is a common
/// one. Writes nothing when it is not.
/// Only for a record whose pointers this update trusts (its objects exist and are live).
[[gnu::always_inline]] inline Fast UpdateSteady(Impl& impl, uint32_t index, Record& r,
                                                double before, double position, float progress) {
    r.position = position;
    bool ranCode = false;
    switch (r.dispatch) {
#define SANDART_TWEEN_CASE(OP, EASE)                                                               \
    case DispatchOf(Op::OP, Ease::EASE):                                                           \
        WriteCase<Op::OP, Ease::EASE>(impl, index, r, progress, r.object,                          \
                                      nullptr, /* a number's link is live: trusted */              \
                                      Op::OP == Op::Number ? Check::Live : Check::Fresh, ranCode); \
        return ranCode ? Fast::DoneRanCode : Fast::Done;
#define SANDART_TWEEN_CASES(OP)                                                                    \
    SANDART_TWEEN_CASE(OP, Linear)                                                                 \
    SANDART_TWEEN_CASE(OP, InSine)                                                                 \
    SANDART_TWEEN_CASE(OP, InQuad)                                                                 \
    SANDART_TWEEN_CASE(OP, OutQuad)                                                                \
    SANDART_TWEEN_CASE(OP, InCubic)                                                                \
    SANDART_TWEEN_CASE(OP, OutCubic)                                                               \
    SANDART_TWEEN_CASE(OP, InBack)                                                                 \
    SANDART_TWEEN_CASE(OP, OutBack)
        SANDART_TWEEN_CASES(Position)
        SANDART_TWEEN_CASES(LocalPosition)
        SANDART_TWEEN_CASES(LocalScale)
        SANDART_TWEEN_CASES(Field)
        SANDART_TWEEN_CASES(ValueFloat)
        SANDART_TWEEN_CASES(Number)
#undef SANDART_TWEEN_CASES
#undef SANDART_TWEEN_CASE
    case kDispatchSequence:
        return UpdateSteadySequence(impl, index, r, before, progress);
    default:
        Write(impl, index, EaseValue(r.ease, progress), r.object, nullptr, Check::Fresh);
        // Only the generic value tweens run code of their own (their setters).
        return r.op == Op::Value ? Fast::DoneRanCode : Fast::Done;
    }
}

// The flags, state and kind of a record read as one word: the common case is a running
// record neither paused, stale nor with an OnUpdate.
static_assert(offsetof(Record, state) == offsetof(Record, flags) + 2 &&
                  offsetof(Record, kind) == offsetof(Record, flags) + 3,
              "flags, state and kind are one word");
constexpr uint32_t kSteadyMask = kPaused | kStale | kHasUpdate | (0xffu << 16);
constexpr uint32_t kSteadyWord = static_cast<uint32_t>(State::Running) << 16;
constexpr uint32_t kNeverSteady = ~uint32_t{0}; // matches no record under kSteadyMask

[[gnu::always_inline]] inline uint32_t StateWord(const Record& r) {
    uint32_t word;
    std::memcpy(&word, &r.flags, sizeof word);
    return word;
}

} // namespace

void TweenSystem::Impl::RunList(TweenUpdate update, float seconds) {
    ++passDepth;
    const int which = static_cast<int>(update);
    const std::vector<UpdateEntry>& list = lists[which];
    // Tweens listed during the loop (made by callbacks) wait for the next update.
    const size_t count = list.size();
    const double dt = seconds;
    // While no object has been freed or marked for destruction since this list's last check
    // by id, the objects its records keep pointers to are all still there, and live: no
    // look-ups. Otherwise this update checks every record by id and keeps what it finds; a
    // paused one is marked to be checked later. Objects go at the end of a frame, but code a
    // tween runs could destroy some too.
    const uint64_t changes = registry::LifeChanges();
    // The state word a record's must match for the common case: none while untrusted.
    uint32_t steadyWord = changes == checkedAt[which] ? kSteadyWord : kNeverSteady;
    // Held here, as nothing but code that tweens run (which may start tweens) can move them.
    const UpdateEntry* entries = list.data();
    Record* all = records.data();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = entries[i];
        Record& r = all[index];
        const double before = r.position;
        const double position = before + dt;
        float progress;
        // The common case, kept short: a running tween checked since the last free, with no
        // OnUpdate, that stays in its loop. One that does not stay in it (or a sequence whose
        // next pass begins) needs no check by id either.
        const uint32_t word = StateWord(r);
        if ((word & kSteadyMask) == steadyWord) {
            if (SteadyTiming(r, word, position, progress)) {
                const Fast fast = UpdateSteady(*this, index, r, before, position, progress);
                if (fast == Fast::Done) {
                    continue;
                }
                if (fast == Fast::No) {
                    RunChecked(index, position);
                }
            } else {
                RunChecked(index, position);
            }
        } else {
            RunLong(index, position, steadyWord == kSteadyWord); // and taken-off entries
        }
        if (registry::LifeChanges() != changes) [[unlikely]] {
            steadyWord = kNeverSteady;
        }
        entries = list.data();
        all = records.data();
    }
    // Every record was checked if this update began untrusted, and none went stale since if
    // it began trusted; either holds only while nothing was freed during it.
    checkedAt[which] = registry::LifeChanges() == changes ? changes : kNeverChecked;
    --passDepth;
    Collect();
}

void TweenSystem::Impl::RunChecked(uint32_t index, double position) {
    Record& r = records[index];
    const Resolved resolved{r.object, registry::Resolve(cold[index].link)};
    if (r.dispatch != kDispatchSequence) {
        // A running tween without OnUpdate passing into its next loop: GoTo's sums, without its
        // bookkeeping for starts and callbacks, unless this is its end.
        const Cold& c = cold[index];
        const Timing timing = TimingAt(r, c, std::max(0.0, position - r.delay), false);
        if (!timing.finished) {
            r.position = position;
            r.limit = LoopLimit(r, timing.loop);
            const bool backward = IsBackward(c, timing.loop);
            if (backward) {
                r.flags |= kBackwardLoop;
            } else {
                r.flags &= static_cast<uint16_t>(~kBackwardLoop);
            }
            const float progress = backward ? 1.0f - timing.u : timing.u;
            bool ranCode = false;
            if (!WriteByCase(*this, index, r, progress, r.object, resolved.link, Check::ThisUpdate,
                             ranCode)) {
                Write(*this, index, EaseValue(r.ease, progress), r.object, resolved.link,
                      Check::ThisUpdate);
            }
            return;
        }
    }
    GoTo(index, position, false, r.object, &resolved);
}

void TweenSystem::Impl::RunLong(uint32_t index, double position, bool trusted) {
    if (index == kNoRecord) {
        return; // an entry taken off the list during this update
    }
    Record& r = records[index];
    if ((r.flags & kPaused) != 0) {
        if (!trusted) {
            r.flags |= kStale;
        }
        return;
    }
    Object* target = nullptr;
    Object* link = nullptr;
    if (!Reachable(*this, index, target, link)) {
        Kill(index);
        return;
    }
    // Found now: good until the next free.
    r.object = target;
    r.flags &= static_cast<uint16_t>(~kStale);

    float progress;
    if (r.state == State::Running && (r.flags & kHasUpdate) == 0 &&
        SteadyTiming(r, position, progress) &&
        (r.kind < Kind::Sequence || (r.kind == Kind::Sequence && InItsPass(r)))) {
        r.position = position;
        if (r.kind == Kind::Sequence) {
            const float tau = progress * r.sequence.duration;
            if (r.flags & kBackwardLoop) {
                DrivePass(index, tau, true, target);
            } else {
                bool ranCode = false;
                ForwardPass(*this, index, tau, target, ranCode);
            }
        } else {
            Write(*this, index, EaseValue(r.ease, progress), target, link, Check::Fresh);
        }
        return;
    }
    const Resolved resolved{target, link};
    GoTo(index, position, false, target, &resolved);
}

bool TweenSystem::Impl::GoTo(uint32_t index, double position, bool complete, Object* target,
                             const Resolved* resolved) {
    const uint32_t generation = cold[index].generation;
    records[index].position = position;
    if (records[index].state == State::Waiting) {
        if (!complete && position + kTimeEpsilon < records[index].delay) {
            return true;
        }
        if (!Start(index, resolved)) {
            return false;
        }
    }
    Record& r = records[index];
    const Cold& c = cold[index];
    const Timing timing = TimingAt(r, c, std::max(0.0, position - r.delay), complete);
    if (!timing.finished) {
        r.limit = LoopLimit(r, timing.loop);
        if (IsBackward(c, timing.loop)) {
            r.flags |= kBackwardLoop;
        } else {
            r.flags &= static_cast<uint16_t>(~kBackwardLoop);
        }
    }
    const bool backward = IsBackward(c, timing.loop);
    const float progress = backward ? 1.0f - timing.u : timing.u;
    const bool alive =
        r.kind == Kind::Sequence
            ? DriveSequence(index, timing.loop, progress * c.duration, backward, target)
            : Write(*this, index, EaseValue(r.ease, progress), target,
                    resolved ? resolved->link : nullptr,
                    resolved ? Check::ThisUpdate : Check::None);
    if (!alive || cold[index].generation != generation) {
        return false;
    }
    if (records[index].flags & kHasUpdate) {
        if (!CanRunCode(index, resolved)) {
            return false;
        }
        Invoke(ExtrasOf(index).onUpdate);
        if (cold[index].generation != generation) {
            return false;
        }
    }
    return timing.finished ? Finish(index, resolved) : true;
}

bool TweenSystem::Impl::Start(uint32_t index, const Resolved* resolved) {
    Record& r = records[index];
    const Cold& c = cold[index];
    const uint32_t generation = c.generation;
    r.state = State::Running;
    r.rate = c.duration > 0 ? 1.0f / c.duration : 0.0f;
    if (r.kind == Kind::Sequence) {
        r.sequence.duration = c.duration; // its timeline is fixed once it runs
    }
    if ((r.flags & kValuesRead) == 0) {
        ReadStart(index);
        records[index].flags |= kValuesRead;
    }
    Claim(index);
    if (records[index].flags & kHasStart) {
        if (!CanRunCode(index, resolved)) {
            return false;
        }
        Invoke(ExtrasOf(index).onStart);
        return cold[index].generation == generation;
    }
    return true;
}

bool TweenSystem::Impl::Finish(uint32_t index, const Resolved* resolved) {
    const uint32_t generation = cold[index].generation;
    const bool hasComplete = (records[index].flags & kHasComplete) != 0;
    if (hasComplete && !CanRunCode(index, resolved)) {
        return false;
    }
    Release(index);
    if (records[index].flags & kNested) {
        // A step's end is only the end of its part of this pass; the sequence goes on.
        records[index].flags |= kPassDone;
        if (hasComplete) {
            Invoke(ExtrasOf(index).onComplete);
        }
        return cold[index].generation == generation;
    }
    Kill(index); // marks it dead (and its steps) before OnComplete, so re-entry finds it gone
    if (hasComplete) {
        Invoke(ExtrasOf(index).onComplete);
    }
    return false;
}

bool TweenSystem::Impl::DriveSequence(uint32_t index, int64_t loop, float tau, bool backward,
                                      Object* target) {
    const Record& s = records[index];
    if (s.sequence.passLoop != PassLoop(loop)) {
        if (s.sequence.passLoop >= 0) {
            // Close the pass under way first, so its steps end (and call back) in order.
            const bool wasBackward = IsBackward(cold[index], s.sequence.passLoop);
            if (!DrivePass(index, wasBackward ? 0.0f : cold[index].duration, wasBackward, target)) {
                return false;
            }
        }
        BeginPass(index, loop);
    }
    return DrivePass(index, tau, backward, target);
}

void TweenSystem::Impl::BeginPass(uint32_t index, int64_t loop) {
    records[index].sequence.passLoop = PassLoop(loop);
    records[index].sequence.pending = kNoPath;
    records[index].sequence.alone = kNoRecord;
    const ObjectId shared = cold[index].target;
    for (uint32_t c = FirstChild(index); c != kNoRecord; c = NextSibling(c)) {
        Release(c);
        Record& step = records[c];
        step.state = State::Waiting;
        step.position = 0;
        step.flags &= static_cast<uint16_t>(~(kPassDone | kRewound | kSharesTarget));
        if (cold[c].target == shared) {
            step.flags |= kSharesTarget;
        }
        if (step.kind == Kind::Sequence) {
            step.sequence.passLoop = -1;
        }
    }
}

bool TweenSystem::Impl::DrivePass(uint32_t index, float tau, bool backward, Object* target) {
    // `target` is the sequence's own target resolved; the steps aimed at it need no lookup.
    if (!backward) {
        bool ranCode = false;
        return ForwardPass(*this, index, tau, target, ranCode);
    }
    const uint32_t generation = cold[index].generation;
    // Backward (a yoyo loop of the sequence): only values are written, latest steps first.
    for (uint32_t c = cold[index].lastChild; c != kNoRecord;) {
        Record& step = records[c];
        const uint32_t previous = cold[c].prevSibling;
        if ((step.flags & kRewound) == 0) {
            if ((step.flags & kValuesRead) == 0) {
                step.flags |= kRewound; // never ran: nothing to take back
            } else if (tau <= step.step.startInParent + SpanOf(step, cold[c]) + kTimeEpsilon) {
                if ((step.flags & kClaimed) == 0) {
                    Claim(c);
                }
                WriteAt(c, tau - step.step.startInParent,
                        (step.flags & kSharesTarget) != 0 ? target : nullptr);
                if (cold[index].generation != generation) {
                    return false;
                }
                if (tau <= records[c].step.startInParent + kTimeEpsilon) {
                    records[c].flags |= kRewound;
                    Release(c);
                }
            }
        }
        c = previous;
    }
    return true;
}

bool TweenSystem::Impl::WriteAt(uint32_t index, double local, Object* target) {
    const Record& r = records[index];
    const Cold& c = cold[index];
    const Timing timing = TimingAt(r, c, std::max(0.0, local - r.delay), false);
    const bool ownBackward = IsBackward(c, timing.loop);
    const float progress = ownBackward ? 1.0f - timing.u : timing.u;
    if (r.kind == Kind::Sequence) {
        // Travelling back through a sequence that itself runs forward on this loop.
        return DriveSequence(index, timing.loop, progress * c.duration, !ownBackward, target);
    }
    return Write(*this, index, EaseValue(r.ease, progress), target);
}

bool TweenSystem::Impl::Alive(uint32_t index) const {
    const Record& r = records[index];
    const Cold& c = cold[index];
    if (!LiveId(c.target) || !LiveId(c.link)) {
        return false;
    }
    if (r.flags & kStepsCovered) {
        return true; // its steps are aimed at its own target, if at anything, and not linked
    }
    for (uint32_t step = FirstChild(index); step != kNoRecord; step = NextSibling(step)) {
        if (!Alive(step)) {
            return false;
        }
    }
    return true;
}

bool TweenSystem::Impl::StepsReachable(uint32_t index) const {
    for (uint32_t c = FirstChild(index); c != kNoRecord; c = NextSibling(c)) {
        const Cold& step = cold[c];
        if ((step.target.index != 0 && !registry::Resolve(step.target)) ||
            (step.link.index != 0 && !registry::Resolve(step.link))) {
            return false;
        }
        if (FirstChild(c) != kNoRecord && (records[c].flags & kStepsCovered) == 0 &&
            !StepsReachable(c)) {
            return false;
        }
    }
    return true;
}

bool TweenSystem::Impl::CanRunCode(uint32_t index, const Resolved* resolved) {
    const int live = resolved ? LiveByCheck(*this, index, resolved->target, resolved->link) : -1;
    if (live >= 0) {
        if (live == 0) {
            Kill(index);
        }
        return live == 1;
    }
    const uint32_t root = Root(index);
    if (Alive(root)) {
        return true;
    }
    Kill(root); // something it is aimed at or linked to was destroyed: end without a word
    return false;
}

bool TweenSystem::Impl::AimsAt(uint32_t index, ObjectId id) const {
    const Cold& c = cold[index];
    if ((c.target.index != 0 && c.target == id) ||
        (c.targetObject.index != 0 && c.targetObject == id)) {
        return true;
    }
    for (uint32_t step = FirstChild(index); step != kNoRecord; step = NextSibling(step)) {
        if (AimsAt(step, id)) {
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

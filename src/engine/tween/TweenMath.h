// The sums every tween's update is made of: where a record stands in its loops (delays,
// loops, yoyo), and the small vector and rotation maths of its writes, written out so that
// they inline (the inline sine and cosine, Euler turns, one-axis turns, the shortest turn).
//
// Private to the tween module's update files. The helpers sit in an unnamed namespace, as
// they did when the update was one file: each file that includes this keeps its own copies,
// which the compiler inlines as freely as it did then.
#pragma once

#include <cmath>
#include <cstring>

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
inline int32_t PassLoop(int64_t loop) {
    return loop > INT32_MAX ? INT32_MAX : static_cast<int32_t>(loop);
}

/// The bound on (local time * rate) below which a record is still in `loop` (see
/// Record::limit): TimingAt finds the loop from that product plus kTimeEpsilon * rate, so the
/// bound is loop + 1 less that, less a margin far above the rounding of either sum. Updates
/// within the margin of a loop's end go the long way, which gives the same numbers.
///
/// `position`: where the record stands now. Just after its delay or a loop's end it may stand
/// a hair before that loop's start, where TimingAt takes the progress as 0 but SteadyTiming's
/// sums would give a little less: there is no bound then, and the next update goes the long
/// way too. So once a bound is set, the time (which never runs backwards) keeps SteadyTiming's
/// progress at 0 or more, and it needs no clamp.
inline double LoopLimit(const Record& r, double position, int64_t loop) {
    const double slack = kTimeEpsilon * r.rate;
    if (loop < 0 || loop >= (int64_t{1} << 30) || !(slack < 0.5) ||
        (position - r.delay) * r.rate < static_cast<double>(loop)) { // SteadyTiming's sums
        return kNoLimit; // floor(limit) must be the loop: never trusted out here
    }
    const double end = static_cast<double>(loop) + 1.0;
    return end - slack - 1e-12 * end;
}

[[gnu::always_inline]] inline bool IsBackward(const Cold& c, int64_t loop) {
    return c.loopKind == LoopKind::Yoyo && (loop & 1) != 0;
}

inline bool LiveId(ObjectId id) {
    if (id.index == 0) {
        return true;
    }
    const Object* o = registry::Resolve(id);
    return o != nullptr && o->IsLive();
}

inline Vec4 Mix(Vec4 a, Vec4 b, float e) {
    return a * (1.0f - e) + b * e;
}
inline float Mix(float a, float b, float e) {
    return a * (1.0f - e) + b * e;
}

inline Vec4 FromQuat(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(Vec4 v) {
    return Quat(v.w, v.x, v.y, v.z);
}
inline Vec3 Xyz(Vec4 v) {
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
inline Quat EulerRotation(Vec3 degrees) {
    const Vec3 h = degrees * (kDegToRad * 0.5f);
    const SinCos x = SinCosOf(h.x), y = SinCosOf(h.y), z = SinCosOf(h.z);
    const float cx = x.c, sx = x.s, cy = y.c, sy = y.s, cz = z.c, sz = z.s;
    // (about y) * (about x), then * (about z).
    const float aw = cy * cx, ax = cy * sx, ay = sy * cx, az = -sy * sx;
    return Quat(aw * cz - az * sz, ax * cz + ay * sz, ay * cz - ax * sz, aw * sz + az * cz);
}

/// A turn of `degrees` about one axis: EulerRotation with the other two angles zero, in one
/// sine and cosine.
inline Quat AxisTurn(uint8_t axis, float degrees) {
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
inline Quat TimesZTurn(Quat p, float c, float s) { // p * (c, 0, 0, s)
    return Quat(p.w * c - p.z * s, p.x * c + p.y * s, p.y * c - p.x * s, p.w * s + p.z * c);
}
inline Quat YTurnTimes(float c, float s, Quat q) { // (c, 0, s, 0) * q
    return Quat(c * q.w - s * q.y, c * q.x + s * q.z, c * q.y + s * q.w, c * q.z - s * q.x);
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

} // namespace

} // namespace engine

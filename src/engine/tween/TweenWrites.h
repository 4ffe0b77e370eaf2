// The writes of every kind of tween at its eased progress: the rarer ones out of line, the
// common ones (positions, scales, fields, setters and numbers under each of the usual
// curves) as cases of their own, inline in the update, and the check of what a record's
// pointers are known to be before a setter's code runs.
//
// Private to the tween module's update files. The helpers sit in an unnamed namespace, as
// they did when the update was one file: each file that includes this keeps its own copies,
// which the compiler inlines as freely as it did then.
#pragma once

#include <algorithm>

#include "engine/tween/TweenAccess.h"

// Every (op, ease) pair that has a case of its own in the update's switches, as an X-macro:
// CASE(OP, EASE) once for each. The switches in TweenWrites.h and TweenUpdate.cpp expand it.
#define SANDART_TWEEN_EASE_CASES(CASE, OP)                                                         \
    CASE(OP, Linear)                                                                               \
    CASE(OP, InSine)                                                                               \
    CASE(OP, InQuad)                                                                               \
    CASE(OP, OutQuad)                                                                              \
    CASE(OP, InCubic)                                                                              \
    CASE(OP, OutCubic)                                                                             \
    CASE(OP, InBack)                                                                               \
    CASE(OP, OutBack)
#define SANDART_TWEEN_DISPATCHED_CASES(CASE)                                                       \
    SANDART_TWEEN_EASE_CASES(CASE, Position)                                                       \
    SANDART_TWEEN_EASE_CASES(CASE, LocalPosition)                                                  \
    SANDART_TWEEN_EASE_CASES(CASE, LocalScale)                                                     \
    SANDART_TWEEN_EASE_CASES(CASE, Field)                                                          \
    SANDART_TWEEN_EASE_CASES(CASE, ValueFloat)                                                     \
    SANDART_TWEEN_EASE_CASES(CASE, Number)

namespace engine {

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

using Impl = TweenSystem::Impl;

/// What is known of a record's `target` and `link` pointers when it writes.
enum class Check : uint8_t {
    None,       // nothing: they are looked up as needed
    ThisUpdate, // this update's check found them, and callbacks may have run since
    Fresh,      // the check found them just now: a record at the top of its tree, no sequence
    Live,       // as Fresh, and they are known to be live (no destruction asked for since)
};

/// What a check of a record's objects found, for CanRunCode.
enum class Liveness : uint8_t {
    Live,      // its objects are live: code may run
    Dead,      // one of them is not: it must end
    Unsettled, // the check does not cover everything it depends on: look it up by id
};

[[gnu::always_inline]] inline Liveness LivenessOf(const Object* target, const Object* link) {
    return (!target || target->IsLive()) && (!link || link->IsLive()) ? Liveness::Live
                                                                      : Liveness::Dead;
}

/// CanRunCode's answer for a record at the top of its tree from what this update's check found
/// (`target`, `link`). Unsettled for a step, a sequence whose steps are aimed elsewhere, or a
/// record linked anew since the check.
[[gnu::always_inline]] inline Liveness LiveByCheck(const Impl& impl, uint32_t index,
                                                   const Object* target, const Object* link) {
    const Record& r = impl.records[index];
    if ((r.flags & kNested) != 0 ||
        (impl.FirstChild(index) != kNoRecord && (r.flags & kStepsCovered) == 0) ||
        impl.cold[index].link != (link ? link->Id() : ObjectId{})) {
        return Liveness::Unsettled;
    }
    return LivenessOf(target, link);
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
        const Liveness live = check == Check::Fresh        ? LivenessOf(target, link)
                              : check == Check::ThisUpdate ? LiveByCheck(impl, index, target, link)
                                                           : Liveness::Unsettled;
        if (live == Liveness::Dead) {
            impl.Kill(index); // what CanRunCode does
            return false;
        }
        if (live == Liveness::Unsettled && !impl.CanRunCode(index)) {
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
/// (A bound is only set once these sums put the time at or past the loop's start, see
/// LoopLimit: the progress is then in 0..1 as TimingAt clamps it, without a clamp here.)
[[gnu::always_inline]] inline bool SteadyTiming(const Record& r, uint32_t flags, double position,
                                                float& progress) {
    const double loops = (position - r.delay) * r.rate;
    if (!(loops < r.limit)) {
        return false;
    }
    const double u = loops - std::floor(r.limit);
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
    // A number claims no channel (it is aimed at nothing), so no newer tween takes its one.
    if (kOp != Op::Number && mask == 0) {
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
        r.number.call(r.number.capture, Mix(r.number.from, r.number.to, e));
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
        SANDART_TWEEN_DISPATCHED_CASES(SANDART_TWEEN_CASE)
#undef SANDART_TWEEN_CASE
    default:
        return false;
    }
}
static_assert(sizeof(kDispatchedOps) / sizeof(kDispatchedOps[0]) == 6 &&
                  static_cast<int>(Ease::OutBack) + 1 == kEases,
              "every dispatched op and ease has its cases above");

} // namespace

} // namespace engine

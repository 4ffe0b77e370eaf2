// A tween's start: reading the values it starts from (or goes to, for a From tween), and
// compiling the record for the update: its op (which write it is), its dispatch case, and
// the copies of its values that fit in the record itself. The one-off preparations of the
// turns that need them (the fixed rotation of a one-axis full turn, the shortest turn's
// plane) are made here, once, so that each update needs one sine and cosine.
#include <cstring>

#include "engine/tween/TweenAccess.h"

namespace engine {

namespace {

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

/// NumberPayload::call for a setter called where it is kept: `bytes` hold its address.
void CallKeptSetter(void* bytes, float value) {
    FloatSetter* setter;
    std::memcpy(&setter, bytes, sizeof setter);
    if (*setter) {
        (*setter)(value);
    }
}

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
        if (!h.number.call) {
            FloatSetter* kept = &SetterOf(index);
            std::memcpy(h.number.capture, &kept, sizeof kept);
            h.number.call = &CallKeptSetter;
        }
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

} // namespace engine

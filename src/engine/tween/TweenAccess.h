// Reading and writing the values tweens drive: a transform's position, scale and rotation
// (local or world, by component under a channel mask), and a value tween's 1 to 4 floats
// through its stored getter and setter.
//
// Private to the tween module's update files. The helpers sit in an unnamed namespace, as
// they did when the update was one file: each file that includes this keeps its own copies,
// which the compiler inlines as freely as it did then.
#pragma once

#include "engine/tween/TweenMath.h"

namespace engine {

namespace {

inline Transform& TransformOf(Object* target) {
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

/// Writes the components in `mask`, keeping the others as they are. Component by component,
/// not indexed by a variable: that would keep the vector in memory, masked or not.
[[gnu::always_inline]] inline void WriteVectorMasked(Transform& t, Slot slot, Vec3 v,
                                                     uint8_t mask) {
    if ((mask & 7) != 7) [[unlikely]] {
        const Vec3 current = ReadVector(t, slot);
        v = Vec3((mask & 1) != 0 ? v.x : current.x, (mask & 2) != 0 ? v.y : current.y,
                 (mask & 4) != 0 ? v.z : current.z);
    }
    WriteVector(t, slot, v);
}

inline Quat ReadRotation(const Transform& t, Slot slot) {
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
inline Vec4 ReadValue(const Cold& r, void (*get)(), Object& o) {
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

inline void WriteValue(const Cold& r, Object& o, Vec4 v) {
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

} // namespace

} // namespace engine

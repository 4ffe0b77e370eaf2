// Tweens of values that are not a transform: a float, 2-vector, 3-vector or colour read and
// written through plain functions, a float field of a component, and a bare number handed to
// a callback.
//
// Other modules build their tweens on TweenValue. A wrapper names the object the value lives
// on (the tween dies with it), a getter and a setter (captureless lambdas), an optional context
// word handed back to both, and the channel property that tells which value of the target it
// is, so that a later tween of the same value governs. The UI's canvas-group fade, say:
//
//     Tween TweenFade(CanvasGroup& group, float to, float seconds) {
//         ValueAccess<float> a;
//         a.target = &group;
//         a.get = [](Object& o, const void*) { return static_cast<CanvasGroup&>(o).alpha; };
//         a.set = [](Object& o, const void*, float v) { static_cast<CanvasGroup&>(o).alpha = v; };
//         a.property = tween_property::kCanvasAlpha;
//         return TweenValue(a, to, seconds);
//     }
//
// A text's alpha alone is a Color access with `axes = kAxisW` (red, green and blue are left as
// they are, and stay free for another tween); an anchored y alone is a Vec2 access with
// `axes = kAxisY`. A material colour by property name passes the renderer as target, the
// interned name as context, and a property unique to that name (the name's address will do).
#pragma once

#include <cstdint>

#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Component;

/// Channel properties with a fixed meaning. Any other number from kFirstFree on, or the address
/// of something that stands for the value, may name a value of a module's own.
namespace tween_property {
inline constexpr uint64_t kNone = 0; ///< no channel: every tween of the value writes it
inline constexpr uint64_t kPosition = 1;
inline constexpr uint64_t kRotation = 2;
inline constexpr uint64_t kScale = 3;
inline constexpr uint64_t kCanvasAlpha = 16;
inline constexpr uint64_t kImageFill = 17;
inline constexpr uint64_t kAnchoredPosition = 18;
inline constexpr uint64_t kGraphicColor = 19;
inline constexpr uint64_t kFieldOfView = 20;
inline constexpr uint64_t kFirstFree = 4096;
} // namespace tween_property

/// Component bits for ValueAccess::axes.
inline constexpr uint8_t kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAxisW = 8, kAllAxes = 15;

template <class T> struct ValueAccess {
    /// The object the value lives on; the tween checks it is live before every read and write.
    Object* target = nullptr;
    T (*get)(Object& target, const void* context) = nullptr;
    void (*set)(Object& target, const void* context, T value) = nullptr;
    const void* context = nullptr;
    uint64_t property = tween_property::kNone;
    /// Components this tween drives; the others are read back and left alone.
    uint8_t axes = kAllAxes;
};

/// From the value `get` reads when the tween starts to `to`.
Tween TweenValue(const ValueAccess<float>& access, float to, float seconds);
Tween TweenValue(const ValueAccess<Vec2>& access, Vec2 to, float seconds);
Tween TweenValue(const ValueAccess<Vec3>& access, Vec3 to, float seconds);
Tween TweenValue(const ValueAccess<Color>& access, Color to, float seconds);

/// A float field of a component (its own `_soundVolume`, say); the field is its own channel.
Tween TweenField(Component& owner, float& field, float to, float seconds);

using FloatSetter = SmallFunction<void(float)>;
/// A bare number from `from` to `to`, handed to `setter` on every update. It is aimed at no
/// object: link it (SetLink) to the object whose code the setter runs.
Tween TweenFloat(float from, float to, float seconds, FloatSetter setter);

} // namespace engine

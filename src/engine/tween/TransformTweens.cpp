/*
 * Builds the tween records that move, turn, scale, hop and shake a transform. Each public factory
 * picks a slot, an axis mask and a property, then goes through one of four builders; these call
 * Make for a fresh record and fill in what their kind needs in its Cold part. The transform's
 * current value is neither read nor changed here: only the end value or the swing settings are
 * stored, and a handle is returned. The records live in the current TweenSystem, so one has to
 * exist before a factory is called.
 */
#include "engine/tween/TransformTweens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenPool.h"

namespace engine {

using namespace tween_detail;

namespace {

// With all three bits set, WriteVectorMasked can write the vector without first reading the
// current one.
constexpr uint8_t kXyz = kAxisX | kAxisY | kAxisZ;

/// A new record aimed at the transform's object.
Record* Make(TweenSystem::Impl*& impl, uint32_t& index, Kind kind, Transform& t, Slot slot,
             uint8_t axes, uint64_t property, float seconds) {
    // impl and index are out-parameters because the builders need them again for ColdOf and
    // Handle. Only Shake uses the returned record.
    impl = CurrentImpl();
    ENGINE_ASSERT(impl, "tweens are made while a TweenSystem exists (the host makes one)");
    index = impl->Create(kind, seconds);
    Record& r = impl->records[index];
    r.mask = axes;
    impl->SetTarget(index, &t.object());
    Cold& c = impl->ColdOf(index);
    c.axes = axes;
    c.slot = slot;
    c.property = property;
    // Has to come after SetTarget, since it copies the target held in the record.
    c.targetObject = c.target;
    return &r;
}

Tween Vector(Transform& t, Slot slot, uint8_t axes, uint64_t property, Vec3 to, float seconds) {
    TweenSystem::Impl* impl;
    uint32_t index;
    Make(impl, index, Kind::Vector, t, slot, axes, property, seconds);
    impl->ColdOf(index).to = Vec4(to, 0);
    return impl->Handle(index);
}

Tween Rotation(Transform& t, Slot slot, Vec3 degrees, float seconds, RotateMode mode) {
    TweenSystem::Impl* impl;
    uint32_t index;
    // Turning about its own axes is the same in world and local terms; it is done locally.
    const Slot s = mode == RotateMode::LocalAxisAdd ? Slot::LocalRotation : slot;
    // A rotation is one channel, not three, so a single axis bit stands for all of it. Two
    // rotations of one object therefore compete whichever angles they turn, in world or local
    // terms.
    Make(impl, index, Kind::Rotation, t, s, kAxisX, tween_property::kRotation, seconds);
    Cold& c = impl->ColdOf(index);
    // These are Euler degrees. ShortestTurn reads the same field as a quaternion, so a conversion
    // has to come in between.
    c.to = Vec4(degrees, 0);
    c.mode = static_cast<uint8_t>(mode);
    return impl->Handle(index);
}

Tween Jump(Transform& t, Slot slot, Vec3 to, float power, int jumps, float seconds) {
    TweenSystem::Impl* impl;
    uint32_t index;
    Make(impl, index, Kind::Jump, t, slot, kXyz, tween_property::kPosition, seconds);
    Cold& c = impl->ColdOf(index);
    c.to = Vec4(to, 0);
    // Height in x, number of hops in y. A count of 0 or -3 becomes one hop, so the count is never
    // zero or negative.
    c.extra = Vec4(power, static_cast<float>(std::max(jumps, 1)), 0, 0);
    return impl->Handle(index);
}

Tween Shake(Transform& t, Slot slot, float seconds, Vec3 strength, ShakeParams params) {
    TweenSystem::Impl* impl;
    uint32_t index;
    const bool rotation = slot == Slot::LocalRotation;
    // Using the same property as moves, turns and scales makes a shake compete with them for the
    // same channels.
    const uint64_t property = rotation                   ? tween_property::kRotation
                              : slot == Slot::LocalScale ? tween_property::kScale
                                                         : tween_property::kPosition;
    Record* r =
        Make(impl, index, Kind::Shake, t, slot, rotation ? kAxisX : kXyz, property, seconds);
    Cold& c = impl->ColdOf(index);
    // xyz holds the largest swing per axis; the free w carries the randomness, held to 0..180
    // degrees.
    c.extra = Vec4(strength, Clamp(params.randomness, 0.0f, 180.0f));
    // At least one swing out and back, however short or slow the shake.
    c.peaks =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(params.vibrato) * c.duration)));
    c.mode = params.fadeOut ? 1 : 0;
    r->ease = Ease::Linear; // swings evenly spaced unless asked otherwise
    // Drawn now, in the order game code makes its shakes, so a seeded run repeats exactly.
    c.seed = impl->world.random.NextUint();
    return impl->Handle(index);
}

} // namespace

void TweenReserveShakes(size_t count, float seconds, ShakeParams params) {
    // As many swings as a shake of that length makes (see Shake).
    const float duration = seconds > 0 ? seconds : 0;
    // This sum must stay in step with the one in Shake, or the room made will not fit the shakes.
    // With vibrato 10, 0.5 seconds gives 5 peaks and a Reserve length of 7; 0.02 seconds rounds to
    // 0 and is raised to 1.
    const int peaks =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(params.vibrato) * duration)));
    // Shakes with more peaks than this get no room reserved.
    if (peaks <= kMaxShakePathPeaks) {
        TweenSystem::Current().impl().shakePaths.Reserve(count, peaks + 2);
    }
}

Tween TweenMove(Transform& t, Vec3 to, float s) {
    return Vector(t, Slot::Position, kXyz, tween_property::kPosition, to, s);
}
// The zeros for y and z are only fillers: the mask keeps those components as they are, so moving
// (1, 2, 3) to x = 5 ends at (5, 2, 3).
Tween TweenMoveX(Transform& t, float to, float s) {
    return Vector(t, Slot::Position, kAxisX, tween_property::kPosition, Vec3(to, 0, 0), s);
}
Tween TweenMoveY(Transform& t, float to, float s) {
    return Vector(t, Slot::Position, kAxisY, tween_property::kPosition, Vec3(0, to, 0), s);
}
Tween TweenMoveZ(Transform& t, float to, float s) {
    return Vector(t, Slot::Position, kAxisZ, tween_property::kPosition, Vec3(0, 0, to), s);
}
// Shares kPosition with TweenMove, so a local and a world move of one object compete for the same
// channels.
Tween TweenLocalMove(Transform& t, Vec3 to, float s) {
    return Vector(t, Slot::LocalPosition, kXyz, tween_property::kPosition, to, s);
}
Tween TweenLocalMoveX(Transform& t, float to, float s) {
    return Vector(t, Slot::LocalPosition, kAxisX, tween_property::kPosition, Vec3(to, 0, 0), s);
}
Tween TweenLocalMoveY(Transform& t, float to, float s) {
    return Vector(t, Slot::LocalPosition, kAxisY, tween_property::kPosition, Vec3(0, to, 0), s);
}
Tween TweenLocalMoveZ(Transform& t, float to, float s) {
    return Vector(t, Slot::LocalPosition, kAxisZ, tween_property::kPosition, Vec3(0, 0, to), s);
}

// With LocalAxisAdd the slot given here is replaced, so this and TweenLocalRotate make the same
// tween.
Tween TweenRotate(Transform& t, Vec3 toDegrees, float s, RotateMode mode) {
    return Rotation(t, Slot::Rotation, toDegrees, s, mode);
}
Tween TweenLocalRotate(Transform& t, Vec3 toDegrees, float s, RotateMode mode) {
    return Rotation(t, Slot::LocalRotation, toDegrees, s, mode);
}

Tween TweenScale(Transform& t, Vec3 to, float s) {
    return Vector(t, Slot::LocalScale, kXyz, tween_property::kScale, to, s);
}
// Claims all three scale axes, so it also competes with a tween of a single one.
Tween TweenScale(Transform& t, float uniform, float s) {
    return TweenScale(t, Vec3(uniform), s);
}
Tween TweenScaleX(Transform& t, float to, float s) {
    return Vector(t, Slot::LocalScale, kAxisX, tween_property::kScale, Vec3(to, 0, 0), s);
}
Tween TweenScaleY(Transform& t, float to, float s) {
    return Vector(t, Slot::LocalScale, kAxisY, tween_property::kScale, Vec3(0, to, 0), s);
}
Tween TweenScaleZ(Transform& t, float to, float s) {
    return Vector(t, Slot::LocalScale, kAxisZ, tween_property::kScale, Vec3(0, 0, to), s);
}

Tween TweenJump(Transform& t, Vec3 to, float power, int jumps, float s) {
    return Jump(t, Slot::Position, to, power, jumps, s);
}
Tween TweenLocalJump(Transform& t, Vec3 to, float power, int jumps, float s) {
    return Jump(t, Slot::LocalPosition, to, power, jumps, s);
}

// Swings the local position, so a child goes on following its parent while it shakes.
Tween TweenShakePosition(Transform& t, float s, Vec3 strength, ShakeParams p) {
    return Shake(t, Slot::LocalPosition, s, strength, p);
}
Tween TweenShakeRotation(Transform& t, float s, Vec3 strength, ShakeParams p) {
    return Shake(t, Slot::LocalRotation, s, strength, p);
}
Tween TweenShakeScale(Transform& t, float s, Vec3 strength, ShakeParams p) {
    return Shake(t, Slot::LocalScale, s, strength, p);
}
Tween TweenShakePosition(Transform& t, float s, float strength, ShakeParams p) {
    return Shake(t, Slot::LocalPosition, s, Vec3(strength), p);
}
Tween TweenShakeRotation(Transform& t, float s, float strength, ShakeParams p) {
    return Shake(t, Slot::LocalRotation, s, Vec3(strength), p);
}
Tween TweenShakeScale(Transform& t, float s, float strength, ShakeParams p) {
    return Shake(t, Slot::LocalScale, s, Vec3(strength), p);
}

} // namespace engine

// Tweens of where a scene object is: moves (world or local, whole or one axis), rotations,
// scales, jumps and shakes. Each one is aimed at the transform's scene object: it dies with
// that object, KillTweens(object) stops it, and it owns the channels of what it writes
// (position x/y/z, rotation, scale x/y/z; world and local values share channels).
//
// The start value is read when the tween starts, after its delay.
#pragma once

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace engine {

enum class RotateMode : uint8_t {
    /// The shortest way from the start rotation to the end rotation.
    Shortest,
    /// Through the whole difference of the Euler angles: from (0, 0, 0) to (0, 0, -360) is one
    /// full turn, not none. The start angles are those the transform reads (each 0..360).
    FullTurn,
    /// Turns by the given Euler degrees about the object's own axes, from where it stands.
    LocalAxisAdd,
};

// ---- moves ---------------------------------------------------------------------------------
Tween TweenMove(Transform& transform, Vec3 to, float seconds);
Tween TweenMoveX(Transform& transform, float to, float seconds);
Tween TweenMoveY(Transform& transform, float to, float seconds);
Tween TweenMoveZ(Transform& transform, float to, float seconds);
Tween TweenLocalMove(Transform& transform, Vec3 to, float seconds);
Tween TweenLocalMoveX(Transform& transform, float to, float seconds);
/// The local height.
Tween TweenLocalMoveY(Transform& transform, float to, float seconds);
Tween TweenLocalMoveZ(Transform& transform, float to, float seconds);

// ---- rotations (Euler degrees) ---------------------------------------------------------------
Tween TweenRotate(Transform& transform, Vec3 toDegrees, float seconds,
                  RotateMode mode = RotateMode::Shortest);
Tween TweenLocalRotate(Transform& transform, Vec3 toDegrees, float seconds,
                       RotateMode mode = RotateMode::Shortest);

// ---- scales (local) --------------------------------------------------------------------------
Tween TweenScale(Transform& transform, Vec3 to, float seconds);
Tween TweenScale(Transform& transform, float uniform, float seconds);
Tween TweenScaleX(Transform& transform, float to, float seconds);
Tween TweenScaleY(Transform& transform, float to, float seconds);
Tween TweenScaleZ(Transform& transform, float to, float seconds);

// ---- jumps ------------------------------------------------------------------------------------
/// Travels to `to` (world) while hopping `jumps` times, each hop peaking `power` above the
/// straight line.
Tween TweenJump(Transform& transform, Vec3 to, float power, int jumps, float seconds);
Tween TweenLocalJump(Transform& transform, Vec3 to, float power, int jumps, float seconds);

// ---- shakes -----------------------------------------------------------------------------------
// A shake swings the local value about where it was when the shake started and ends back
// there. `strength` is the largest swing per axis (units, degrees or scale), `vibrato` the
// swings per second (at least one swing in all), `randomness` how far each swing's direction
// may stray from straight back (0..180 degrees), `fadeOut` shrinks the swings toward the end.
// The directions come from the World's Random, so a run with the same seed shakes the same.
// Shakes run on linear time unless given another ease.
struct ShakeParams {
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true;
};
Tween TweenShakePosition(Transform& transform, float seconds, Vec3 strength,
                         ShakeParams params = {});
Tween TweenShakeRotation(Transform& transform, float seconds, Vec3 strength,
                         ShakeParams params = {});
Tween TweenShakeScale(Transform& transform, float seconds, Vec3 strength, ShakeParams params = {});
/// Room for `count` shakes of `seconds` with `params` running at once, made now (a level whose
/// pieces shake in play makes it while it loads), so that starting them allocates nothing.
void TweenReserveShakes(size_t count, float seconds, ShakeParams params = {});
/// The same strength on every axis.
Tween TweenShakePosition(Transform& transform, float seconds, float strength,
                         ShakeParams params = {});
Tween TweenShakeRotation(Transform& transform, float seconds, float strength,
                         ShakeParams params = {});
Tween TweenShakeScale(Transform& transform, float seconds, float strength, ShakeParams params = {});

} // namespace engine

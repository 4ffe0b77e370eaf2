// Tweens: animations of one value from where it is to an end value over a duration, with an
// easing curve, an optional delay, loops and callbacks. Start one with a factory
// (TransformTweens.h for positions, rotations, scales, jumps and shakes; ValueTweens.h for
// floats, colours and other modules' values; Sequence.h for timelines of tweens), configure it
// with the builder setters below in the same breath, and keep the returned Tween if you need
// to stop, finish or pause it later:
//
//     Tween t = TweenLocalMoveY(presser, 23.0f, 1.0f).SetEase(Ease::Linear)
//                   .OnComplete([this] { FinishCurrentProcess(); });
//
// A tween starts on the first tween update after it was made (the frame's, or a physics
// step's with SetUpdate), once its delay has passed; only then does it read its start value,
// claim its value and call OnStart. Durations and delays are seconds of game time.
//
// A Tween is a handle (slot + generation): once the tween has ended, every call on it does
// nothing and IsActive() is false, so keeping one in a field is always safe.
//
// When two tweens drive the same value, the one that started later governs: every value is a
// set of channels (target, property, axis) and each channel belongs to its newest tween until
// that tween ends; an older tween on it keeps its timing and callbacks but no longer writes it.
//
// A tween dies silently when an object it is aimed at or linked to is destroyed: none of its
// callbacks runs once the object is destroyed, and it ends by the first update after the
// object is gone (it may still write values in the frame of the destruction). It dies with
// its scene too.
#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/math/Easing.h"
#include "engine/tween/SmallFunction.h"

namespace engine {

enum class LoopKind : uint8_t {
    Restart, ///< each loop starts again from the start value
    Yoyo,    ///< every second loop runs backwards, to the start value
};

enum class TweenUpdate : uint8_t {
    Frame,    ///< once per frame, scaled game time (the default)
    Physics,  ///< once per physics step, with the step's length
    Unscaled, ///< once per frame, real time (ignores the time scale)
};

using TweenCallback = SmallFunction<void()>;

class Tween {
public:
    Tween() = default;

    // ---- builder: call right after the factory, before the tween starts ------------------
    Tween& SetEase(Ease ease);
    /// Seconds before the tween starts (and reads its start value).
    Tween& SetDelay(float seconds);
    /// `count` runs of the duration; -1 loops for ever; 0 and 1 both mean once.
    Tween& SetLoops(int count, LoopKind kind = LoopKind::Restart);
    Tween& SetUpdate(TweenUpdate update);
    /// The tween dies with `object` (without callbacks). Tweens aimed at no object (a value
    /// through a callback) must be linked to the object whose code their callbacks run.
    Tween& SetLink(const Object& object);
    /// Runs from the given value to the current one instead (set when the tween starts).
    Tween& From();
    /// After the delay, when the tween starts.
    Tween& OnStart(TweenCallback callback);
    /// After every update that moved the value (not while delayed or paused).
    Tween& OnUpdate(TweenCallback callback);
    /// Once, when the tween reaches its end or is completed.
    Tween& OnComplete(TweenCallback callback);

    // ---- control ----------------------------------------------------------------------------
    // On a tween inside a sequence these act on the whole (outermost) sequence.
    /// Stops where it is; no OnComplete.
    void Kill();
    /// Jumps to the end (the end of the current loop when looping for ever) and calls
    /// OnComplete; a tween that had not started yet starts first.
    void Complete();
    void Pause();
    void Play();
    void TogglePause();

    /// Exists: delayed, running or paused.
    bool IsActive() const;
    /// Active and not paused.
    bool IsPlaying() const;
    /// Seconds the tween has run, its delay included (0 once it has ended).
    float Elapsed() const;

    explicit operator bool() const { return IsActive(); }
    friend bool operator==(const Tween&, const Tween&) = default;

    // Used by the tween module to make handles.
    Tween(uint32_t index, uint32_t generation) : _index(index), _generation(generation) {}
    uint32_t index() const { return _index; }
    uint32_t generation() const { return _generation; }

private:
    uint32_t _index = 0;
    uint32_t _generation = 0; ///< 0: no tween
};

/// Stops every tween, without callbacks. Safe inside a tween's callback.
void KillAllTweens();
/// Completes every running tween (OnComplete runs for each).
void CompleteAllTweens();
/// Tweens aimed at `target`: at the object itself or, for a scene object, at its transform or
/// any of its components; a sequence counts when any tween in it is. Returns how many.
int KillTweens(const Object& target);
int CompleteTweens(const Object& target);
/// Pauses the playing ones and resumes the paused ones.
int TogglePauseTweens(const Object& target);

} // namespace engine

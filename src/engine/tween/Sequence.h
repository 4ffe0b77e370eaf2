// A sequence is a tween made of tweens on one timeline: steps one after another (Append), a
// step together with the previous one (Join), a step at a given time (Insert), pauses and
// callbacks between steps. The sequence is itself a tween: it can be delayed, looped (the
// whole timeline restarts, or runs backwards on yoyo loops), killed, completed and paused, and
// its OnStart/OnComplete run around the whole timeline. Its timeline runs linearly (SetEase
// on a sequence has no effect); each step keeps its own ease.
//
//     Sequence tap = TweenSequence();
//     tap.Append(TweenScale(hand, 1.2f, 0.3f).SetEase(Ease::Linear))
//         .Append(TweenScale(hand, 0.8f, 0.5f).SetEase(Ease::Linear))
//         .AppendInterval(1.5f);
//     tap.SetLoops(-1, LoopKind::Restart);
//
// Rules of the timeline:
// - Add a step while both the sequence and the step are fresh (made this frame, not started),
//   and configure the step (ease, delay, loops) before adding it; a step may not loop for ever.
// - A step reads its start value the first time the timeline reaches it; later loops of the
//   sequence replay it from that same value. Each pass through a step starts it anew: it
//   claims its values again (so it governs them over tweens started before that pass), and its
//   OnStart and OnComplete run on every forward pass; a backward (yoyo) pass only writes values.
// - A step's own update kind is ignored: the sequence's governs. A sequence dies (silently)
//   when any object one of its steps is aimed at or linked to is destroyed.
#pragma once

#include "engine/tween/Tween.h"

namespace engine {

class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(Tween tween) : Tween(tween) {}

    /// At the end of the timeline so far.
    Sequence& Append(Tween step);
    /// At the same time as the step added last (or at 0 when there is none).
    Sequence& Join(Tween step);
    /// At `atSeconds` from the timeline's start.
    Sequence& Insert(float atSeconds, Tween step);
    /// Lengthens the timeline by a pause.
    Sequence& AppendInterval(float seconds);
    /// Calls `callback` when the timeline reaches its end so far.
    Sequence& AppendCallback(TweenCallback callback);
    Sequence& InsertCallback(float atSeconds, TweenCallback callback);

    /// Seconds of one pass through the timeline.
    float Duration() const;
};

/// An empty sequence, started like any tween on the next tween update.
Sequence TweenSequence();

} // namespace engine

// A sequence's steps in the update: the steady step written in short, the forward pass over
// the steps up to a time on the sequence's timeline (with the step running alone written
// without a walk), and whether a sequence is still in the pass its bound is for.
//
// Private to the tween module's update files. The helpers sit in an unnamed namespace, as
// they did when the update was one file: each file that includes this keeps its own copies,
// which the compiler inlines as freely as it did then.
#pragma once

#include "engine/tween/TweenWrites.h"

namespace engine {

namespace {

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
            if (s.alone == kNoStepRunning) {
                return true; // between steps: a walk would find every step reached done
            }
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
    const Record& sequence = impl.records[index];
    const SequencePayload& s = sequence.sequence;
    for (uint32_t c = (sequence.flags & kPendingKnown) != 0 ? s.pending : s.firstChild;
         c != kNoRecord;) {
        const Record& step = impl.records[c];
        if (step.step.startInParent > reach) {
            stopsAt = step.step.startInParent;
            break; // steps are sorted by start
        }
        const uint32_t next = step.step.nextSibling;
        if ((step.flags & kPassDone) != 0) {
            if (leading) {
                impl.records[index].sequence.pending = next;
                impl.records[index].flags |= kPendingKnown;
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
    } else if (notDone == 0) {
        // Every step up to here is done, and none starts before `stopsAt`: until then an
        // update would walk them to find nothing to do. (Done stays done until a new pass.)
        impl.records[index].sequence.alone = kNoStepRunning;
        impl.records[index].sequence.aloneUntil = stopsAt;
    }
    return true;
}

/// The sequence is in the pass of the loop its bound is for.
[[gnu::always_inline]] inline bool InItsPass(const Record& r) {
    return r.sequence.passLoop == static_cast<int32_t>(std::floor(r.limit)); // limit < 2^30
}

} // namespace

} // namespace engine

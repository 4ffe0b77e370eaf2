// The tween update: the loop over an update list with its common case kept short, and the
// long way (GoTo) with starts, finishes, callbacks and sequences' passes. The sums it is made
// of are in TweenMath.h, the writes of each kind in TweenWrites.h, a sequence's steps in
// TweenSteps.h; they are headers so that the compiler can still inline the common steps
// into this loop.
//
// Re-entrancy is the theme here: any callback may start, kill or complete tweens (this one
// included), or kill them all. So no reference into `records` is held across a callback, and
// after each one the record's generation is compared to tell whether it still lives.
//
// Values are interpolated as a * (1 - e) + b * e, which lands exactly on b at e = 1 (the
// shorter a + (b - a) * e may miss it by a rounding step), so a finished tween leaves exactly
// the value it was asked for.
#include "engine/tween/TweenSteps.h"

namespace engine {

namespace {

enum class Fast : uint8_t {
    No,          // not the common case: the long way
    Done,        // written
    DoneRanCode, // written, and code ran that may have started, ended or freed anything
};

/// A forward pass for UpdateSteady: out of line, as inlined, its walk over the steps would
/// crowd the update's loop out of its registers, for every kind of tween.
[[gnu::noinline]] Fast SteadyForwardPass(Impl& impl, uint32_t index, float tau, Object* target) {
    bool ranCode = false;
    ForwardPass(impl, index, tau, target, ranCode);
    return ranCode ? Fast::DoneRanCode : Fast::Done;
}

/// UpdateSteady for a sequence: the step running alone is written from here; the rest goes
/// out of line.
[[gnu::always_inline]] inline Fast UpdateSteadySequence(Impl& impl, uint32_t index, Record& r,
                                                        double before, float progress) {
    if (!InItsPass(r)) {
        r.position = before; // a new pass begins: the long way
        return Fast::No;
    }
    const SequencePayload& s = r.sequence;
    const float tau = progress * s.duration;
    if (r.flags & kBackwardLoop) {
        impl.DrivePass(index, tau, true, r.object);
        return Fast::DoneRanCode; // a backward pass may start steps anew
    }
    // The step running alone, written from here: it is running, no sequence itself, and
    // nothing but a walk over the steps or a new pass changes that (ForwardPass).
    if (s.alone != kNoRecord && tau + kTimeEpsilon < s.aloneUntil) {
        if (s.alone == kNoStepRunning) {
            return Fast::Done; // between steps: nothing to write
        }
        Record& step = impl.records[s.alone];
        float stepProgress;
        const double stepPosition = tau - step.step.startInParent;
        if ((step.flags & kHasUpdate) == 0 &&
            SteadyTiming(step, step.flags, stepPosition, stepProgress)) {
            step.position = stepPosition;
            Object* stepTarget = (step.flags & kSharesTarget) != 0 ? r.object : nullptr;
            bool ranCode = false;
            if (!WriteByCase(impl, s.alone, step, stepProgress, stepTarget, nullptr, Check::None,
                             ranCode)) {
                Write(impl, s.alone, EaseValue(step.ease, stepProgress), stepTarget);
                ranCode = ranCode || step.op == Op::Value;
            }
            return ranCode ? Fast::DoneRanCode : Fast::Done;
        }
    }
    return SteadyForwardPass(impl, index, tau, r.object);
}

/// A steady record's update at `position` (`before`: where it stood), when its case is a common
/// one. Writes nothing when it is not.
/// Only for a record whose pointers this update trusts (its objects exist and are live).
[[gnu::always_inline]] inline Fast UpdateSteady(Impl& impl, uint32_t index, Record& r,
                                                double before, double position, float progress) {
    r.position = position;
    bool ranCode = false;
    switch (r.dispatch) {
#define SANDART_TWEEN_CASE(OP, EASE)                                                               \
    case DispatchOf(Op::OP, Ease::EASE):                                                           \
        WriteCase<Op::OP, Ease::EASE>(impl, index, r, progress, r.object,                          \
                                      nullptr, /* a number's link is live: trusted */              \
                                      Op::OP == Op::Number ? Check::Live : Check::Fresh, ranCode); \
        return ranCode ? Fast::DoneRanCode : Fast::Done;
        SANDART_TWEEN_DISPATCHED_CASES(SANDART_TWEEN_CASE)
#undef SANDART_TWEEN_CASE
    case kDispatchSequence:
        return UpdateSteadySequence(impl, index, r, before, progress);
    default:
        Write(impl, index, EaseValue(r.ease, progress), r.object, nullptr, Check::Fresh);
        // Only the generic value tweens run code of their own (their setters).
        return r.op == Op::Value ? Fast::DoneRanCode : Fast::Done;
    }
}

// The flags, state and kind of a record read as one word: the common case is a running
// record neither paused, stale nor with an OnUpdate.
static_assert(offsetof(Record, state) == offsetof(Record, flags) + 2 &&
                  offsetof(Record, kind) == offsetof(Record, flags) + 3,
              "flags, state and kind are one word");
constexpr uint32_t kSteadyMask = kPaused | kStale | kHasUpdate | (0xffu << 16);
constexpr uint32_t kSteadyWord = static_cast<uint32_t>(State::Running) << 16;
constexpr uint32_t kNeverSteady = ~uint32_t{0}; // matches no record under kSteadyMask

[[gnu::always_inline]] inline uint32_t StateWord(const Record& r) {
    uint32_t word;
    std::memcpy(&word, &r.flags, sizeof word);
    return word;
}

} // namespace

void TweenSystem::Impl::RunList(TweenUpdate update, float seconds) {
    ++passDepth;
    const int which = static_cast<int>(update);
    const std::vector<UpdateEntry>& list = lists[which];
    // Tweens listed during the loop (made by callbacks) wait for the next update.
    const size_t count = list.size();
    const double dt = seconds;
    // While no object has been freed or marked for destruction since this list's last check
    // by id, the objects its records keep pointers to are all still there, and live: no
    // look-ups. Otherwise this update checks every record by id and keeps what it finds; a
    // paused one is marked to be checked later. Objects go at the end of a frame, but code a
    // tween runs could destroy some too.
    const uint64_t changes = registry::LifeChanges();
    // The state word a record's must match for the common case: none while untrusted.
    uint32_t steadyWord = changes == checkedAt[which] ? kSteadyWord : kNeverSteady;
    // Held here, as nothing but code that tweens run (which may start tweens) can move them.
    const UpdateEntry* entries = list.data();
    Record* all = records.data();
    // Both counts only grow, so their sum changes when either does: after code has run, one
    // compare tells whether it freed or marked objects or moved the records or the list.
    uint64_t counts = changes + poolMoves;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = entries[i];
        Record& r = all[index];
        const double before = r.position;
        const double position = before + dt;
        float progress;
        // The common case, kept short: a running tween checked since the last free, with no
        // OnUpdate, that stays in its loop. One that does not stay in it (or a sequence whose
        // next pass begins) needs no check by id either.
        const uint32_t word = StateWord(r);
        if ((word & kSteadyMask) == steadyWord) {
            if (SteadyTiming(r, word, position, progress)) {
                const Fast fast = UpdateSteady(*this, index, r, before, position, progress);
                if (fast == Fast::Done) {
                    continue;
                }
                if (fast == Fast::No) {
                    RunChecked(index, position);
                }
            } else {
                RunChecked(index, position);
            }
        } else {
            RunLong(index, position, steadyWord == kSteadyWord); // and taken-off entries
        }
        if (registry::LifeChanges() + poolMoves != counts) [[unlikely]] {
            if (registry::LifeChanges() != changes) {
                steadyWord = kNeverSteady;
            }
            entries = list.data();
            all = records.data();
            counts = registry::LifeChanges() + poolMoves;
        }
    }
    // Every record was checked if this update began untrusted, and none went stale since if
    // it began trusted; either holds only while nothing was freed during it.
    checkedAt[which] = registry::LifeChanges() == changes ? changes : kNeverChecked;
    --passDepth;
    Collect();
}

void TweenSystem::Impl::RunChecked(uint32_t index, double position) {
    Record& r = records[index];
    if (r.dispatch != kDispatchSequence) {
        // A running tween without OnUpdate passing into its next loop: GoTo's sums, without its
        // bookkeeping for starts and callbacks, unless this is its end. Its pointers are trusted
        // as in UpdateSteady (so a number's link is live): its write needs no check either.
        const Cold& c = cold[index];
        const Timing timing = TimingAt(r, c, std::max(0.0, position - r.delay), false);
        if (!timing.finished) {
            r.position = position;
            r.limit = LoopLimit(r, position, timing.loop);
            const bool backward = IsBackward(c, timing.loop);
            if (backward) {
                r.flags |= kBackwardLoop;
            } else {
                r.flags &= static_cast<uint16_t>(~kBackwardLoop);
            }
            const float progress = backward ? 1.0f - timing.u : timing.u;
            bool ranCode = false;
            if (!WriteByCase(*this, index, r, progress, r.object, nullptr, Check::Live, ranCode)) {
                Write(*this, index, EaseValue(r.ease, progress), r.object, nullptr, Check::Fresh);
            }
            return;
        }
    }
    const Resolved resolved{r.object, registry::Resolve(cold[index].link)};
    GoTo(index, position, false, r.object, &resolved);
}

void TweenSystem::Impl::RunLong(uint32_t index, double position, bool trusted) {
    if (index == kNoRecord) {
        return; // an entry taken off the list during this update
    }
    Record& r = records[index];
    if ((r.flags & kPaused) != 0) {
        if (!trusted) {
            r.flags |= kStale;
        }
        return;
    }
    Object* target = nullptr;
    Object* link = nullptr;
    if (!Reachable(*this, index, target, link)) {
        Kill(index);
        return;
    }
    // Found now: good until the next free.
    r.object = target;
    r.flags &= static_cast<uint16_t>(~kStale);

    float progress;
    if (r.state == State::Running && (r.flags & kHasUpdate) == 0 &&
        SteadyTiming(r, position, progress) &&
        (r.kind < Kind::Sequence || (r.kind == Kind::Sequence && InItsPass(r)))) {
        r.position = position;
        if (r.kind == Kind::Sequence) {
            const float tau = progress * r.sequence.duration;
            if (r.flags & kBackwardLoop) {
                DrivePass(index, tau, true, target);
            } else {
                bool ranCode = false;
                ForwardPass(*this, index, tau, target, ranCode);
            }
        } else {
            Write(*this, index, EaseValue(r.ease, progress), target, link, Check::Fresh);
        }
        return;
    }
    const Resolved resolved{target, link};
    GoTo(index, position, false, target, &resolved);
}

bool TweenSystem::Impl::GoTo(uint32_t index, double position, bool complete, Object* target,
                             const Resolved* resolved) {
    const uint32_t generation = cold[index].generation;
    records[index].position = position;
    if (records[index].state == State::Waiting) {
        if (!complete && position + kTimeEpsilon < records[index].delay) {
            return true;
        }
        if (!Start(index, resolved)) {
            return false;
        }
    }
    Record& r = records[index];
    const Cold& c = cold[index];
    const Timing timing = TimingAt(r, c, std::max(0.0, position - r.delay), complete);
    if (!timing.finished) {
        r.limit = LoopLimit(r, position, timing.loop);
        if (IsBackward(c, timing.loop)) {
            r.flags |= kBackwardLoop;
        } else {
            r.flags &= static_cast<uint16_t>(~kBackwardLoop);
        }
    }
    const bool backward = IsBackward(c, timing.loop);
    const float progress = backward ? 1.0f - timing.u : timing.u;
    const bool alive =
        r.kind == Kind::Sequence
            ? DriveSequence(index, timing.loop, progress * c.duration, backward, target)
            : Write(*this, index, EaseValue(r.ease, progress), target,
                    resolved ? resolved->link : nullptr,
                    resolved ? Check::ThisUpdate : Check::None);
    if (!alive || cold[index].generation != generation) {
        return false;
    }
    if (records[index].flags & kHasUpdate) {
        if (!CanRunCode(index, resolved)) {
            return false;
        }
        Invoke(ExtrasOf(index).onUpdate);
        if (cold[index].generation != generation) {
            return false;
        }
    }
    return timing.finished ? Finish(index, resolved) : true;
}

bool TweenSystem::Impl::Start(uint32_t index, const Resolved* resolved) {
    Record& r = records[index];
    const Cold& c = cold[index];
    const uint32_t generation = c.generation;
    r.state = State::Running;
    r.rate = c.duration > 0 ? 1.0f / c.duration : 0.0f;
    if (r.kind == Kind::Sequence) {
        r.sequence.duration = c.duration; // its timeline is fixed once it runs
    }
    if ((r.flags & kValuesRead) == 0) {
        ReadStart(index);
        records[index].flags |= kValuesRead;
    }
    Claim(index);
    if (records[index].flags & kHasStart) {
        if (!CanRunCode(index, resolved)) {
            return false;
        }
        Invoke(ExtrasOf(index).onStart);
        return cold[index].generation == generation;
    }
    return true;
}

bool TweenSystem::Impl::Finish(uint32_t index, const Resolved* resolved) {
    const uint32_t generation = cold[index].generation;
    const bool hasComplete = (records[index].flags & kHasComplete) != 0;
    if (hasComplete && !CanRunCode(index, resolved)) {
        return false;
    }
    Release(index);
    if (records[index].flags & kNested) {
        // A step's end is only the end of its part of this pass; the sequence goes on.
        records[index].flags |= kPassDone;
        if (hasComplete) {
            Invoke(ExtrasOf(index).onComplete);
        }
        return cold[index].generation == generation;
    }
    Kill(index); // marks it dead (and its steps) before OnComplete, so re-entry finds it gone
    if (hasComplete) {
        Invoke(ExtrasOf(index).onComplete);
    }
    return false;
}

bool TweenSystem::Impl::DriveSequence(uint32_t index, int64_t loop, float tau, bool backward,
                                      Object* target) {
    const Record& s = records[index];
    if (s.sequence.passLoop != PassLoop(loop)) {
        if (s.sequence.passLoop >= 0) {
            // Close the pass under way first, so its steps end (and call back) in order.
            const bool wasBackward = IsBackward(cold[index], s.sequence.passLoop);
            if (!DrivePass(index, wasBackward ? 0.0f : cold[index].duration, wasBackward, target)) {
                return false;
            }
        }
        BeginPass(index, loop);
    }
    return DrivePass(index, tau, backward, target);
}

void TweenSystem::Impl::BeginPass(uint32_t index, int64_t loop) {
    records[index].sequence.passLoop = PassLoop(loop);
    records[index].sequence.pending = kNoRecord;
    records[index].flags &= static_cast<uint16_t>(~kPendingKnown);
    records[index].sequence.alone = kNoRecord;
    const ObjectId shared = cold[index].target;
    for (uint32_t c = FirstChild(index); c != kNoRecord; c = NextSibling(c)) {
        Release(c);
        Record& step = records[c];
        step.state = State::Waiting;
        step.position = 0;
        step.flags &= static_cast<uint16_t>(~(kPassDone | kRewound | kSharesTarget));
        if (cold[c].target == shared) {
            step.flags |= kSharesTarget;
        }
        if (step.kind == Kind::Sequence) {
            step.sequence.passLoop = -1;
        }
    }
}

bool TweenSystem::Impl::DrivePass(uint32_t index, float tau, bool backward, Object* target) {
    // `target` is the sequence's own target resolved; the steps aimed at it need no lookup.
    if (!backward) {
        bool ranCode = false;
        return ForwardPass(*this, index, tau, target, ranCode);
    }
    const uint32_t generation = cold[index].generation;
    // Backward (a yoyo loop of the sequence): only values are written, latest steps first.
    for (uint32_t c = cold[index].lastChild; c != kNoRecord;) {
        Record& step = records[c];
        const uint32_t previous = cold[c].prevSibling;
        if ((step.flags & kRewound) == 0) {
            if ((step.flags & kValuesRead) == 0) {
                step.flags |= kRewound; // never ran: nothing to take back
            } else if (tau <= step.step.startInParent + SpanOf(step, cold[c]) + kTimeEpsilon) {
                if ((step.flags & kClaimed) == 0) {
                    Claim(c);
                }
                WriteAt(c, tau - step.step.startInParent,
                        (step.flags & kSharesTarget) != 0 ? target : nullptr);
                if (cold[index].generation != generation) {
                    return false;
                }
                if (tau <= records[c].step.startInParent + kTimeEpsilon) {
                    records[c].flags |= kRewound;
                    Release(c);
                }
            }
        }
        c = previous;
    }
    return true;
}

bool TweenSystem::Impl::WriteAt(uint32_t index, double local, Object* target) {
    const Record& r = records[index];
    const Cold& c = cold[index];
    const Timing timing = TimingAt(r, c, std::max(0.0, local - r.delay), false);
    const bool ownBackward = IsBackward(c, timing.loop);
    const float progress = ownBackward ? 1.0f - timing.u : timing.u;
    if (r.kind == Kind::Sequence) {
        // Travelling back through a sequence that itself runs forward on this loop.
        return DriveSequence(index, timing.loop, progress * c.duration, !ownBackward, target);
    }
    return Write(*this, index, EaseValue(r.ease, progress), target);
}

bool TweenSystem::Impl::Alive(uint32_t index) const {
    const Record& r = records[index];
    const Cold& c = cold[index];
    if (!LiveId(c.target) || !LiveId(c.link)) {
        return false;
    }
    if (r.flags & kStepsCovered) {
        return true; // its steps are aimed at its own target, if at anything, and not linked
    }
    for (uint32_t step = FirstChild(index); step != kNoRecord; step = NextSibling(step)) {
        if (!Alive(step)) {
            return false;
        }
    }
    return true;
}

bool TweenSystem::Impl::StepsReachable(uint32_t index) const {
    for (uint32_t c = FirstChild(index); c != kNoRecord; c = NextSibling(c)) {
        const Cold& step = cold[c];
        if ((step.target.index != 0 && !registry::Resolve(step.target)) ||
            (step.link.index != 0 && !registry::Resolve(step.link))) {
            return false;
        }
        if (FirstChild(c) != kNoRecord && (records[c].flags & kStepsCovered) == 0 &&
            !StepsReachable(c)) {
            return false;
        }
    }
    return true;
}

bool TweenSystem::Impl::CanRunCode(uint32_t index, const Resolved* resolved) {
    const Liveness live = resolved ? LiveByCheck(*this, index, resolved->target, resolved->link)
                                   : Liveness::Unsettled;
    if (live == Liveness::Dead) {
        Kill(index);
        return false;
    }
    if (live == Liveness::Live) {
        return true;
    }
    const uint32_t root = Root(index);
    if (Alive(root)) {
        return true;
    }
    Kill(root); // something it is aimed at or linked to was destroyed: end without a word
    return false;
}

bool TweenSystem::Impl::AimsAt(uint32_t index, ObjectId id) const {
    const Cold& c = cold[index];
    if ((c.target.index != 0 && c.target == id) ||
        (c.targetObject.index != 0 && c.targetObject == id)) {
        return true;
    }
    for (uint32_t step = FirstChild(index); step != kNoRecord; step = NextSibling(step)) {
        if (AimsAt(step, id)) {
            return true;
        }
    }
    return false;
}

void TweenSystem::Impl::Invoke(TweenCallback& callback) {
    ++callbackDepth;
    callback();
    --callbackDepth;
}

} // namespace engine

// Building a sequence's timeline. Running it is part of the tween update (TweenUpdate.cpp,
// TweenSteps.h).
#include "engine/tween/Sequence.h"

#include "engine/core/Assert.h"
#include "engine/tween/TweenPool.h"
#include <algorithm>

namespace engine {

using namespace tween_detail;

namespace {

/// The tween pool, checking that steps may still be added to the sequence.
TweenSystem::Impl& Editable(const Sequence& sequence) {
    TweenSystem::Impl* impl = CurrentImpl();
    ENGINE_ASSERT(impl, "sequences are made while a TweenSystem exists (the host makes one)");
    Record* r = impl->Find(sequence);
    ENGINE_ASSERT(r && r->kind == Kind::Sequence && IsFresh(*r),
                  "steps go into a sequence that exists and has not started");
    return *impl;
}

/// Moves `stepIndex` onto the sequence's timeline at `at` seconds, keeping steps sorted by
/// start (steps starting together stay in the order they were added).
void Place(TweenSystem::Impl& impl, uint32_t sequence, uint32_t stepIndex, float at) {
    impl.Unlist(stepIndex);
    Record& step = impl.records[stepIndex];
    Cold& stepCold = impl.ColdOf(stepIndex);
    ENGINE_ASSERT(stepCold.loops >= 0, "a sequence step cannot loop for ever");
    // A step keeps its place on the timeline where a tween at the top keeps its object.
    Object* stepObject = step.object;
    step.flags |= kNested;
    stepCold.parent = sequence;
    step.step.startInParent = at;

    Record& s = impl.records[sequence];
    Cold& sc = impl.ColdOf(sequence);
    uint32_t after = sc.lastChild;
    while (after != kNoRecord && impl.records[after].step.startInParent > at) {
        after = impl.ColdOf(after).prevSibling;
    }
    const uint32_t before =
        after == kNoRecord ? s.sequence.firstChild : impl.records[after].step.nextSibling;
    stepCold.prevSibling = after;
    step.step.nextSibling = before;
    (after == kNoRecord ? s.sequence.firstChild : impl.records[after].step.nextSibling) = stepIndex;
    (before == kNoRecord ? sc.lastChild : impl.ColdOf(before).prevSibling) = stepIndex;

    sc.duration = std::max(sc.duration, at + SpanOf(step, stepCold));
    sc.lastStepStart = at;

    // While every step is aimed at one object (or at none) and none is linked, checking that
    // object each update checks them all.
    if (s.flags & kStepsCovered) {
        const bool covered = stepCold.link.index == 0 &&
                             (step.kind != Kind::Sequence || (step.flags & kStepsCovered) != 0);
        if (covered &&
            (stepCold.target.index == 0 || sc.target.index == 0 || stepCold.target == sc.target)) {
            if (stepCold.target.index != 0) {
                sc.target = stepCold.target;
                if ((s.flags & kNested) == 0) {
                    s.object = stepObject;
                }
            }
        } else {
            s.flags &= static_cast<uint16_t>(~kStepsCovered);
            sc.target = {};
            if ((s.flags & kNested) == 0) {
                s.object = nullptr;
            }
        }
    }
}

} // namespace

Sequence TweenSequence() {
    TweenSystem::Impl* impl = CurrentImpl();
    ENGINE_ASSERT(impl, "sequences are made while a TweenSystem exists (the host makes one)");
    const uint32_t index = impl->Create(Kind::Sequence, 0);
    impl->records[index].ease = Ease::Linear;
    impl->records[index].flags |= kStepsCovered; // no steps yet
    return Sequence(impl->Handle(index));
}

Sequence& Sequence::Append(Tween step) {
    return Insert(Duration(), step);
}

Sequence& Sequence::Join(Tween step) {
    return Insert(Editable(*this).ColdOf(index()).lastStepStart, step);
}

Sequence& Sequence::Insert(float atSeconds, Tween step) {
    TweenSystem::Impl& impl = Editable(*this);
    Record* r = impl.Find(step);
    ENGINE_ASSERT(r && IsFresh(*r) && step.index() != index(),
                  "a sequence step must be a tween that has not started");
    Place(impl, index(), step.index(), std::max(atSeconds, 0.0f));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    Editable(*this).ColdOf(index()).duration += std::max(seconds, 0.0f);
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
    return InsertCallback(Duration(), std::move(callback));
}

Sequence& Sequence::InsertCallback(float atSeconds, TweenCallback callback) {
    TweenSystem::Impl& impl = Editable(*this);
    const uint32_t step = impl.Create(Kind::Callback, 0);
    impl.records[step].flags |= kHasComplete;
    impl.ExtrasOf(step).onComplete = std::move(callback);
    Place(impl, index(), step, std::max(atSeconds, 0.0f));
    return *this;
}

float Sequence::Duration() const {
    TweenSystem* system = TweenSystem::CurrentOrNull();
    TweenSystem::Impl* impl = system ? &system->impl() : nullptr;
    const TweenSystem::Impl::Record* r = impl ? impl->Find(*this) : nullptr;
    return r ? impl->ColdOf(index()).duration : 0.0f;
}

} // namespace engine

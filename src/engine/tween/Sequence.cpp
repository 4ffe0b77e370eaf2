// Building a sequence's timeline. Running it is part of the tween update (TweenUpdate.cpp).
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cassert>

#include "engine/tween/TweenPool.h"

namespace engine {

using namespace tween_detail;

namespace {

/// The sequence's record when steps may still be added to it, else null.
TweenSystem::Impl* Editable(const Sequence& sequence) {
    TweenSystem::Impl* impl = CurrentImpl();
    if (!impl) {
        return nullptr;
    }
    Record* r = impl->Find(sequence);
    if (!r || r->kind != Kind::Sequence || !IsFresh(*r)) {
        assert(false && "steps go into a sequence that exists and has not started");
        return nullptr;
    }
    return impl;
}

/// Moves `stepIndex` onto the sequence's timeline at `at` seconds, keeping steps sorted by
/// start (steps starting together stay in the order they were added).
void Place(TweenSystem::Impl& impl, uint32_t sequence, uint32_t stepIndex, float at) {
    impl.Unlist(stepIndex);
    Record& step = impl.records[stepIndex];
    Cold& stepCold = impl.ColdOf(stepIndex);
    if (stepCold.loops < 0) {
        assert(false && "a sequence step cannot loop for ever");
        stepCold.loops = 1;
    }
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
    if (!impl) {
        return {};
    }
    const uint32_t index = impl->Create(Kind::Sequence, 0);
    impl->records[index].ease = Ease::Linear;
    impl->records[index].flags |= kStepsCovered; // no steps yet
    return Sequence(impl->Handle(index));
}

Sequence& Sequence::Append(Tween step) {
    return Insert(Duration(), step);
}

Sequence& Sequence::Join(Tween step) {
    TweenSystem::Impl* impl = Editable(*this);
    return impl ? Insert(impl->ColdOf(index()).lastStepStart, step) : *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween step) {
    TweenSystem::Impl* impl = Editable(*this);
    if (!impl) {
        return *this;
    }
    Record* r = impl->Find(step);
    if (!r || !IsFresh(*r) || step.index() == index()) {
        assert(false && "a sequence step must be a tween that has not started");
        return *this;
    }
    Place(*impl, index(), step.index(), std::max(atSeconds, 0.0f));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenSystem::Impl* impl = Editable(*this)) {
        impl->ColdOf(index()).duration += std::max(seconds, 0.0f);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
    return InsertCallback(Duration(), std::move(callback));
}

Sequence& Sequence::InsertCallback(float atSeconds, TweenCallback callback) {
    TweenSystem::Impl* impl = Editable(*this);
    if (!impl) {
        return *this;
    }
    const uint32_t step = impl->Create(Kind::Callback, 0);
    impl->records[step].flags |= kHasComplete;
    impl->ExtrasOf(step).onComplete = std::move(callback);
    Place(*impl, index(), step, std::max(atSeconds, 0.0f));
    return *this;
}

float Sequence::Duration() const {
    TweenSystem::Impl* impl = TweenSystem::Current() ? &TweenSystem::Current()->impl() : nullptr;
    const TweenSystem::Impl::Record* r = impl ? impl->Find(*this) : nullptr;
    return r ? impl->ColdOf(index()).duration : 0.0f;
}

} // namespace engine

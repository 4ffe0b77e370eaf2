// The Tween handle's builder and control calls, and the operations on all tweens or on the
// tweens of one target.
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/tween/TweenPool.h"

namespace engine {

using namespace tween_detail;

namespace {

// A handle resolved for one call. A null record means there is nothing to act on, and the other
// fields must not be used then.
struct Found {
    TweenSystem::Impl* impl = nullptr;
    Record* record = nullptr;
    uint32_t index = 0;
    explicit operator bool() const { return record != nullptr; }
};

// Each Tween member defined below goes through here, so an ended tween, an empty handle or a
// missing system all give an empty Found, and the call does nothing.
Found Lookup(const Tween& t) {
    TweenSystem* system = TweenSystem::CurrentOrNull();
    if (!system) {
        return {}; // handles outlive their system (fields read while a world is torn down)
    }
    TweenSystem::Impl& impl = system->impl();
    Record* r = impl.Find(t);
    return r ? Found{&impl, r, t.index()} : Found{};
}

// Keeps the flag in step with the slot, so that the flag alone tells whether there is a callback
// to run. A second call replaces the first callback; the two are not chained.
void SetCallback(Found f, TweenCallback Extras::*slot, uint16_t flag, TweenCallback&& callback) {
    if (!f) {
        return;
    }
    // Tested before the move below, after which the argument's state can't be relied on.
    if (callback) {
        f.record->flags |= flag;
    } else {
        f.record->flags &= static_cast<uint16_t>(~flag);
    }
    // Assigned even when empty, so that passing an empty callback also lets go of the old one and
    // what it captured.
    f.impl->ExtrasOf(f.index).*slot = std::move(callback);
}

} // namespace

Tween& Tween::SetEase(Ease ease) {
    if (Found f = Lookup(*this)) {
        f.record->ease = ease;
        // dispatch is worked out from op and ease together, so it must be renewed whenever the
        // ease changes. A sequence keeps its own dispatch value, whatever its ease.
        if (f.record->dispatch != kDispatchSequence) {
            f.record->dispatch = DispatchOf(f.record->op, ease);
        }
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (Found f = Lookup(*this)) {
        ENGINE_ASSERT(IsFresh(*f.record), "SetDelay goes right after the factory, before the "
                                          "tween starts or joins a sequence");
        // Negative and NaN delays become 0.
        f.record->delay = seconds > 0 ? seconds : 0;
    }
    return *this;
}

Tween& Tween::SetLoops(int count, LoopKind kind) {
    if (Found f = Lookup(*this)) {
        ENGINE_ASSERT(IsFresh(*f.record), "SetLoops goes right after the factory, before the "
                                          "tween starts or joins a sequence");
        Cold& c = f.impl->ColdOf(f.index);
        // Stored as -1 for endless or as 1 and up, which is what TimingAt relies on when it takes
        // loops > 0 as a finite count. So -5 becomes -1, 0 becomes 1, and 3 stays 3.
        c.loops = count < 0 ? -1 : std::max(count, 1);
        c.loopKind = kind;
    }
    return *this;
}

Tween& Tween::SetUpdate(TweenUpdate update) {
    Found f = Lookup(*this);
    // A nested step is left alone, as its sequence drives it. Asking for the update it already has
    // does nothing either.
    if (f && (f.record->flags & kNested) == 0 && f.impl->ColdOf(f.index).update != update) {
        f.impl->List(f.index, update);
    }
    return *this;
}

Tween& Tween::SetLink(const Object& object) {
    if (Found f = Lookup(*this)) {
        // Kept as an id, not a pointer, so it can be checked after the object is gone. There is
        // one link per tween: a second call replaces the first.
        f.impl->ColdOf(f.index).link = object.Id();
        f.record->flags |= kStale; // not yet found live
        // A linked step is no longer covered by its sequences' own checks.
        for (uint32_t p = f.impl->ColdOf(f.index).parent; p != kNoRecord;
             p = f.impl->ColdOf(p).parent) {
            // Done for each enclosing sequence, not just the nearest: a step two sequences deep
            // clears this on both.
            f.impl->records[p].flags &= static_cast<uint16_t>(~kStepsCovered);
            f.impl->ColdOf(p).target = {};
            if ((f.impl->records[p].flags & kNested) == 0) {
                f.impl->records[p].object = nullptr;
            }
        }
    }
    return *this;
}

Tween& Tween::From() {
    Found f = Lookup(*this);
    // Once the start and end values have been read it is too late to swap them, so the call is
    // silently ignored. Before that only the flag is set, and the transform is not touched.
    if (f && (f.record->flags & kValuesRead) == 0) {
        f.record->flags |= kFrom;
    }
    return *this;
}

Tween& Tween::OnStart(TweenCallback callback) {
    SetCallback(Lookup(*this), &Extras::onStart, kHasStart, std::move(callback));
    return *this;
}

Tween& Tween::OnUpdate(TweenCallback callback) {
    SetCallback(Lookup(*this), &Extras::onUpdate, kHasUpdate, std::move(callback));
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
    SetCallback(Lookup(*this), &Extras::onComplete, kHasComplete, std::move(callback));
    return *this;
}

void Tween::Kill() {
    if (Found f = Lookup(*this)) {
        // Root climbs from a step to its outermost sequence, so killing one step ends the whole
        // timeline.
        f.impl->Kill(f.impl->Root(f.index));
    }
}

void Tween::Complete() {
    if (Found f = Lookup(*this)) {
        f.impl->Complete(f.impl->Root(f.index));
    }
}

void Tween::Pause() {
    if (Found f = Lookup(*this)) {
        // Only the outermost record carries the pause. IsPlaying has to look there as well, since
        // a nested step's own flag is not changed.
        f.impl->records[f.impl->Root(f.index)].flags |= kPaused;
    }
}

void Tween::Play() {
    if (Found f = Lookup(*this)) {
        f.impl->records[f.impl->Root(f.index)].flags &= static_cast<uint16_t>(~kPaused);
    }
}

void Tween::TogglePause() {
    if (Found f = Lookup(*this)) {
        f.impl->records[f.impl->Root(f.index)].flags ^= kPaused;
    }
}

bool Tween::IsActive() const {
    return static_cast<bool>(Lookup(*this));
}

bool Tween::IsPlaying() const {
    const Found f = Lookup(*this);
    return f && (f.impl->records[f.impl->Root(f.index)].flags & kPaused) == 0;
}

float Tween::Elapsed() const {
    const Found f = Lookup(*this);
    // Reads the tween's own record, not the root's, so a step in a sequence reports its own time.
    return f ? static_cast<float>(f.record->position) : 0.0f;
}

// ---- everything, or everything on a target ------------------------------------------------

void KillAllTweens() {
    TweenSystem* system = TweenSystem::CurrentOrNull();
    if (!system) {
        return;
    }
    TweenSystem::Impl& impl = system->impl();
    // Only top-level tweens are visited; nested steps go with their sequence. Returning true
    // counts the tween, though the count is not used here.
    ForEachTopLevel(impl, [&impl](uint32_t index) {
        impl.Kill(index);
        return true;
    });
}

void CompleteAllTweens() {
    TweenSystem* system = TweenSystem::CurrentOrNull();
    if (!system) {
        return;
    }
    TweenSystem::Impl& impl = system->impl();
    ForEachTopLevel(impl, [&impl](uint32_t index) {
        // Runs OnComplete callbacks in the middle of the walk, so game code may make or kill
        // tweens before the next one is visited.
        impl.Complete(index);
        return true;
    });
}

namespace {

/// Runs `act` on every top-level tween aimed at `target`; returns how many.
template <class F> int ForEachAimingAt(const Object& target, F&& act) {
    TweenSystem* system = TweenSystem::CurrentOrNull();
    if (!system) {
        return 0;
    }
    TweenSystem::Impl& impl = system->impl();
    // Taken before the walk because act may run callbacks that destroy the target. From here on
    // only the id is compared, and the reference is not used again.
    const ObjectId id = target.Id();
    return ForEachTopLevel(impl, [&impl, id, &act](uint32_t index) {
        // False leaves the tween out of the returned count, and act does not run on it.
        if (!impl.AimsAt(index, id)) {
            return false;
        }
        act(impl, index);
        return true;
    });
}

} // namespace

int KillTweens(const Object& target) {
    return ForEachAimingAt(target,
                           [](TweenSystem::Impl& impl, uint32_t index) { impl.Kill(index); });
}

int CompleteTweens(const Object& target) {
    return ForEachAimingAt(target,
                           [](TweenSystem::Impl& impl, uint32_t index) { impl.Complete(index); });
}

int TogglePauseTweens(const Object& target) {
    return ForEachAimingAt(target, [](TweenSystem::Impl& impl, uint32_t index) {
        // Each tween flips on its own, so a mixed set does not end up in one state: two playing
        // and one paused become one playing and two paused, and 3 is returned. No Root call is
        // needed, as the index is already a top-level one.
        impl.records[index].flags ^= kPaused;
    });
}

} // namespace engine

// The tween system and its pool: making records, listing them for their update, ending them
// (kill, complete, freeing their slots) and the channel rule's claims. The update itself is
// in TweenUpdate.cpp (with the headers it is made of), a start in TweenStart.cpp, shakes'
// swings in TweenShake.cpp, the handles in Tween.cpp.
#include "engine/tween/TweenSystem.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenPool.h"

namespace engine {

using namespace tween_detail;

namespace {

TweenSystem* gCurrent = nullptr;
// Process-wide, so a handle kept from an earlier world's system never matches a new record.
uint32_t gGeneration = 0;

} // namespace

namespace tween_detail {

uint32_t NextGeneration() {
    if (++gGeneration == 0) {
        ++gGeneration;
    }
    return gGeneration;
}

uint32_t NewestGeneration() {
    return gGeneration;
}

TweenSystem::Impl* CurrentImpl() {
    if (gCurrent) {
        return &gCurrent->impl();
    }
    static bool told = false;
    if (!told) {
        told = true;
        LogDiagnostic("tweens: no TweenSystem in this world; tweens are ignored");
    }
    return nullptr;
}

} // namespace tween_detail

// ---- the system ---------------------------------------------------------------------------

TweenSystem::TweenSystem(World& world) : _impl(std::make_unique<Impl>(world)) {
    _previous = gCurrent;
    gCurrent = this;
}

TweenSystem::~TweenSystem() {
    if (gCurrent == this) {
        gCurrent = _previous;
    }
}

TweenSystem& TweenSystem::Current() {
    ENGINE_ASSERT(gCurrent, "no TweenSystem exists");
    return *gCurrent;
}

TweenSystem* TweenSystem::CurrentOrNull() {
    return gCurrent;
}

void TweenSystem::PhysicsStep(float stepSeconds) {
    _impl->RunList(TweenUpdate::Physics, stepSeconds);
}

void TweenSystem::FrameUpdate() {
    _impl->RunList(TweenUpdate::Frame, _impl->world.time.deltaTime());
    _impl->RunList(TweenUpdate::Unscaled, _impl->world.time.unscaledDeltaTime());
}

void TweenSystem::SceneUnloaded() {
    Impl& impl = *_impl;
    ForEachTopLevel(impl, [&impl](uint32_t index) {
        if (impl.Alive(index)) {
            return false;
        }
        impl.Kill(index);
        return true;
    });
    impl.Collect();
}

size_t TweenSystem::activeCount() const {
    size_t count = 0;
    for (const Record& r : _impl->records) {
        count += Exists(r) && (r.flags & kNested) == 0 ? 1 : 0;
    }
    return count;
}

// ---- the pool -----------------------------------------------------------------------------

TweenSystem::Impl::Impl(World& w) : world(w) {
    records.reserve(1024);
    records.emplace_back(); // slot 0: the null link
    cold.reserve(1024);
    cold.emplace_back();
    extras.push_back(std::make_unique<ExtrasBlock>());
    setters.push_back(std::make_unique<SetterBlock>());
    freeSlots.reserve(1024);
    for (std::vector<UpdateEntry>& list : lists) {
        list.reserve(1024);
    }
    pendingRelease.reserve(1024);
}

uint32_t TweenSystem::Impl::Create(Kind kind, float seconds) {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(records.size());
        ++poolMoves;
        records.emplace_back();
        cold.emplace_back();
        if (index / kBlock >= extras.size()) {
            extras.push_back(std::make_unique<ExtrasBlock>());
            setters.push_back(std::make_unique<SetterBlock>());
        }
    }
    Record& r = records[index];
    r = Record{};
    Cold& c = cold[index];
    c = Cold{};
    r.kind = kind;
    c.duration = seconds > 0 ? seconds : 0; // also turns NaN into 0
    c.generation = NextGeneration();
    r.state = State::Waiting;
    if (kind == Kind::Sequence) {
        r.sequence = {0, kNoRecord, kNoRecord, -1, kNoRecord, 0}; // no kPendingKnown yet
        r.dispatch = kDispatchSequence;
    }
    List(index, TweenUpdate::Frame);
    return index;
}

TweenSystem::Impl::Record* TweenSystem::Impl::Find(Tween handle) {
    if (handle.generation() == 0 || handle.index() >= records.size()) {
        return nullptr;
    }
    Record& r = records[handle.index()];
    return cold[handle.index()].generation == handle.generation() ? &r : nullptr;
}

void TweenSystem::Impl::SetTarget(uint32_t index, Object* object) {
    cold[index].target = object ? object->Id() : ObjectId{};
    records[index].object = object; // good: whoever hands it over holds it
}

uint32_t TweenSystem::Impl::Root(uint32_t index) const {
    while (cold[index].parent != kNoRecord) {
        index = cold[index].parent;
    }
    return index;
}

void TweenSystem::Impl::List(uint32_t index, TweenUpdate update) {
    Unlist(index);
    Cold& c = cold[index];
    c.update = update;
    std::vector<UpdateEntry>& list = lists[static_cast<int>(update)];
    c.listSlot = static_cast<uint32_t>(list.size());
    ++poolMoves;
    list.push_back(index);
    // Its pointers were checked along with another list's, or not at all: check them anew.
    records[index].flags |= kStale;
}

void TweenSystem::Impl::Unlist(uint32_t index) {
    Cold& c = cold[index];
    if (c.listSlot == kNotListed) {
        return;
    }
    std::vector<UpdateEntry>& list = lists[static_cast<int>(c.update)];
    // Moving a tween made just now (SetUpdate, or adding it to a sequence) is the common case:
    // drop its entry at once. Inside an update the loop's bounds must not shrink, so there the
    // entry is only emptied and the next Collect closes the gap.
    if (passDepth == 0 && c.listSlot + 1 == list.size()) {
        list.pop_back();
    } else {
        list[c.listSlot] = kNoRecord;
        listsDirty = true;
    }
    c.listSlot = kNotListed;
}

// ---- ending -------------------------------------------------------------------------------

void TweenSystem::Impl::Kill(uint32_t index) {
    if (!Exists(records[index])) {
        return;
    }
    for (uint32_t c = FirstChild(index); c != kNoRecord; c = NextSibling(c)) {
        Kill(c);
    }
    Release(index);
    Unlist(index);
    Record& r = records[index];
    r.state = State::Dead;
    cold[index].generation = 0;
    pendingRelease.push_back(index);
}

void TweenSystem::Impl::Complete(uint32_t index) {
    if (!Exists(records[index])) {
        return;
    }
    if (!Alive(index)) {
        Kill(index); // its object is gone: no callback may run into it
        return;
    }
    GoTo(index, records[index].position, true);
}

void TweenSystem::Impl::Collect() {
    // A slot is reused only when no callback of its record can still be on the stack.
    if (passDepth > 0 || callbackDepth > 0) {
        return;
    }
    if (listsDirty) {
        for (std::vector<UpdateEntry>& list : lists) {
            // Entries after the first gap move down: each tells its record where it went.
            size_t kept = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                const uint32_t index = list[i];
                if (index == kNoRecord) {
                    continue;
                }
                if (kept != i) {
                    list[kept] = index;
                    cold[index].listSlot = static_cast<uint32_t>(kept);
                }
                ++kept;
            }
            list.resize(kept);
        }
        listsDirty = false;
    }
    for (const uint32_t index : pendingRelease) {
        // Only what the record used: the callback blocks are large and mostly untouched.
        Record& r = records[index];
        if (r.flags & (kHasStart | kHasUpdate | kHasComplete)) {
            Extras& c = ExtrasOf(index);
            if (r.flags & kHasStart) {
                c.onStart.Reset();
            }
            if (r.flags & kHasUpdate) {
                c.onUpdate.Reset();
            }
            if (r.flags & kHasComplete) {
                c.onComplete.Reset();
            }
        }
        const Cold& c = cold[index];
        if (r.kind == Kind::FloatCallback) {
            SetterOf(index).Reset();
        } else if (r.kind == Kind::Shake && c.path != kNoPath) {
            shakePaths.Free(c.path, c.peaks + 2);
        }
        r.state = State::Free; // Create resets the rest
        r.flags = 0;
        freeSlots.push_back(index);
    }
    pendingRelease.clear();
}

// ---- channels -----------------------------------------------------------------------------

void TweenSystem::Impl::Claim(uint32_t index) {
    Record& r = records[index];
    Cold& c = cold[index];
    c.suppressed = 0;
    r.mask = c.axes;
    r.flags |= kClaimed;
    if (c.property == tween_property::kNone || c.target.index == 0) {
        return;
    }
    ChannelTable::Owner previous[4];
    c.channelHint = channels.Exchange({c.target, c.property}, c.axes, {index, c.generation},
                                      previous, c.channelHint);
    for (uint32_t axis = 0; axis < 4; ++axis) {
        const ChannelTable::Owner p = previous[axis];
        if (p.index != kNoRecord && p.index != index && cold[p.index].generation == p.generation) {
            const auto bit = static_cast<uint8_t>(1u << axis);
            cold[p.index].suppressed |= bit;
            records[p.index].mask &= static_cast<uint8_t>(~bit);
        }
    }
}

void TweenSystem::Impl::Release(uint32_t index) {
    Record& r = records[index];
    if ((r.flags & kClaimed) == 0) {
        return;
    }
    r.flags &= static_cast<uint16_t>(~kClaimed);
    const Cold& c = cold[index];
    if (c.property == tween_property::kNone || c.target.index == 0) {
        return;
    }
    channels.Release({c.target, c.property}, c.axes & static_cast<uint8_t>(~c.suppressed),
                     {index, c.generation}, c.channelHint);
}

} // namespace engine

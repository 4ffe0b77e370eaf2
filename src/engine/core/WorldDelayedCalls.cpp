// Routines and delayed calls: the routine scheduler's front door, and CallLater's queue of
// named operations run after some seconds of scaled time.
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

// ---- routines and delayed calls -----------------------------------------------------------

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
    // A component that is not live, or whose object is inactive in the hierarchy, gets a default
    // handle back, and the routine passed in never reaches the scheduler.
    if (!owner.IsLive() || !owner.object().activeInHierarchy()) {
        LogDiagnostic("StartRoutine: " + owner.object().Path() + " (" + owner.type().name +
                      ") is inactive; the routine does not start");
        return {};
    }
    return _routines->Start(owner.Id(), std::move(routine));
}

void World::StopRoutine(RoutineHandle handle) {
    _routines->Stop(handle);
}
void World::StopRoutinesOf(const Component& owner) {
    _routines->StopOwnedBy(owner.Id());
}
size_t World::runningRoutineCount() const {
    return _routines->RunningCount();
}

// The name is looked up when the call is queued, so a wrong one is logged while the caller is
// still at hand. The queue keeps the owner's id, not a reference, because the component may be
// gone by the due time.
void World::CallLater(Component& owner, std::string_view method, float seconds) {
    const MethodInfo* info = owner.type().schema.FindMethod(method);
    if (!info || info->arg != ArgKind::None) {
        LogDiagnostic("CallLater: " + owner.type().name + " has no operation \"" +
                      std::string(method) + "\" without arguments");
        return;
    }
    // The frame number keeps the call out of the current frame: with 0 seconds asked in frame 10,
    // it runs in frame 11 at the earliest.
    _delayedCalls.push_back({owner.Id(), info, time._time + seconds, time._frameCount, false});
}

// Entries are marked, not erased, because a delayed call may cancel others while RunDelayedCalls
// is walking the queue by index. An empty name cancels all of the owner's calls.
void World::CancelCallLater(const Component& owner, std::string_view method) {
    for (DelayedCall& call : _delayedCalls) {
        if (call.owner == owner.Id() && (method.empty() || call.method->name == method)) {
            call.cancelled = true;
        }
    }
}

bool World::IsCallLaterPending(const Component& owner, std::string_view method) const {
    for (const DelayedCall& call : _delayedCalls) {
        if (!call.cancelled && call.owner == owner.Id() && call.method->name == method) {
            return true;
        }
    }
    return false;
}

void World::RunDelayedCalls() {
    // Index loop: a call may schedule more; those wait at least for the next frame.
    for (size_t i = 0; i < _delayedCalls.size(); ++i) {
        // A copy, because the operation may queue another call and the growing vector would leave
        // a reference dangling.
        DelayedCall call = _delayedCalls[i];
        if (call.cancelled || call.frame >= time._frameCount || time._time < call.due) {
            continue;
        }
        // Marked before the operation runs, so IsCallLaterPending asked from inside it no longer
        // counts this entry. An entry whose owner is gone is used up the same way.
        _delayedCalls[i].cancelled = true;
        auto* owner = static_cast<Component*>(registry::Resolve(call.owner));
        if (owner && owner->IsLive()) {
            call.method->call(owner, MethodArg{});
        }
    }
    std::erase_if(_delayedCalls, [](const DelayedCall& c) { return c.cancelled; });
}

} // namespace engine

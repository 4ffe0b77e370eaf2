// Inside the core: the records of running routines and when each resumes.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

struct RoutineRecord {
    uint32_t index = 0;
    uint32_t generation = 1;
    bool inUse = false;
    bool running = false;       // inside resume(): its frame must not be destroyed now
    bool stopRequested = false; // stop once it returns from resume()
    ObjectId owner;
    Routine::Handle top;
    coro::coroutine_handle<> leaf; // the innermost awaiting routine of the chain
    bool handOver = false;         // the chain suspended only to pass control to a new leaf
    WaitKind wait = WaitKind::None;
    double resumeTime = 0;
    uint64_t afterFrame = 0;
    uint64_t afterStep = 0;
};

struct World::RoutineScheduler {
    std::vector<std::unique_ptr<RoutineRecord>> records{};
    std::vector<uint32_t> freeRecords{};
    size_t usedRecords = 1; // records [0, usedRecords) have been handed out at some time
    size_t running = 0;

    RoutineScheduler();
    RoutineHandle Start(ObjectId owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopOwnedBy(ObjectId owner);
    void StopAll();
    /// Resumes every routine whose wait of this kind is over (Seconds also covers NextFrame).
    void Resume(WaitKind kind, const Time& time);
    size_t RunningCount() const { return running; }

private:
    void RunStep(RoutineRecord& record);
    void Finish(RoutineRecord& record);
    void RequestStop(RoutineRecord& record);
};

} // namespace engine

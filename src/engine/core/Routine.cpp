#include "engine/core/Routine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <new>

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

// ---- frame pool ---------------------------------------------------------------------------

namespace {

// Coroutine frames in size classes of 64 bytes up to 4 KiB; freed frames are kept for reuse.
constexpr size_t kClassSize = 64;
constexpr size_t kClasses = 64;

struct FreeFrame {
    FreeFrame* next;
};

std::array<FreeFrame*, kClasses>& FreeLists() {
    static std::array<FreeFrame*, kClasses> lists{};
    return lists;
}

size_t ClassOf(size_t size) {
    return (size + kClassSize - 1) / kClassSize;
}

// A frame of a class used for the first time is cut from this block, so that the first run of
// a sequence in play takes nothing from the heap either; only past it do frames come from the
// heap (and then return to their free list, as every frame does).
constexpr size_t kArenaBytes = 256 * 1024;
alignas(std::max_align_t) unsigned char gArena[kArenaBytes];
size_t gArenaUsed = 0;

} // namespace

void* Routine::promise_type::operator new(size_t size) {
    const size_t c = ClassOf(size);
    if (c >= kClasses) {
        return ::operator new(size);
    }
    FreeFrame*& head = FreeLists()[c];
    if (head) {
        FreeFrame* frame = head;
        head = frame->next;
        return frame;
    }
    const size_t bytes = c * kClassSize;
    if (gArenaUsed + bytes <= kArenaBytes) {
        void* frame = gArena + gArenaUsed;
        gArenaUsed += bytes;
        return frame;
    }
    return ::operator new(bytes);
}

void Routine::promise_type::operator delete(void* pointer, size_t size) {
    const size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(pointer);
        return;
    }
    // Every frame goes back to its class's list, whether it was cut from the block or not.
    auto* frame = static_cast<FreeFrame*>(pointer);
    frame->next = FreeLists()[c];
    FreeLists()[c] = frame;
}

void Routine::promise_type::unhandled_exception() {
    LogDiagnostic("a routine threw an exception");
    std::terminate();
}

void Routine::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation && p.record) {
        p.record->leaf = p.continuation; // the awaiting routine goes on from here
        p.record->handOver = true;
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) {
            _handle.destroy();
        }
        _handle = other._handle;
        other._handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) {
        _handle.destroy();
    }
}

void Routine::await_suspend(Handle outer) noexcept {
    promise_type& inner = _handle.promise();
    inner.record = outer.promise().record;
    inner.continuation = outer;
    if (inner.record) {
        inner.record->leaf = _handle; // its first step runs now, as part of this one
        inner.record->handOver = true;
    }
}

// ---- scheduler ----------------------------------------------------------------------------

namespace detail {
void SuspendRoutine(RoutineRecord* record, coro::coroutine_handle<> leaf, WaitKind kind,
                    double seconds) {
    if (!record) {
        return; // a routine resumed by hand, outside the scheduler
    }
    const Time& time = World::Current().time;
    record->leaf = leaf;
    record->wait = kind;
    record->afterFrame = time.frameCount();
    record->afterStep = time.physicsStepCount();
    record->resumeTime = time.time() + seconds;
}
} // namespace detail

World::RoutineScheduler::RoutineScheduler() {
    records.reserve(256);
    records.push_back(std::make_unique<RoutineRecord>()); // index 0: the null handle
    freeRecords.reserve(256);
    // Records made ahead, handed out lowest index first as new ones would be, so that starting
    // a sequence in play allocates nothing while fewer than this run at once.
    constexpr uint32_t kReadyRecords = 128;
    for (uint32_t index = 1; index <= kReadyRecords; ++index) {
        records.push_back(std::make_unique<RoutineRecord>());
        records.back()->index = index;
    }
    for (uint32_t index = kReadyRecords; index >= 1; --index) {
        freeRecords.push_back(index);
    }
}

RoutineHandle World::RoutineScheduler::Start(ObjectId owner, Routine routine) {
    Routine::Handle top = routine.Release();
    if (!top) {
        return {};
    }
    uint32_t index;
    if (!freeRecords.empty()) {
        index = freeRecords.back();
        freeRecords.pop_back();
    } else {
        index = static_cast<uint32_t>(records.size());
        records.push_back(std::make_unique<RoutineRecord>());
        records.back()->index = index;
    }
    RoutineRecord& r = *records[index];
    usedRecords = std::max<size_t>(usedRecords, static_cast<size_t>(index) + 1);
    r.inUse = true;
    r.running = false;
    r.stopRequested = false;
    r.owner = owner;
    r.top = top;
    r.leaf = top;
    r.wait = WaitKind::None;
    top.promise().record = &r;
    ++running;
    const RoutineHandle handle{index, r.generation};
    RunStep(r); // the first step runs now
    return handle;
}

void World::RoutineScheduler::RunStep(RoutineRecord& r) {
    r.running = true;
    r.wait = WaitKind::None;
    // A leaf that starts an inner routine or ends into its caller suspends only to hand over;
    // the step goes on in the new leaf until one of them waits or the chain ends.
    do {
        r.handOver = false;
        r.leaf.resume();
    } while (r.handOver);
    r.running = false;
    if (r.stopRequested || r.top.done()) {
        Finish(r);
    }
}

void World::RoutineScheduler::Finish(RoutineRecord& r) {
    if (!r.inUse) {
        return;
    }
    r.inUse = false;
    ++r.generation;
    Routine::Handle top = r.top;
    r.top = nullptr;
    r.leaf = nullptr;
    --running;
    freeRecords.push_back(r.index);
    top.destroy(); // destroys the awaited inner routines with it
}

void World::RoutineScheduler::RequestStop(RoutineRecord& r) {
    if (!r.inUse) {
        return;
    }
    if (r.running) {
        r.stopRequested = true; // it stops at its next wait
        return;
    }
    Finish(r);
}

void World::RoutineScheduler::Stop(RoutineHandle handle) {
    if (handle.index == 0 || handle.index >= records.size()) {
        return;
    }
    RoutineRecord& r = *records[handle.index];
    if (r.generation == handle.generation) {
        RequestStop(r);
    }
}

void World::RoutineScheduler::StopOwnedBy(ObjectId owner) {
    if (running == 0) {
        return;
    }
    for (size_t i = 1; i < records.size(); ++i) {
        RoutineRecord& r = *records[i];
        if (r.inUse && r.owner == owner) {
            RequestStop(r);
        }
    }
}

void World::RoutineScheduler::StopAll() {
    for (size_t i = 1; i < records.size(); ++i) {
        RequestStop(*records[i]);
    }
}

void World::RoutineScheduler::Resume(WaitKind kind, const Time& time) {
    if (running == 0) {
        return;
    }
    // Index loop over the records in use now: routines started during the pass have run
    // their first step and wait at least for the next pass (a record made ahead and never used
    // lies past the end, as a record made now would).
    const size_t count = usedRecords;
    for (size_t i = 1; i < count; ++i) {
        RoutineRecord& r = *records[i];
        if (!r.inUse || r.running) {
            continue;
        }
        bool due = false;
        switch (kind) {
        case WaitKind::Seconds:
            due = (r.wait == WaitKind::NextFrame && time.frameCount() > r.afterFrame) ||
                  (r.wait == WaitKind::Seconds && time.frameCount() > r.afterFrame &&
                   time.time() >= r.resumeTime - 1e-9);
            break;
        case WaitKind::NextPhysicsStep:
            due = r.wait == WaitKind::NextPhysicsStep && time.physicsStepCount() > r.afterStep;
            break;
        case WaitKind::EndOfFrame:
            due = r.wait == WaitKind::EndOfFrame && time.frameCount() >= r.afterFrame;
            break;
        default:
            break;
        }
        if (due) {
            RunStep(r);
        }
    }
}

} // namespace engine

// Timed sequences: C++20 coroutines owned by a component.
//
//     engine::Routine PlayerManager::PourSequence() {
//         co_await engine::Wait(0.1f);       // seconds of game time (scaled)
//         co_await engine::NextFrame();
//         co_await engine::NextPhysicsStep();
//         co_await engine::EndOfFrame();
//         co_await OtherRoutine();           // runs another sequence as a step of this one
//     }
//     StartRoutine(PourSequence());
//
// The first step runs synchronously inside StartRoutine. A routine stops when its owner is
// destroyed or its object deactivated, or through StopRoutine with its handle. Several
// instances of one sequence may run at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Coroutine.h"

namespace engine {

/// Names one started routine; stays safe to use after the routine ended.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
};

enum class WaitKind : uint8_t { None, Seconds, NextFrame, NextPhysicsStep, EndOfFrame };

/// What the scheduler keeps of one running routine (and the chain of routines it awaits).
struct RoutineRecord;

class Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr; // shared by the whole await chain
        coro::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Frames come from a small pool, so starting routines in play does not hit the heap.
        static void* operator new(size_t size);
        static void operator delete(void* pointer, size_t size);
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : _handle(handle) {}
    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Hands the frame over (to the scheduler).
    Handle Release() {
        Handle h = _handle;
        _handle = nullptr;
        return h;
    }

    // Awaiting a routine inside another runs it as one step of the outer one. The hand-over
    // between them goes back through the scheduler, which resumes the new leaf at once: a
    // symmetric transfer (returning the handle) becomes a tail call that WebAssembly only has
    // behind -mtail-call, which older browsers lack.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    void await_suspend(Handle outer) noexcept;
    void await_resume() const noexcept {}

private:
    Handle _handle;
};

namespace detail {
/// Records what the current leaf of a chain waits for; defined by the scheduler.
void SuspendRoutine(RoutineRecord* record, coro::coroutine_handle<> leaf, WaitKind kind,
                    double seconds);
} // namespace detail

template <WaitKind K> struct RoutineAwaiter {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::SuspendRoutine(h.promise().record, h, K, seconds);
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of scaled game time (at least until the next frame).
inline RoutineAwaiter<WaitKind::Seconds> Wait(double seconds) {
    return {seconds};
}
inline RoutineAwaiter<WaitKind::NextFrame> NextFrame() {
    return {};
}
inline RoutineAwaiter<WaitKind::NextPhysicsStep> NextPhysicsStep() {
    return {};
}
/// Resumes at the end of this frame, after rendering and before deferred destroys.
inline RoutineAwaiter<WaitKind::EndOfFrame> EndOfFrame() {
    return {};
}

} // namespace engine

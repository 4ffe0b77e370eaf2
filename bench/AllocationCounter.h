// Counts heap allocations in a benchmark binary: include it in exactly one source file of the
// benchmark executable; it replaces the global operator new.
#pragma once

// The replaced operators pair malloc with free on purpose; GCC cannot see that across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> gAllocations{0};
inline long long Allocations() {
    return gAllocations.load(std::memory_order_relaxed);
}
/// Called on every counted allocation while set (main thread only): a benchmark that wants to
/// know where its allocations come from records the stack here. It must not allocate.
inline void (*gAllocationHook)(std::size_t size) = nullptr;
} // namespace bench

void* operator new(std::size_t size) {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (bench::gAllocationHook) {
        bench::gAllocationHook(size);
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Only the thread that counts: another one (the store's writer committing a save) has its own
// heap use, which says nothing of the counted frame and would come and go with its timing.
thread_local bool gCounting = false;
size_t gAllocations = 0;
} // namespace

namespace testing_alloc {
void StartCounting() {
    gAllocations = 0;
    gCounting = true;
}
size_t StopCounting() {
    gCounting = false;
    return gAllocations;
}
} // namespace testing_alloc

void* operator new(std::size_t size) {
    if (gCounting) {
        ++gAllocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// The standard library asks for temporary buffers without exceptions (stable_sort); they are
// counted too and freed by the delete above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gCounting) {
        ++gAllocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

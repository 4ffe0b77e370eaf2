// Counts Bullet's own heap allocations with the benchmark's (AllocationCounter.h, included
// first): Bullet takes its memory through btAlignedAlloc, from malloc, where the replaced
// operator new never sees it. Include it in exactly one source file of a benchmark that plays
// frames with physics.
#pragma once

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>

#include "AllocationCounter.h"

namespace bench {

inline void* CountedBulletAlloc(size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (gAllocationHook) {
        gAllocationHook(size);
    }
    return std::malloc(size);
}

inline void BulletFree(void* p) {
    std::free(p);
}

/// Installed before main, so before Bullet has made anything: every block it frees came from
/// the same malloc either way.
inline const bool gBulletCounted = [] {
    btAlignedAllocSetCustom(CountedBulletAlloc, BulletFree);
    return true;
}();

} // namespace bench

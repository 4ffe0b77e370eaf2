// Counts heap allocations made through the global operator new while counting is on, on the
// thread that turned it on. The
// replaced operators live in AllocationCounter.cpp, alone, so the compiler never inlines them
// next to a caller (GCC then mistakes the malloc/free pair for a mismatch).
#pragma once

#include <cstddef>

namespace testing_alloc {

void StartCounting();
/// Stops counting and returns the allocations since StartCounting.
size_t StopCounting();

} // namespace testing_alloc

// Where Bullet takes its memory from: a pool of its own for the whole process, so that what a
// stage makes and frees again and again (broadphase proxies and tree nodes, collision
// algorithms, manifolds, the pair cache's and the solver's arrays) is handed back out instead
// of coming from the heap in a frame of play. Blocks come in power-of-two size classes, 16-byte
// aligned, carved from large chunks; a freed block goes back to its class's free list. Chunks,
// and blocks larger than the largest class, come from operator new: a counter that replaces it
// sees every byte Bullet takes from the heap.
//
// The arena is installed into Bullet before main runs, so nothing Bullet makes ever comes from
// anywhere else, and it is never torn down: Bullet may free a block after every world is gone.
// Bullet is used from the main thread only (no task scheduler; the store's writer thread never
// touches it), so the arena takes no lock; debug builds check the thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

/// What the arena holds, for benchmarks and tests.
struct BulletMemory {
    size_t chunkBytes = 0;  // taken from the heap in chunks
    size_t carvedBytes = 0; // of that, cut into blocks so far (headers included)
    size_t inUseBytes = 0;  // blocks Bullet holds now, by their classes' sizes
    size_t peakInUseBytes = 0;
    size_t largeBlocks = 0; // blocks Bullet holds now that were each taken from the heap alone
    uint64_t requests = 0;  // every block Bullet asked for since the process started
    uint64_t heapTakes = 0; // how many of those, and of the chunks, came from operator new
};

BulletMemory BulletMemoryInUse();

/// Makes sure `bytes` can be carved into new blocks without going to the heap (taking a chunk
/// now if need be): called when the physics system starts and as a scene loads.
void ReserveBulletMemory(size_t bytes);

namespace bullet_arena {
/// The arena's own entry points, as installed into Bullet (btAlignedAlloc, btAlignedFree).
void* Allocate(size_t size, int alignment);
void Free(void* block);
/// The payload a request of `size` bytes is given: its class's size, or `size` itself when it
/// is larger than the largest class.
size_t BlockSize(size_t size);
constexpr size_t kLargestClass = size_t{256} << 10;
} // namespace bullet_arena

} // namespace engine

// Bullet's pooled allocator (see BulletArena.h).
#include "engine/physics/BulletArena.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A freed block is poisoned until it is handed out again, so that Bullet touching memory it
// gave back is still caught; so is the part of a chunk not yet carved.
#define SANDART_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SANDART_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SANDART_POISON(p, n) ((void)(p), (void)(n))
#define SANDART_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {

constexpr size_t kAlignment = 16;
constexpr size_t kSmallestClass = 16;
constexpr int kClasses =
    std::countr_zero(bullet_arena::kLargestClass) - std::countr_zero(kSmallestClass) + 1;
constexpr uint32_t kLarge = 0xffffffffu;
constexpr uint32_t kMagic = 0x5a4dba11u;
/// A chunk taken when the reserve runs out (which a benchmark's counter then shows).
constexpr size_t kGrowthChunk = size_t{1} << 20;

/// Just before each block: what Free needs, since Bullet does not say a block's size.
struct alignas(kAlignment) Header {
    // The next block on its class's free list; a large block's start as operator new gave it.
    Header* next = nullptr;
    uint32_t cls = 0;
    uint32_t magic = kMagic;
};
static_assert(sizeof(Header) == kAlignment);

/// At the start of each chunk, chaining them so that every one stays reachable.
struct Chunk {
    Chunk* previous = nullptr;
    size_t bytes = 0;
};

/// operator new's own alignment may be less than a block's (WebAssembly's is 8 or 16).
std::byte* AlignUp(std::byte* p, size_t alignment) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    return p + (((at + alignment - 1) & ~(uintptr_t{alignment} - 1)) - at);
}

struct Arena {
    Header* free[kClasses] = {};
    std::byte* cursor = nullptr; // the next block to carve, in the newest chunk
    std::byte* end = nullptr;
    Chunk* chunks = nullptr; // newest first
    BulletMemory stats;
};

/// Never destroyed (trivially destructible, constant-initialised): Bullet's last frees may come
/// after main returns, and Bullet may ask for memory before this file's initialisers run.
constinit Arena gArena;

/// Set on the thread that installed the arena (the main thread, before main).
thread_local bool tBulletThread = false;

constexpr size_t PayloadOf(int cls) {
    return kSmallestClass << cls;
}
constexpr int ClassOf(size_t size) {
    return size <= kSmallestClass ? 0 : std::bit_width(size - 1) - std::countr_zero(kSmallestClass);
}
static_assert(ClassOf(1) == 0 && ClassOf(16) == 0 && ClassOf(17) == 1 && ClassOf(32) == 1);
static_assert(ClassOf(bullet_arena::kLargestClass) == kClasses - 1);

void CheckThread() {
    assert(tBulletThread && "Bullet is used from the main thread only");
}

Header* Carve(int cls);

void PushFree(Header* h, int cls) {
    h->cls = static_cast<uint32_t>(cls);
    h->next = gArena.free[cls];
    gArena.free[cls] = h;
}

/// Cuts what is left of the newest chunk into free blocks of the largest classes that fit.
void SpillRemainder() {
    for (int cls = kClasses - 1; cls >= 0; --cls) {
        while (static_cast<size_t>(gArena.end - gArena.cursor) >= sizeof(Header) + PayloadOf(cls)) {
            PushFree(Carve(cls), cls);
        }
    }
}

void NewChunk(size_t atLeast) {
    SpillRemainder();
    const size_t bytes = std::max(kGrowthChunk, atLeast + sizeof(Chunk) + kAlignment);
    auto* start = static_cast<std::byte*>(::operator new(bytes));
    Chunk* chunk = new (start) Chunk{gArena.chunks, bytes};
    gArena.chunks = chunk;
    gArena.cursor = AlignUp(start + sizeof(Chunk), kAlignment);
    gArena.end = start + bytes;
    SANDART_POISON(gArena.cursor, static_cast<size_t>(gArena.end - gArena.cursor));
    gArena.stats.chunkBytes += bytes;
    ++gArena.stats.heapTakes;
}

/// A new block of class `cls`, from the newest chunk (a new one if it is full); its payload
/// stays poisoned until it is handed out.
Header* Carve(int cls) {
    const size_t footprint = sizeof(Header) + PayloadOf(cls);
    if (static_cast<size_t>(gArena.end - gArena.cursor) < footprint) {
        NewChunk(footprint);
    }
    std::byte* at = gArena.cursor;
    gArena.cursor += footprint;
    gArena.stats.carvedBytes += footprint;
    SANDART_UNPOISON(at, sizeof(Header));
    return new (at) Header{nullptr, static_cast<uint32_t>(cls), kMagic};
}

void* AllocateLarge(size_t size, size_t alignment) {
    auto* start = static_cast<std::byte*>(::operator new(sizeof(Header) + alignment + size));
    std::byte* payload = AlignUp(start + sizeof(Header), alignment);
    auto* h =
        new (payload - sizeof(Header)) Header{reinterpret_cast<Header*>(start), kLarge, kMagic};
    ++gArena.stats.largeBlocks;
    ++gArena.stats.heapTakes;
    return h + 1;
}

void* InstalledAllocate(size_t size, int alignment) {
    return bullet_arena::Allocate(size, alignment);
}
void InstalledFree(void* block) {
    bullet_arena::Free(block);
}

[[maybe_unused]] const bool gInstalled = [] {
    tBulletThread = true;
    btAlignedAllocSetCustomAligned(&InstalledAllocate, &InstalledFree);
    return true;
}();

} // namespace

namespace bullet_arena {

void* Allocate(size_t size, int alignment) {
    CheckThread();
    ++gArena.stats.requests;
    const size_t align = std::max(kAlignment, static_cast<size_t>(alignment > 0 ? alignment : 1));
    if (size > kLargestClass || align > kAlignment) {
        assert(std::has_single_bit(align));
        return AllocateLarge(size, align);
    }
    const int cls = ClassOf(size);
    Header* h = gArena.free[cls];
    if (h) {
        gArena.free[cls] = h->next;
    } else {
        h = Carve(cls);
    }
    h->next = nullptr;
    SANDART_UNPOISON(h + 1, size);
    BulletMemory& s = gArena.stats;
    s.inUseBytes += PayloadOf(cls);
    s.peakInUseBytes = std::max(s.peakInUseBytes, s.inUseBytes);
    return h + 1;
}

void Free(void* block) {
    if (!block) {
        return;
    }
    CheckThread();
    Header* h = static_cast<Header*>(block) - 1;
    assert(h->magic == kMagic && "a block Bullet frees came from the arena");
    if (h->cls == kLarge) {
        --gArena.stats.largeBlocks;
        ::operator delete(h->next);
        return;
    }
    const int cls = static_cast<int>(h->cls);
    SANDART_POISON(block, PayloadOf(cls));
    gArena.stats.inUseBytes -= PayloadOf(cls);
    PushFree(h, cls);
}

size_t BlockSize(size_t size) {
    return size > kLargestClass ? size : PayloadOf(ClassOf(size));
}

} // namespace bullet_arena

BulletMemory BulletMemoryInUse() {
    return gArena.stats;
}

void ReserveBulletMemory(size_t bytes) {
    CheckThread();
    if (static_cast<size_t>(gArena.end - gArena.cursor) < bytes) {
        NewChunk(bytes);
    }
}

} // namespace engine

// Bullet's arena: blocks recycled by size class, aligned, large ones from the heap, and a world
// that adds, steps and removes bodies a second time taking nothing new from the heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "PhysicsScenes.h"
#include "engine/physics/BulletArena.h"

namespace {

using namespace engine;
namespace arena = engine::bullet_arena;

bool Aligned(const void* p, size_t alignment) {
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

// One request of each class's smallest and largest size, and of sizes between.
const size_t kSizes[] = {1,
                         15,
                         16,
                         17,
                         31,
                         32,
                         33,
                         100,
                         128,
                         1000,
                         4096,
                         4097,
                         65536,
                         100000,
                         arena::kLargestClass - 1,
                         arena::kLargestClass};

TEST(BulletArenaTest, FreedBlockIsHandedOutAgainForAnySizeOfItsClass) {
    for (size_t size : kSizes) {
        SCOPED_TRACE(size);
        const size_t block = arena::BlockSize(size);
        EXPECT_GE(block, size);
        EXPECT_GE(block, 16u);
        EXPECT_EQ(block & (block - 1), 0u) << "classes are powers of two";
        void* p = arena::Allocate(size, 16);
        arena::Free(p);
        testing_alloc::StartCounting();
        void* same = arena::Allocate(size, 16);
        arena::Free(same);
        void* smallestOfClass = arena::Allocate(block / 2 + 1, 16);
        EXPECT_EQ(testing_alloc::StopCounting(), 0u);
        EXPECT_EQ(same, p);
        EXPECT_EQ(smallestOfClass, p) << "the class's smallest size takes the same block";
        arena::Free(smallestOfClass);
    }
}

// Many live blocks of every class at once: each aligned, each its full class size for itself
// (a pattern written over all of them survives), all handed out again the second time without
// carving or the heap.
TEST(BulletArenaTest, LiveBlocksOfEveryClassAreAlignedAndApart) {
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    auto fill = [&] {
        for (size_t size = 16; size <= arena::kLargestClass; size *= 2) {
            for (size_t request : {size / 2 + 1, size}) {
                for (int alignment : {0, 4, 16}) {
                    auto* p = static_cast<unsigned char*>(arena::Allocate(request, alignment));
                    EXPECT_TRUE(Aligned(p, 16)) << request;
                    blocks.emplace_back(p, request);
                }
            }
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            std::memset(blocks[i].first, static_cast<int>(i & 0xff), blocks[i].second);
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto* p = blocks[i].first;
            const size_t n = blocks[i].second;
            EXPECT_TRUE(p[0] == (i & 0xff) && p[n - 1] == (i & 0xff))
                << "block " << i << " overlaps";
        }
        for (auto& b : blocks) {
            arena::Free(b.first);
        }
        blocks.clear();
    };
    fill();
    const BulletMemory before = BulletMemoryInUse();
    testing_alloc::StartCounting();
    fill();
    EXPECT_EQ(testing_alloc::StopCounting(), 0u);
    const BulletMemory after = BulletMemoryInUse();
    EXPECT_EQ(after.carvedBytes, before.carvedBytes) << "every block came off a free list";
    EXPECT_EQ(after.inUseBytes, before.inUseBytes);
}

// Larger than the largest class, or aligned wider than a class block: from operator new, alone,
// and given back to it.
TEST(BulletArenaTest, LargeOrWidelyAlignedBlockComesFromTheHeap) {
    struct Case {
        size_t size;
        int alignment;
    };
    for (Case c : {Case{arena::kLargestClass + 1, 16}, Case{size_t{3} << 20, 16}, Case{64, 64},
                   Case{arena::kLargestClass + 1, 128}}) {
        SCOPED_TRACE(c.size);
        const BulletMemory before = BulletMemoryInUse();
        testing_alloc::StartCounting();
        auto* p = static_cast<unsigned char*>(arena::Allocate(c.size, c.alignment));
        EXPECT_EQ(testing_alloc::StopCounting(), 1u) << "taken with operator new";
        EXPECT_TRUE(Aligned(p, static_cast<size_t>(c.alignment)));
        EXPECT_EQ(BulletMemoryInUse().largeBlocks, before.largeBlocks + 1);
        std::memset(p, 0xab, c.size);
        EXPECT_EQ(p[c.size - 1], 0xab);
        arena::Free(p);
        EXPECT_EQ(BulletMemoryInUse().largeBlocks, before.largeBlocks);
        EXPECT_EQ(BulletMemoryInUse().carvedBytes, before.carvedBytes);
    }
}

TEST(BulletArenaTest, FreeingNullDoesNothing) {
    const BulletMemory before = BulletMemoryInUse();
    arena::Free(nullptr);
    EXPECT_EQ(BulletMemoryInUse().inUseBytes, before.inUseBytes);
}

// What Bullet makes for bodies coming into its world and going (broadphase proxies, tree nodes,
// pairs, algorithms, manifolds, the solver's arrays) is recycled: the second time the same
// bodies are added, stepped and removed nothing comes from the heap, though Bullet asks the
// arena for blocks all along, and the third time nothing even comes from the arena's reserve.
TEST(BulletArenaTest, BodiesAddedSteppedAndRemovedAgainTakeNothingNew) {
    physics_scenes::PhysicsWorld w;
    w.Floor();
    std::vector<SceneObject*> objects;
    std::vector<Vec3> starts;
    for (int i = 0; i < 24; ++i) {
        const Vec3 at{static_cast<float>(i % 4) * 0.6f, 1.0f + static_cast<float>(i / 4) * 0.6f,
                      static_cast<float>(i % 3) * 0.3f};
        starts.push_back(at);
        SceneObject& o = i % 2 ? w.Ball("Ball", at, 0.25f) : w.Box("Box", at, {0.5f, 0.5f, 0.5f});
        o.Add<RigidBody>();
        o.SetActive(false);
        objects.push_back(&o);
    }
    w.Steps(2);
    auto round = [&] { // the same each time: from the same places
        for (size_t i = 0; i < objects.size(); ++i) {
            objects[i]->transform().SetPosition(starts[i]);
            objects[i]->transform().SetRotation(Quat(1, 0, 0, 0));
            objects[i]->SetActive(true);
        }
        w.Steps(60); // they fall, pile up and touch
        for (SceneObject* o : objects) {
            o->SetActive(false);
        }
        w.Steps(2);
    };
    round();
    const BulletMemory first = BulletMemoryInUse();
    testing_alloc::StartCounting();
    round();
    EXPECT_EQ(testing_alloc::StopCounting(), 0u);
    const BulletMemory second = BulletMemoryInUse();
    EXPECT_GT(second.requests, first.requests) << "Bullet's memory comes from the arena";
    EXPECT_EQ(second.heapTakes, first.heapTakes);

    // Bullet keeps a little more after the second time than after the first (some 33 KiB
    // here, which it then holds); from then on every block comes off a free list.
    round();
    const BulletMemory third = BulletMemoryInUse();
    EXPECT_EQ(third.carvedBytes, second.carvedBytes) << "every block came off a free list";
    EXPECT_EQ(third.inUseBytes, second.inUseBytes) << "removed bodies gave back all they took";
}

} // namespace

#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/geometry/MeshChecks.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry_components/Sliceable.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

/// A block as the cutting stage has it: one outside material, a box collider the knife meets.
class SliceableTest : public ::testing::Test {
protected:
    SliceableTest() {
        holder = &world.CreateObject("Holder");
        block = &world.CreateObject("Block", holder);
        block->tag = "Sand";
        block->layer = 9;
        block->Add<MeshFilter>().SetMesh(MakeBox({{4, 2, 2}, {8, 2, 2}}));
        block->Add<MeshRenderer>().SetSharedMaterials({&outside});
        block->Add<BoxCollider>();
        sliceable = &block->Add<Sliceable>();
        sliceable->SetCutFaceMaterial(&cutFace);
    }

    /// Cuts at world x = 0 and returns what the handler saw.
    Sliceable::SliceResult CutAtZero(Sliceable& s) {
        Sliceable::SliceResult seen;
        int calls = 0;
        s.Slice({{1, 0, 0}, 0}, [&](const Sliceable::SliceResult& r) {
            seen = r;
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        return seen;
    }

    static size_t Slots(const SceneObject& o) {
        return o.Get<MeshFilter>()->mesh().subMeshes.size();
    }
    static const std::vector<Material*>& Materials(const SceneObject& o) {
        return o.Get<Renderer>()->sharedMaterials();
    }

    World world;
    Material outside, cutFace;
    SceneObject* holder = nullptr;
    SceneObject* block = nullptr;
    Sliceable* sliceable = nullptr;
};

TEST_F(SliceableTest, PositivePartIsANewSiblingCarryingCopiesOfTheComponents) {
    const Sliceable::SliceResult r = CutAtZero(*sliceable);
    ASSERT_TRUE(r.cut);
    EXPECT_EQ(r.negative, block);
    ASSERT_NE(r.positive, nullptr);
    EXPECT_NE(r.positive, block);
    EXPECT_EQ(r.positive->parent(), holder);
    EXPECT_EQ(r.positive->tag, "Sand");
    EXPECT_EQ(r.positive->layer, 9);
    EXPECT_NE(r.positive->Get<Sliceable>(), nullptr);
    EXPECT_NE(r.positive->Get<BoxCollider>(), nullptr);
    EXPECT_EQ(r.positive->Get<Sliceable>()->cutFaceMaterial(), &cutFace);
    // Each part holds its own side, closed, and the two volumes make up the block.
    const Mesh& neg = block->Get<MeshFilter>()->mesh();
    const Mesh& pos = r.positive->Get<MeshFilter>()->mesh();
    EXPECT_TRUE(IsClosed(neg));
    EXPECT_TRUE(IsClosed(pos));
    EXPECT_NEAR(MeshVolume(neg), 8.0, 1e-4);
    EXPECT_NEAR(MeshVolume(pos), 8.0, 1e-4);
    EXPECT_LE(neg.bounds().max.x, 1e-5f);
    EXPECT_GE(pos.bounds().min.x, -1e-5f);
}

TEST_F(SliceableTest, CollidersFollowTheNewBounds) {
    const Sliceable::SliceResult r = CutAtZero(*sliceable);
    ASSERT_TRUE(r.cut);
    const BoxCollider* kept = block->Get<BoxCollider>();
    const BoxCollider* cutOff = r.positive->Get<BoxCollider>();
    EXPECT_TRUE(ApproxEqual(kept->center, Vec3(-1, 0, 0)));
    EXPECT_TRUE(ApproxEqual(kept->size, Vec3(2, 2, 2)));
    EXPECT_TRUE(ApproxEqual(cutOff->center, Vec3(1, 0, 0)));
    EXPECT_TRUE(ApproxEqual(cutOff->size, Vec3(2, 2, 2)));
}

TEST_F(SliceableTest, CutFacesTakeTheDocumentedSlots) {
    // Cut after cut, as the knife takes slices off the block's side: the block keeps two
    // slots, every slice from the second cut on has three and shows its own face in the last.
    struct Expected {
        size_t blockSlots, sliceSlots, sliceCapSlot;
    };
    const Expected cuts[] = {{2, 2, 1}, {2, 3, 2}, {2, 3, 2}};
    Material* blockInside = nullptr;
    for (size_t i = 0; i < std::size(cuts); ++i) {
        const Sliceable::SliceResult r = CutAtZero(*sliceable);
        ASSERT_TRUE(r.cut) << i;
        SceneObject& slice = *r.positive;
        EXPECT_EQ(Slots(*block), cuts[i].blockSlots) << i;
        EXPECT_EQ(Slots(slice), cuts[i].sliceSlots) << i;
        EXPECT_EQ(sliceable->cutFaceSubMesh(), 1) << i;
        EXPECT_EQ(slice.Get<Sliceable>()->cutFaceSubMesh(), static_cast<int>(cuts[i].sliceCapSlot));
        // The new faces are where the slots say, and they show the cut-face material.
        const Mesh& sliceMesh = slice.Get<MeshFilter>()->mesh();
        for (uint32_t v : sliceMesh.subMeshes[cuts[i].sliceCapSlot]) {
            EXPECT_NEAR(slice.transform().TransformPoint(sliceMesh.positions[v]).x, 0.0f, 1e-5f);
        }
        EXPECT_FALSE(sliceMesh.subMeshes[cuts[i].sliceCapSlot].empty());
        ASSERT_EQ(Materials(*block).size(), 2u);
        EXPECT_EQ(Materials(*block)[1], &cutFace);
        ASSERT_EQ(Materials(slice).size(), cuts[i].sliceSlots);
        EXPECT_EQ(Materials(slice)[cuts[i].sliceCapSlot], &cutFace);
        if (i > 0) {
            // The slice's older cut face keeps what the block's cut faces showed.
            EXPECT_EQ(Materials(slice)[1], blockInside);
        }
        // The game gives the block's cut faces a texture of their own between cuts.
        blockInside = block->Get<Renderer>()->materials()[1];
        Destroy(slice.Get<Sliceable>());
        // Next cut point: the block slides half a unit to the right.
        block->transform().Translate({0.5f, 0, 0}, Space::World);
        world.Frame(1.0f / 60);
    }
}

TEST_F(SliceableTest, WorldPlaneIsBroughtIntoTheMeshSpaceOfAMovedScaledObject) {
    holder->transform().SetPosition({10, 0, 0});
    holder->transform().SetEulerAngles({0, 90, 0});
    block->transform().SetLocalScale({0.5f, 2, 1});
    const Plane plane = Plane::FromPointNormal({10.2f, 0.5f, 0}, {1, 1, 0});
    SceneObject* positive = nullptr;
    sliceable->Slice(plane, [&](const Sliceable::SliceResult& r) { positive = r.positive; });
    ASSERT_NE(positive, nullptr);
    for (SceneObject* part : {block, positive}) {
        const Mesh& m = part->Get<MeshFilter>()->mesh();
        const float sign = part == block ? -1.0f : 1.0f;
        for (const Vec3& p : m.positions) {
            EXPECT_GE(sign * plane.SignedDistance(part->transform().TransformPoint(p)), -1e-4f);
        }
        EXPECT_TRUE(IsClosed(m));
    }
}

TEST_F(SliceableTest, APlaneThatMissesCutsNothingAndChangesNothing) {
    const uint32_t version = block->Get<MeshFilter>()->mesh().version();
    const size_t objects = world.objectCount();
    const Sliceable::SliceResult r = [&] {
        Sliceable::SliceResult seen{true, nullptr, nullptr};
        sliceable->Slice({{1, 0, 0}, -3}, [&](const Sliceable::SliceResult& x) { seen = x; });
        return seen;
    }();
    EXPECT_FALSE(r.cut);
    EXPECT_EQ(r.positive, nullptr);
    EXPECT_EQ(world.objectCount(), objects);
    EXPECT_EQ(block->Get<MeshFilter>()->mesh().version(), version);
    EXPECT_EQ(Materials(*block), (std::vector<Material*>{&outside}));
    EXPECT_EQ(sliceable->cutFaceSubMesh(), -1);
}

// A level that knows its cuts makes their parts while it loads: each cut then fills one, its
// material list included (the block's gains the cut face's slot), and takes nothing from the
// heap, however the parts grow as the block loses slice after slice.
TEST_F(SliceableTest, ReservedCutsTakeNothingFromTheHeap) {
    constexpr int kCuts = 6;
    sliceable->ReserveParts(kCuts);
    holder->transform().ReserveChildren(1 + kCuts); // the parts go beside the block
    ASSERT_EQ(sliceable->reservedParts(), static_cast<size_t>(kCuts));
    std::vector<Sliceable::SliceResult> results(kCuts);
    testing_alloc::StartCounting();
    for (int i = 0; i < kCuts; ++i) {
        // The block steps toward the knife by a slice's width before each cut.
        block->transform().SetPosition({0.3f * static_cast<float>(i), 0, 0});
        sliceable->Slice({{1, 0, 0}, 0}, [&](const Sliceable::SliceResult& r) { results[i] = r; });
    }
    const size_t allocations = testing_alloc::StopCounting();
    EXPECT_EQ(allocations, 0u);
    for (int i = 0; i < kCuts; ++i) {
        ASSERT_TRUE(results[i].cut) << "cut " << i;
        EXPECT_TRUE(IsClosed(results[i].positive->Get<MeshFilter>()->mesh())) << "cut " << i;
    }
    EXPECT_TRUE(IsClosed(block->Get<MeshFilter>()->mesh()));
    EXPECT_EQ(sliceable->reservedParts(), 0u);
}

} // namespace

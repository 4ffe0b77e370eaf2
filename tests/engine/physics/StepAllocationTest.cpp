#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "PhysicsScenes.h"

namespace {

using namespace engine;

TEST(StepAllocationTest, SettledVesselStepsWithoutHeapAllocation) {
    physics_scenes::PhysicsWorld w;
    physics_scenes::BuildVessel(w, 40);
    w.Steps(200); // pairs, manifolds and our buffers reach their size
    testing_alloc::StartCounting();
    w.Steps(100);
    EXPECT_EQ(testing_alloc::StopCounting(), 0u);
}

} // namespace

namespace {

using namespace engine;

// A body the game switches on in play (a press's block) is made switched off while the level
// loads: switching it on, and back off and on, then takes nothing from the heap, and it moves
// like any body.
TEST(StepAllocationTest, BodyMadeSwitchedOffIsSwitchedOnWithoutHeapAllocation) {
    physics_scenes::PhysicsWorld w;
    w.Floor();
    SceneObject& block = w.Box("Block", {0, 3, 0}, {1, 1, 1});
    RigidBody& body = block.Add<RigidBody>(false);
    w.Steps(10); // the floor's pair and our buffers reach their size
    EXPECT_FLOAT_EQ(block.transform().position().y, 3) << "a body switched off does not move";

    testing_alloc::StartCounting();
    body.SetEnabled(true);
    w.Steps(1);
    body.SetEnabled(false);
    w.Steps(1);
    body.SetEnabled(true);
    w.Steps(1);
    EXPECT_EQ(testing_alloc::StopCounting(), 0u);

    w.Steps(30);
    EXPECT_LT(block.transform().position().y, 3) << "switched on, it falls";
}

} // namespace

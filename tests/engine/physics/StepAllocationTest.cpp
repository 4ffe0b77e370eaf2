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

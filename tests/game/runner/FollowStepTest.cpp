// How the items of the line follow the leader point and each other after every frame.
#include "game/runner/RunnerFixture.h"

namespace {

using namespace runner_testing;

class FollowStepTest : public RunnerFixture {};

struct PlaceCase {
    int index;
    float speed;
    float heightSpeed;
};

class FollowFactorsTest : public FollowStepTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(FollowFactorsTest, FollowFactorsComeFromTheItemsPlace) {
    MakeLine(5);
    Frames(1);
    const FollowFrontStack& f = Follower(GetParam().index);
    EXPECT_NEAR(f.speed, GetParam().speed, 1e-4f);
    EXPECT_NEAR(f.HeightTargetSpeed, GetParam().heightSpeed, 1e-4f);
    EXPECT_EQ(f.FirstFollow, GetParam().index > 0);
}

// In a line of five: the first item keeps its factor and follows the leader point; then the
// factor grows with the place up to 0.8, and the height factor falls off towards the front.
INSTANTIATE_TEST_SUITE_P(Table, FollowFactorsTest,
                         ::testing::Values(PlaceCase{0, 0.5f, 0.8f}, PlaceCase{1, 0.6333f, 0.8f},
                                           PlaceCase{2, 0.7667f, 0.8f}, PlaceCase{3, 0.8f, 0.7f},
                                           PlaceCase{4, 0.8f, 0.6f}));

TEST_F(FollowStepTest, ALineAtRestSitsZApartInLineWithTheLeader) {
    MakeLine(4, 0.8f);
    leader->transform().SetPosition({1.5f, 0.2f, kCourseZ + 4});
    Frames(400);
    const Vec3 lead = leader->transform().position();
    for (int i = 0; i < n(); ++i) {
        const Vec3 p = Item(i).transform().position();
        EXPECT_NEAR(p.x, lead.x, 1e-3f) << i;
        EXPECT_NEAR(p.y, lead.y, 1e-3f) << i;
        EXPECT_NEAR(p.z, lead.z + 0.8f * static_cast<float>(i + 1), 1e-3f) << i;
    }
}

TEST_F(FollowStepTest, EachFrameAnItemKeepsItsFactorOfTheWayToItsGoal) {
    MakeLine(2, 1.0f);
    Frames(1);
    // Sideways only, far from the world's origin: the arc is all but straight.
    const float before0 = Item(0).transform().position().x;
    const float before1 = Item(1).transform().position().x;
    leader->transform().SetPosition(leader->transform().position() + Vec3(2, 0, 0));
    const float goal = leader->transform().position().x;
    Frames(1);
    const float after0 = Item(0).transform().position().x;
    EXPECT_NEAR(after0, goal + (before0 - goal) * 0.5f, 2e-3f);
    // Item 1 then keeps 0.633 of its way to item 0's new place.
    EXPECT_NEAR(Item(1).transform().position().x, after0 + (before1 - after0) * (1 / 7.5f + 0.5f),
                2e-3f);
}

TEST_F(FollowStepTest, TheLineClosesUpWhenAnItemLeaves) {
    MakeLine(3, 1.0f);
    SceneObject& middle = Item(1);
    middle.transform().SetParent(nullptr);
    engine::Destroy(middle);
    Frames(400);
    const float lead = leader->transform().position().z;
    EXPECT_NEAR(Item(0).transform().position().z, lead + 1, 1e-3f);
    EXPECT_NEAR(Item(1).transform().position().z, lead + 2, 1e-3f);
}

TEST_F(FollowStepTest, TheLeaderPointIsSetToItsHeightAtFirstRun) {
    MakeLine(1);
    EXPECT_FLOAT_EQ(leader->transform().localPosition().y, 0.53f);
}

TEST_F(FollowStepTest, AFreeItemStaysWhereItIs) {
    MakeLine(2);
    SceneObject& loose = Item(1);
    loose.transform().SetParent(nullptr);
    const Vec3 at = loose.transform().position();
    leader->transform().SetPosition(leader->transform().position() + Vec3(3, 0, 5));
    Frames(30);
    EXPECT_TRUE(engine::ApproxEqual(loose.transform().position(), at));
}

TEST_F(FollowStepTest, CalculateFirstPosSettlesTheLeaderAfterTwoSeconds) {
    MakeLine(1);
    leader->transform().SetLocalPosition({0, 3, kCourseZ});
    for (int i = 0; i < 60; ++i) {
        Follower(0).CalculateFirstPos(); // once per frame, as a caller would
        Frames(1);
    }
    EXPECT_FLOAT_EQ(leader->transform().localPosition().y, 3) << "one second is not enough";
    for (int i = 0; i < 70; ++i) {
        Follower(0).CalculateFirstPos();
        Frames(1);
    }
    EXPECT_FLOAT_EQ(leader->transform().localPosition().y, 0.53f);
}

} // namespace

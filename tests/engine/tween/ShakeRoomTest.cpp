// Room for shakes made ahead: a level whose pieces wobble in play makes it while it loads, and
// starting those shakes then takes nothing from the heap and shakes exactly as before.
#include <vector>

#include "AllocationCounter.h"
#include "TweenFixture.h"

namespace tween_test {
namespace {

constexpr float kSeconds = 0.4f;
constexpr ShakeParams kWobble{10, 90, true};
constexpr int kPieces = 200;

class ShakeRoomTest : public TweenTest {
protected:
    std::vector<SceneObject*> pieces;

    void SetUp() override {
        for (int i = 0; i < kPieces; ++i) {
            pieces.push_back(&Make("Piece"));
        }
        // The records and channels reach their size on turns and moves of the same pieces,
        // two at once on each as the wobbles will be.
        for (SceneObject* p : pieces) {
            TweenRotate(p->transform(), {0, 10, 0}, 0.2f);
            TweenMoveX(p->transform(), 1, 0.2f);
        }
        Run(0.5f);
    }
    /// Every piece wobbles; a second wobble starts on each while the first still runs.
    void WobbleTwice() {
        for (SceneObject* p : pieces) {
            TweenShakeRotation(p->transform(), kSeconds, 6, kWobble);
        }
        Run(0.3f);
        for (SceneObject* p : pieces) {
            TweenShakeRotation(p->transform(), kSeconds, 6, kWobble);
        }
        Run(0.2f);
    }
};

TEST_F(ShakeRoomTest, ReservedShakesStartWithoutHeapAllocation) {
    TweenReserveShakes(2 * kPieces, kSeconds, kWobble);
    testing_alloc::StartCounting();
    WobbleTwice();
    Run(1);
    EXPECT_EQ(testing_alloc::StopCounting(), 0u);
}

TEST_F(ShakeRoomTest, RoomForOneLengthLeavesTheRoomOtherShakesHad) {
    TweenReserveShakes(2 * kPieces, kSeconds, kWobble);
    testing_alloc::StartCounting();
    TweenShakeRotation(pieces[0]->transform(), 3, 6, kWobble); // a longer one: other paths
    Run(0.5f);
    EXPECT_EQ(testing_alloc::StopCounting(), 0u);
}

TEST_F(ShakeRoomTest, ReservedShakesSwingAsUnreservedOnes) {
    TweenReserveShakes(2 * kPieces, kSeconds, kWobble);
    WobbleTwice();

    // The same pieces in a world without room made: the same seed draws the same swings.
    World plain{7};
    plain.AddSystem(std::make_unique<TweenSystem>(plain), 0);
    std::vector<SceneObject*> others;
    for (int i = 0; i < kPieces; ++i) {
        others.push_back(&plain.CreateObject("Piece"));
    }
    for (SceneObject* p : others) {
        TweenRotate(p->transform(), {0, 10, 0}, 0.2f);
    }
    for (int i = 0; i < 5; ++i) {
        plain.Frame(kFrame);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (SceneObject* p : others) {
            TweenShakeRotation(p->transform(), kSeconds, 6, kWobble);
        }
        for (int i = 0; i < (pass == 0 ? 3 : 2); ++i) {
            plain.Frame(kFrame);
        }
    }
    for (int i = 0; i < kPieces; ++i) {
        ASSERT_TRUE(SameRotation(pieces[static_cast<size_t>(i)]->transform().rotation(),
                                 others[static_cast<size_t>(i)]->transform().rotation()))
            << "piece " << i;
    }
}

} // namespace
} // namespace tween_test

// Programmer errors with tweens stop the program with their reason; a handle to a tween that
// has ended stays harmless.
#include "TweenFixture.h"

namespace tween_test {
namespace {

using TweenMisuseDeathTest = TweenTest;

TEST_F(TweenMisuseDeathTest, BuilderCallsAfterTheTweenStartedStopWithTheirReason) {
    // In this style each death statement runs in a freshly started process that repeats the test
    // up to that statement, so the setup above it has to give the same state every time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SceneObject& o = Make();
    Tween t = TweenMoveX(o.transform(), 10, 1);
    // Two frames without a delay are enough to start the tween, which is what turns the builder
    // calls below into errors.
    Run(0.2f);
    EXPECT_DEATH(t.SetDelay(1), "SetDelay goes right after the factory");
    EXPECT_DEATH(t.SetLoops(2), "SetLoops goes right after the factory");
}

TEST_F(TweenMisuseDeathTest, AStartedTweenCannotBecomeASequenceStep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SceneObject& o = Make();
    Tween running = TweenMoveX(o.transform(), 10, 1);
    Run(0.2f);
    EXPECT_DEATH(TweenSequence().Append(running), "a sequence step must be a tween that has not");
}

// A plain TEST is used because the TweenTest fixture adds a TweenSystem to its world. The world
// here has none, and even a number without a target object needs one.
TEST(TweenWithoutSystemDeathTest, MakingATweenWithNoTweenSystemStopsWithItsReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    World world{7};
    SceneObject& o = world.CreateObject("Object");
    EXPECT_DEATH(TweenMoveX(o.transform(), 10, 1), "tweens are made while a TweenSystem exists");
    EXPECT_DEATH(TweenFloat(0, 1, 1, [](float) {}), "tweens are made while a TweenSystem exists");
    EXPECT_DEATH(TweenSequence(), "sequences are made while a TweenSystem exists");
}

TEST_F(TweenTest, BuilderCallsOnAnEndedTweenDoNothing) {
    SceneObject& o = Make();
    Tween t = TweenMoveX(o.transform(), 10, 0.2f);
    Run(0.5f);
    ASSERT_FALSE(t.IsActive());
    // The 0.2 s tween ended well within the 0.5 s run. The calls that stop the program on a
    // running tween must here neither stop it nor bring the tween back to life.
    t.SetDelay(1).SetLoops(3); // a kept handle outlives its tween
    Run(0.5f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(o.transform().position().x, 10.0f);
}

} // namespace
} // namespace tween_test

// Durations, eases, delays, loops, time scales and update kinds.
#include "TweenFixture.h"

namespace tween_test {
namespace {

float X(SceneObject& o) {
    return o.transform().position().x;
}

// Half way through, OutQuad gives 1 - (1 - 0.5)² = 0.75, hence 7.5 of 10; a linear ease would give
// 5.
TEST_F(TweenTest, UnnamedEaseIsOutQuad) {
    SceneObject& o = Make();
    TweenMoveX(o.transform(), 10, 1);
    Run(0.5f);
    EXPECT_NEAR(X(o), 7.5f, 1e-4f);
}

TEST_F(TweenTest, StartsOnTheFirstUpdateAndEndsExactlyOnTarget) {
    SceneObject& o = Make();
    o.transform().SetPosition({1, 2, 3});
    // OutBack overshoots before it settles, and values such as 0.3 have no exact float form. The
    // exact comparison below therefore needs the last update to write the target itself, not a
    // value computed from the ease.
    Tween t = TweenMove(o.transform(), {0.3f, -7.1f, 11.7f}, 1).SetEase(Ease::OutBack);
    EXPECT_EQ(X(o), 1.0f) << "nothing moves before the tween update";
    Run(1.0f);
    EXPECT_EQ(o.transform().position(), Vec3(0.3f, -7.1f, 11.7f));
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, DelayedTweenReadsItsStartValueWhenTheDelayEnds) {
    SceneObject& o = Make();
    int starts = 0;
    TweenMoveX(o.transform(), 10, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] {
        ++starts;
    });
    Run(0.3f);
    EXPECT_EQ(X(o), 0.0f);
    o.transform().SetPosition({4, 0, 0}); // moved by someone else while the tween waits
    Run(0.1f);
    EXPECT_EQ(starts, 0);
    // The fifth frame uses up the 0.5 s delay and raises OnStart. The start value read then is 4,
    // so half a second later x is 4 + 6 * 0.5 = 7; read at creation it would have led to 5.
    Run(0.1f);
    EXPECT_EQ(starts, 1);
    Run(0.5f);
    EXPECT_NEAR(X(o), 7.0f, 1e-3f) << "half way from 4, not from 0";
}

struct LoopCase {
    int loops;
    LoopKind kind;
    float at1_25; // x after 1.25 s of a linear 0 -> 10 tween of 1 s
    float end;
};

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, EndsWhereItsLoopsLeaveIt) {
    const LoopCase c = GetParam();
    SceneObject& o = Make();
    int completes = 0;
    Tween t = TweenMoveX(o.transform(), 10, 1)
                  .SetEase(Ease::Linear)
                  .SetLoops(c.loops, c.kind)
                  .OnComplete([&] { ++completes; });
    // Frames of 0.05 s are needed because 1.25 s is not a whole number of 0.1 s frames; 25 of
    // these hit it.
    Run(1.25f, 0.05f);
    EXPECT_NEAR(X(o), c.at1_25, 1e-3f);
    // This brings the total to 4.25 s, beyond the 3 s of the longest case, and shows that
    // OnComplete is raised once for the whole tween, not once per loop.
    Run(3.0f); // past the end of every case
    EXPECT_EQ(X(o), c.end);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
}

// At 1.25 s a second pass is a quarter done: Restart is at 2.5, Yoyo is on its way back at 7.5. An
// even number of Yoyo passes ends at the start value 0, an odd number at 10. A loop count of 0
// plays one pass, like 1.
INSTANTIATE_TEST_SUITE_P(Kinds, TweenLoopTest,
                         ::testing::Values(LoopCase{1, LoopKind::Restart, 10, 10},
                                           LoopCase{2, LoopKind::Restart, 2.5f, 10},
                                           LoopCase{2, LoopKind::Yoyo, 7.5f, 0},
                                           LoopCase{3, LoopKind::Yoyo, 7.5f, 10},
                                           LoopCase{0, LoopKind::Restart, 10, 10}));

TEST_F(TweenTest, LoopCountWithoutKindRestarts) {
    SceneObject& o = Make();
    TweenMoveX(o.transform(), 10, 1).SetEase(Ease::Linear).SetLoops(3);
    Run(2.5f);
    EXPECT_NEAR(X(o), 5.0f, 1e-3f);
}

TEST_F(TweenTest, EndlessYoyoKeepsSwinging) {
    SceneObject& o = Make();
    int completes = 0;
    Tween t = TweenMoveX(o.transform(), 10, 1)
                  .SetEase(Ease::Linear)
                  .SetLoops(-1, LoopKind::Yoyo)
                  .OnComplete([&] { ++completes; });
    // Ten passes are over, so the eleventh runs forward and stands at 3 after 0.3 s. One second
    // later the twelfth runs backward and stands at 10 - 3 = 7.
    Run(10.3f);
    EXPECT_NEAR(X(o), 3.0f, 1e-3f);
    Run(1.0f);
    EXPECT_NEAR(X(o), 7.0f, 1e-3f);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(completes, 0);
}

// Passes of no length would never use up any time, so an endless loop over them has to finish in
// its first update, with one OnComplete and the value on target.
TEST_F(TweenTest, ZeroDurationEndsAtOnceEvenWhenLoopingForEver) {
    SceneObject& o = Make();
    int completes = 0;
    TweenMoveX(o.transform(), 10, 0).SetLoops(-1).OnComplete([&] { ++completes; });
    Run(0.1f);
    EXPECT_EQ(X(o), 10.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, TimeScaleZeroStopsGameTimeTweensButNotUnscaledOnes) {
    SceneObject& frame = Make("frame");
    SceneObject& physics = Make("physics");
    SceneObject& unscaled = Make("unscaled");
    // No game time passes at this scale, which holds back both frame and physics tweens. The
    // unscaled one follows real time and covers half its way in 0.5 s.
    world.time.SetTimeScale(0);
    TweenMoveX(frame.transform(), 10, 1).SetEase(Ease::Linear);
    TweenMoveX(physics.transform(), 10, 1).SetEase(Ease::Linear).SetUpdate(TweenUpdate::Physics);
    TweenMoveX(unscaled.transform(), 10, 1).SetEase(Ease::Linear).SetUpdate(TweenUpdate::Unscaled);
    Run(0.5f);
    EXPECT_EQ(X(frame), 0.0f);
    EXPECT_EQ(X(physics), 0.0f);
    EXPECT_NEAR(X(unscaled), 5.0f, 1e-3f);
}

TEST_F(TweenTest, TimeScaleOnePointTwoFiveEndsOneSecondInFourFifths) {
    SceneObject& o = Make();
    world.time.SetTimeScale(1.25f);
    bool done = false;
    TweenMoveX(o.transform(), 10, 1).SetEase(Ease::Linear).SetDelay(0.25f).OnComplete([&] {
        done = true;
    });
    // The delay is scaled too: 0.875 - 0.25 leaves 0.625 s of tweening, so x is 6.25. Delay and
    // duration together need 1.25 s of game time, which is 1 s of real time.
    Run(0.7f); // 0.875 s of game time
    EXPECT_NEAR(X(o), 6.25f, 1e-3f);
    EXPECT_FALSE(done);
    Run(0.3f);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, PhysicsTweensAdvanceByWholeSteps) {
    SceneObject& stepped = Make("stepped");
    SceneObject& framed = Make("framed");
    TweenMoveX(stepped.transform(), 10, 1).SetEase(Ease::Linear).SetUpdate(TweenUpdate::Physics);
    TweenMoveX(framed.transform(), 10, 1).SetEase(Ease::Linear);
    world.Frame(0.05f); // two 0.02 s steps fit, 0.01 s is carried
    EXPECT_NEAR(X(stepped), 0.4f, 1e-4f);
    EXPECT_NEAR(X(framed), 0.5f, 1e-4f);
    // The carried 0.01 s and the new 0.05 s make three more steps. Five steps are 0.1 s, so the
    // physics tween has caught up with 1.0.
    world.Frame(0.05f);
    EXPECT_NEAR(X(stepped), 1.0f, 1e-4f);
}

TEST_F(TweenTest, PhysicsTweenOfOneSecondEndsOnTheFiftiethStep) {
    SceneObject& o = Make();
    int steps = 0;
    bool done = false;
    TweenMoveX(o.transform(), 10, 1)
        .SetUpdate(TweenUpdate::Physics)
        .OnUpdate([&] { ++steps; })
        .OnComplete([&] { done = true; });
    // Each frame is as long as one physics step, so frames and steps match one to one. OnUpdate
    // also runs on the step that completes the tween, which makes the count 50 and not 49.
    Run(1.0f, 0.02f);
    EXPECT_TRUE(done) << "50 float steps of 0.02 s fall a hair short of 1 s";
    EXPECT_EQ(steps, 50);
}

} // namespace
} // namespace tween_test

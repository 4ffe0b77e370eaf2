// Kill, complete, pause, the by-target and all-tweens operations, handles that outlive their
// tween, and tweens started, killed or completed from inside callbacks.
#include <array>
#include <string>
#include <vector>

#include "TweenFixture.h"

namespace tween_test {
namespace {

float X(SceneObject& o) {
    return o.transform().position().x;
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutCompleting) {
    SceneObject& o = Make();
    int completes = 0;
    Tween t =
        TweenMoveX(o.transform(), 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    Run(0.4f);
    t.Kill();
    Run(1.0f);
    EXPECT_NEAR(X(o), 4.0f, 1e-4f);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndCallsOnCompleteOnce) {
    SceneObject& o = Make();
    int completes = 0;
    Tween t = TweenMoveX(o.transform(), 10, 1).SetLoops(3, LoopKind::Yoyo).OnComplete([&] {
        ++completes;
    });
    Run(0.4f);
    t.Complete();
    EXPECT_EQ(X(o), 10.0f) << "the end of the third (forward) loop";
    // The handle is dead by now, so neither this call nor the time that follows may raise the
    // count again.
    t.Complete();
    Run(1.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, CompletingATweenThatHasNotStartedStartsItFirst) {
    SceneObject& o = Make();
    o.transform().SetPosition({2, 0, 0});
    std::vector<std::string> calls;
    Tween t = TweenMoveX(o.transform(), 10, 1)
                  .SetDelay(5)
                  .From()
                  .OnStart([&] { calls.push_back("start"); })
                  .OnComplete([&] { calls.push_back("complete"); });
    // Called before any frame has run and with the delay still ahead. The start has to be carried
    // out on the spot, since only there does a From tween learn the 2 it is to end on.
    t.Complete();
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete"}));
    EXPECT_EQ(X(o), 2.0f) << "a From tween ends at the value it found";
}

TEST_F(TweenTest, CompletingAnEndlessTweenEndsItsCurrentLoop) {
    SceneObject& o = Make();
    Tween t = TweenMoveX(o.transform(), 10, 1).SetLoops(-1, LoopKind::Yoyo);
    Run(1.5f); // in the second loop, on the way back
    t.Complete();
    // An endless tween has no last loop to jump to. The second loop of a yoyo runs from 10 back to
    // 0, so its end is 0.
    EXPECT_EQ(X(o), 0.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, DeadHandleDoesNothing) {
    SceneObject& o = Make();
    Tween t = TweenMoveX(o.transform(), 10, 0.2f);
    Run(0.3f);
    ASSERT_FALSE(t.IsActive());
    Tween fresh = TweenMoveX(o.transform(), -5, 1).SetEase(Ease::Linear); // may reuse the slot
    // If the new tween did take over the old one's slot, these calls must still not reach it: the
    // old handle stands for the finished tween only.
    t.Kill();
    t.Complete();
    t.TogglePause();
    t.SetDelay(3).SetLoops(4);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(t.Elapsed(), 0.0f);
    Run(0.5f);
    EXPECT_TRUE(fresh.IsPlaying());
    // The new tween began at the 10 where the first one ended, so half of its way to -5 is 10 -
    // 7.5 = 2.5. A kill, pause or delay that leaked through would show here.
    EXPECT_NEAR(X(o), 2.5f, 1e-4f);
    EXPECT_FALSE(Tween().IsActive());
}

TEST_F(TweenTest, TogglePauseHoldsTheTweenAndItsTime) {
    SceneObject& o = Make();
    Tween t = TweenMoveX(o.transform(), 10, 1).SetEase(Ease::Linear);
    Run(0.3f);
    t.TogglePause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    Run(1.0f);
    EXPECT_NEAR(X(o), 3.0f, 1e-4f);
    t.TogglePause();
    Run(0.2f);
    // The second spent paused doesn't count: 0.3 s before it and 0.2 s after it make half the way.
    EXPECT_NEAR(X(o), 5.0f, 1e-4f);
}

TEST_F(TweenTest, ByTargetOperationsReachOnlyThatObjectsTweens) {
    SceneObject& a = Make("a");
    SceneObject& b = Make("b");
    int aCompletes = 0;
    TweenMoveX(a.transform(), 10, 1).OnComplete([&] { ++aCompletes; });
    TweenScale(a.transform(), 3.0f, 1);
    Tween other = TweenMoveX(b.transform(), 10, 1).SetEase(Ease::Linear);
    Run(0.2f);

    // The by-target calls return how many tweens they reached, here the move and the scale of `a`
    // but not the move of `b`.
    EXPECT_EQ(TogglePauseTweens(a), 2);
    Run(0.2f);
    EXPECT_NEAR(X(b), 4.0f, 1e-4f);
    const float pausedX = X(a);
    EXPECT_EQ(TogglePauseTweens(a), 2); // resumes both
    Run(0.1f);
    // Only the direction is checked, as this move keeps the default ease and its value isn't a
    // plain share of the time.
    EXPECT_GT(X(a), pausedX);

    EXPECT_EQ(CompleteTweens(a), 2);
    EXPECT_EQ(X(a), 10.0f);
    EXPECT_EQ(a.transform().localScale(), Vec3(3));
    EXPECT_EQ(aCompletes, 1);
    EXPECT_TRUE(other.IsPlaying());

    EXPECT_EQ(KillTweens(b), 1);
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, KillAllInsideACallbackStopsEveryTweenSafely) {
    std::vector<SceneObject*> objects;
    int updates = 0;
    int completes = 0;
    for (int i = 0; i < 6; ++i) {
        objects.push_back(&Make());
        Tween t = TweenMoveX(objects.back()->transform(), 10, 1)
                      .OnUpdate([&] { ++updates; })
                      .OnComplete([&] { ++completes; });
        if (i == 2) {
            // Takes the place of the callback set above rather than adding to it. In the first
            // frame tweens 0, 1 and 2 therefore count one update each, which makes the 3 expected
            // below.
            t.OnUpdate([&] {
                ++updates;
                KillAllTweens();
                TweenMoveY(objects[0]->transform(), 5, 0.1f); // made after the kill: it runs
            });
        }
    }
    // A single frame, so the kill happens while the update is part way through the six tweens.
    Run(0.1f);
    EXPECT_EQ(updates, 3) << "the tweens after the one that killed them all never updated";
    Run(0.5f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(objects[0]->transform().position().y, 5.0f);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, TweenKilledOrCompletedInsideItsOwnCallbacks) {
    SceneObject& o = Make();
    int completes = 0;
    // Declared before it is assigned because the callback captures it by reference. The callback
    // first runs during Run, when the handle is already set; the same goes for `finisher`.
    Tween killer;
    killer = TweenMoveX(o.transform(), 10, 1).OnUpdate([&] { killer.Kill(); }).OnComplete([&] {
        ++completes;
    });
    Tween finisher;
    finisher =
        TweenMoveY(o.transform(), 10, 1).OnStart([&] { finisher.Complete(); }).OnComplete([&] {
            ++completes;
            // Calls on a tween that is just completing must do nothing, or this callback would
            // enter itself again and again.
            finisher.Complete();
            finisher.Kill();
        });
    Run(0.5f);
    // The one completion belongs to `finisher`. `killer` ends in its first update and may not
    // report completing.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(o.transform().position().y, 10.0f);
    EXPECT_FALSE(killer.IsActive());
}

TEST_F(TweenTest, TweenStartedFromACallbackStartsFromWhereTheFirstEnded) {
    SceneObject& o = Make();
    // Out and back along z, the second leg started by the first one's completion.
    TweenMoveZ(o.transform(), -30, 0.5f).OnComplete([&] {
        // Runs when z is already at -30, so the target works out as 0 and the second leg leads
        // back to the start.
        TweenMoveZ(o.transform(), o.transform().position().z + 30, 0.5f).SetEase(Ease::Linear);
    });
    Run(0.5f);
    EXPECT_EQ(o.transform().position().z, -30.0f);
    Run(0.3f); // the second leg's first update is the frame after the first leg ended
    EXPECT_NEAR(o.transform().position().z, -30.0f + 30 * 0.3f / 0.5f, 1e-3f);
    Run(0.3f);
    EXPECT_EQ(o.transform().position().z, 0.0f);
}

TEST_F(TweenTest, CompleteAllLeavesTweensItsCallbacksStart) {
    SceneObject& o = Make();
    Tween next;
    // `next` outlives the callback so the test can ask about the tween made inside it. Were that
    // tween completed in the same sweep, it would be inactive and y would already be at 10.
    TweenMoveX(o.transform(), 10, 1).OnComplete([&] { next = TweenMoveY(o.transform(), 10, 1); });
    TweenScale(o.transform(), 2.0f, 1);
    CompleteAllTweens();
    EXPECT_EQ(X(o), 10.0f);
    EXPECT_EQ(o.transform().localScale(), Vec3(2));
    EXPECT_TRUE(next.IsActive());
    EXPECT_EQ(tweens.activeCount(), 1u);
}

TEST_F(TweenTest, CallbackTooLargeToKeepInlineStillRuns) {
    SceneObject& o = Make();
    std::array<int, 40> big{};
    big[39] = 7;
    int seen = 0;
    // `big` is captured by value, so the callback carries all 40 ints with it. Reading the last
    // one shows that the whole capture was kept.
    TweenMoveX(o.transform(), 1, 0.1f).OnComplete([big, &seen] { seen = big[39]; });
    Run(0.1f);
    EXPECT_EQ(seen, 7);
}

TEST_F(TweenTest, ManyShortTweensOfOneValueEndOnTheNewest) {
    SceneObject& o = Make();
    // Later rounds begin once the earlier tweens have ended, so a hundred new ones must work as
    // well after many have come and gone.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 100; ++i) {
            TweenMoveX(o.transform(), static_cast<float>(i), 0.05f);
        }
        // One frame of 0.1 s outlasts every 0.05 s tween, so all hundred start and end in the same
        // update and the last one made, with target 99, has to win.
        Run(0.1f);
        EXPECT_EQ(tweens.activeCount(), 0u);
    }
    EXPECT_EQ(X(o), 99.0f);
}

} // namespace
} // namespace tween_test

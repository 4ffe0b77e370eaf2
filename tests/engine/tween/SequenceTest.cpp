// Sequences: placing steps, callbacks between them, loops of the whole, kill and complete.
#include <string>
#include <vector>

#include "TweenFixture.h"

namespace tween_test {
namespace {

class SequenceTest : public TweenTest {
protected:
    SceneObject& o = Make("stepper");
    Transform& t = o.transform();
    std::vector<std::string> calls;

    TweenCallback Note(const char* what) {
        return [this, what] { calls.push_back(what); };
    }
};

TEST_F(SequenceTest, AppendJoinInsertAndIntervalsPlaceSteps) {
    Sequence s = TweenSequence();
    s.Append(TweenLocalMoveX(t, 1, 1).SetEase(Ease::Linear))           // 0 .. 1
        .Join(TweenLocalMoveY(t, 1, 0.5f).SetEase(Ease::Linear))       // 0 .. 0.5
        .AppendInterval(0.5f)                                          // 1 .. 1.5
        .Append(TweenLocalMoveZ(t, 1, 1).SetEase(Ease::Linear))        // 1.5 .. 2.5
        .Insert(0.2f, TweenScale(t, 3.0f, 0.2f).SetEase(Ease::Linear)) // 0.2 .. 0.4
        .InsertCallback(1.25f, Note("between"));
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    Run(0.3f);
    EXPECT_TRUE(Near(t.localPosition(), {0.3f, 0.6f, 0}, 1e-3f));
    EXPECT_NEAR(t.localScale().x, 2.0f, 1e-3f);
    Run(0.9f);
    EXPECT_TRUE(calls.empty());
    Run(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"between"}));
    Run(0.5f);
    EXPECT_TRUE(Near(t.localPosition(), {1, 1, 0.3f}, 1e-3f));
    Run(0.7f);
    EXPECT_EQ(t.localPosition(), Vec3(1, 1, 1));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, StepsReadTheirStartWhenReachedAndCallBackInOrder) {
    Sequence s = TweenSequence();
    s.OnStart(Note("sequence start")).OnComplete(Note("sequence complete"));
    s.Append(TweenLocalMoveX(t, 4, 0.5f).OnStart(Note("a start")).OnComplete(Note("a complete")))
        .AppendCallback(Note("callback"))
        .Append(TweenLocalMoveX(t, 1, 0.5f).SetEase(Ease::Linear).OnStart(Note("b start")));
    Run(0.7f);
    EXPECT_NEAR(t.localPosition().x, 4 - 3 * 0.4f, 1e-3f) << "b went from a's end";
    Run(0.4f);
    EXPECT_EQ(calls, (std::vector<std::string>{"sequence start", "a start", "a complete",
                                               "callback", "b start", "sequence complete"}));
}

TEST_F(SequenceTest, WholeSequenceLoopsWithRestart) {
    // A tapping hand: grow, shrink, rest, again and again, from the same start each time.
    Sequence tap = TweenSequence();
    int taps = 0;
    tap.Append(TweenScale(t, 1.2f, 0.3f).SetEase(Ease::Linear).OnStart([&] { ++taps; }))
        .Append(TweenScale(t, 0.8f, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(1.5f);
    tap.SetLoops(-1, LoopKind::Restart);
    Run(2.0f);
    EXPECT_NEAR(t.localScale().x, 0.8f, 1e-4f);
    Run(0.45f, 0.05f); // 0.15 s into the second pass
    EXPECT_NEAR(t.localScale().x, 1.1f, 1e-3f);
    Run(0.4f, 0.05f); // half way down
    EXPECT_NEAR(t.localScale().x, 1.0f, 1e-3f);
    Run(23.0f);
    EXPECT_EQ(taps, 12);
    EXPECT_TRUE(tap.IsPlaying());
}

TEST_F(SequenceTest, StepsEndingOutOfOrderAllRunAgainOnEveryLoop) {
    // The joined short step ends first, while the one listed before it still runs; the last
    // step starts after both. Every loop must replay all three from their starts.
    Sequence s = TweenSequence();
    int shortEnds = 0;
    int lastStarts = 0;
    s.Append(TweenLocalMoveX(t, 1, 1).SetEase(Ease::Linear))
        .Join(TweenLocalMoveY(t, 1, 0.2f).SetEase(Ease::Linear).OnComplete([&] { ++shortEnds; }))
        .Append(TweenLocalMoveZ(t, 1, 0.3f).SetEase(Ease::Linear).OnStart([&] { ++lastStarts; }));
    s.SetLoops(3, LoopKind::Restart);
    for (int loop = 0; loop < 3; ++loop) {
        Run(0.1f, 0.05f); // 0.1 s into the pass; the last step keeps its end until reached
        EXPECT_TRUE(Near(t.localPosition(), {0.1f, 0.5f, loop == 0 ? 0.0f : 1.0f}, 1e-3f))
            << "loop " << loop;
        Run(1.1f, 0.05f); // 1.2 s: the first two done, the last a third of the way
        EXPECT_TRUE(Near(t.localPosition(), {1, 1, 1.0f / 1.5f}, 1e-3f)) << "loop " << loop;
        EXPECT_EQ(shortEnds, loop + 1);
        EXPECT_EQ(lastStarts, loop + 1);
        Run(0.1f, 0.05f); // to the end of the pass
    }
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(t.localPosition(), Vec3(1, 1, 1));
}

TEST_F(SequenceTest, YoyoSequenceRunsItsStepsBackwards) {
    Sequence s = TweenSequence();
    s.Append(TweenLocalMoveX(t, 1, 0.5f).SetEase(Ease::Linear))
        .Append(TweenLocalMoveY(t, 1, 0.5f).SetEase(Ease::Linear).OnComplete(Note("y done")));
    s.SetLoops(2, LoopKind::Yoyo);
    Run(1.2f);
    EXPECT_TRUE(Near(t.localPosition(), {1, 0.6f, 0}, 1e-3f));
    Run(0.5f);
    EXPECT_TRUE(Near(t.localPosition(), {0.6f, 0, 0}, 1e-3f));
    Run(0.4f);
    EXPECT_EQ(t.localPosition(), Vec3(0));
    EXPECT_EQ(calls, (std::vector<std::string>{"y done"})) << "backward passes only write values";
}

TEST_F(SequenceTest, KillStopsEveryStepSilently) {
    Sequence s = TweenSequence();
    Tween step = TweenLocalMoveX(t, 1, 1).SetEase(Ease::Linear).OnComplete(Note("step"));
    s.Append(step).AppendCallback(Note("callback")).OnComplete(Note("sequence"));
    Run(0.5f);
    step.Kill(); // a step's handle reaches the whole sequence
    Run(1.0f);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-4f);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, CompleteBeforeItStartsPutsEveryStepAtItsEnd) {
    // Open then close at once: the opening is completed before it ever ran.
    t.SetLocalScale(Vec3(0));
    Sequence open = TweenSequence();
    open.Append(TweenScale(t, 1.0f, 0.15f).SetEase(Ease::OutBack))
        .Join(TweenLocalMoveY(t, 50, 0.15f))
        .Append(TweenLocalMoveX(t, 5, 1).OnComplete(Note("x")))
        .OnComplete(Note("open"));
    open.SetLoops(3, LoopKind::Restart);
    open.Complete();
    EXPECT_EQ(t.localScale(), Vec3(1));
    EXPECT_EQ(t.localPosition(), Vec3(5, 50, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"x", "open"}));

    Sequence close = TweenSequence();
    close.Append(TweenScale(t, 0.0f, 0.15f).SetEase(Ease::InBack));
    Run(0.2f);
    EXPECT_EQ(t.localScale(), Vec3(0));
}

TEST_F(SequenceTest, CompleteMidwayFinishesTheRestInOrder) {
    Sequence s = TweenSequence();
    s.Append(TweenLocalMoveX(t, 1, 0.5f).OnComplete(Note("a")))
        .AppendCallback(Note("callback"))
        .Append(TweenLocalMoveX(t, 3, 0.5f).OnComplete(Note("b")));
    Run(0.2f);
    s.Complete();
    EXPECT_EQ(t.localPosition().x, 3.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "callback", "b"}));
}

TEST_F(SequenceTest, EachPassThroughAStepClaimsItsValueAgain) {
    Sequence s = TweenSequence();
    s.Append(TweenLocalMoveX(t, 1, 0.5f).SetEase(Ease::Linear)).AppendInterval(0.5f);
    s.SetLoops(2);
    Run(0.2f);
    TweenLocalMoveX(t, -5, 2).SetEase(Ease::Linear); // takes x over in the first pass
    Run(0.5f);
    EXPECT_LT(t.localPosition().x, 0.0f);
    Run(0.6f); // 0.3 s into the second pass
    EXPECT_NEAR(t.localPosition().x, 0.6f, 1e-3f);
}

TEST_F(SequenceTest, TweenStartedInAPauseOfALoopingSequenceGovernsUntilItsNextPass) {
    Sequence s = TweenSequence();
    s.Append(TweenScale(t, 2.0f, 0.3f).SetEase(Ease::Linear)).AppendInterval(0.7f);
    s.SetLoops(-1);
    Run(0.5f); // in the pause: the step is done and holds nothing
    Tween outside = TweenScale(t, 5.0f, 1).SetEase(Ease::Linear);
    Run(0.3f);
    EXPECT_NEAR(t.localScale().x, 2.9f, 1e-3f) << "the outside tween writes in the pause";
    Run(0.3f); // 0.1 s into the next pass: its step takes the scale back
    EXPECT_NEAR(t.localScale().x, 1 + 1 / 3.0f, 1e-3f);
    Run(0.5f); // the outside tween ended meanwhile without a further write
    EXPECT_FALSE(outside.IsActive());
    EXPECT_NEAR(t.localScale().x, 2.0f, 1e-4f);
}

/// A timeline with a pause between steps, steps together, a callback and a pause at its end,
/// noting each step's start and end in `log`.
Sequence Timeline(Transform& t, std::vector<std::string>& log, LoopKind kind) {
    const auto note = [&log](const char* what) { return [&log, what] { log.push_back(what); }; };
    Sequence s = TweenSequence();
    s.Append(TweenScale(t, 2.0f, 0.25f).SetEase(Ease::OutQuad).OnComplete(note("grown")))
        .AppendInterval(0.25f)
        .Append(TweenLocalMoveX(t, 3, 0.3f).SetEase(Ease::InCubic).OnStart(note("x start")))
        .Join(TweenLocalMoveY(t, 1, 0.1f).SetEase(Ease::Linear).OnComplete(note("y end")))
        .AppendCallback(note("callback"))
        .AppendInterval(0.2f);
    s.SetLoops(-1, kind);
    return s;
}

class SequenceLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopKind> {};

TEST_P(SequenceLoopTest, FortyLoopsOnEachPassMatchesAFreshSequence) {
    constexpr float kStep = 0.05f; // 20 frames a loop
    SceneObject& a = Make("old");
    SceneObject& b = Make("fresh");
    std::vector<std::string> oldLog, freshLog;
    Timeline(a.transform(), oldLog, GetParam());
    Run(38.0f, kStep);
    // Two loops for the fresh one first: a pass replays a step from where the first pass found
    // it only once it reaches the step, so the first pass of each starts from other values.
    Timeline(b.transform(), freshLog, GetParam());
    Run(2.0f, kStep);
    oldLog.clear();
    freshLog.clear();
    for (int frame = 0; frame < 40; ++frame) { // loops 40 and 41: a yoyo's way out and back
        world.Frame(kStep);
        const Transform& old = a.transform();
        const Transform& fresh = b.transform();
        ASSERT_TRUE(Near(old.localScale(), fresh.localScale())) << "frame " << frame;
        ASSERT_TRUE(Near(old.localPosition(), fresh.localPosition())) << "frame " << frame;
        ASSERT_EQ(oldLog, freshLog) << "frame " << frame;
    }
    EXPECT_EQ(freshLog.size(), GetParam() == LoopKind::Yoyo ? 4u : 8u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SequenceLoopTest,
                         ::testing::Values(LoopKind::Restart, LoopKind::Yoyo),
                         [](const auto& info) {
                             return std::string(info.param == LoopKind::Yoyo ? "Yoyo" : "Restart");
                         });

TEST_F(SequenceTest, NestedSequenceReplaysOnEachLoopOfTheOuter) {
    Sequence inner = TweenSequence();
    inner.Append(TweenLocalMoveX(t, 1, 0.2f).SetEase(Ease::Linear).OnComplete(Note("inner x")))
        .Append(TweenLocalMoveY(t, 1, 0.2f).SetEase(Ease::Linear));
    Sequence outer = TweenSequence();
    outer.Append(TweenScale(t, 2.0f, 0.2f).SetEase(Ease::Linear)).Append(inner);
    outer.SetLoops(2).OnComplete(Note("outer"));
    EXPECT_FLOAT_EQ(outer.Duration(), 0.6f);
    Run(0.7f); // 0.1 into the second pass: growing again from where it first started
    EXPECT_TRUE(Near(t.localScale(), Vec3(1.5f), 1e-4f));
    EXPECT_TRUE(Near(t.localPosition(), {1, 1, 0}, 1e-4f)) << "not replayed before it is reached";
    Run(0.2f);
    EXPECT_TRUE(Near(t.localPosition(), {0.5f, 1, 0}, 1e-3f));
    Run(0.4f);
    EXPECT_EQ(t.localPosition(), Vec3(1, 1, 0));
    EXPECT_EQ(calls, (std::vector<std::string>{"inner x", "inner x", "outer"}));
}

TEST_F(SequenceTest, DelayedSequencePausesAndRunsOnPhysicsSteps) {
    Sequence s = TweenSequence();
    s.Append(TweenLocalMoveX(t, 1, 0.2f).SetEase(Ease::Linear));
    s.SetDelay(0.1f).SetUpdate(TweenUpdate::Physics);
    Run(0.2f); // 10 steps
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-4f);
    s.TogglePause();
    Run(0.2f);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-4f);
    s.TogglePause();
    world.Frame(0.1f);
    EXPECT_EQ(t.localPosition().x, 1.0f);
}

} // namespace
} // namespace tween_test

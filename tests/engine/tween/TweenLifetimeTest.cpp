// Tweens die silently with the objects they are aimed at or linked to, and with their scene.
#include <string>
#include <string_view>
#include <vector>

#include "TweenFixture.h"

namespace tween_test {
namespace {

struct Holder : Component {
    float value = 0;
};

// The 0.3 s run is three frames of 0.1 s, so OnUpdate has been raised three times when the object
// goes. The ten frames afterwards must add nothing: the count stays at 3, and the kept handle
// reports the tween as ended although it never completed.
TEST_F(TweenTest, ObjectDestroyedMidTweenGetsNoFurtherCallbacks) {
    SceneObject& o = Make();
    int updates = 0;
    int completes = 0;
    Tween t = TweenMoveX(o.transform(), 10, 1).OnUpdate([&] { ++updates; }).OnComplete([&] {
        ++completes;
    });
    Run(0.3f);
    world.Destroy(&o);
    Run(1.0f);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(t.IsActive());
}

// The duration equals one frame, so the first update is also the last. OnUpdate runs ahead of
// OnComplete in that frame and destroys the target, so the target has to be looked at again
// between the two callbacks.
TEST_F(TweenTest, TweenWhoseUpdateDestroysItsTargetDoesNotComplete) {
    SceneObject& o = Make();
    int completes = 0;
    TweenScale(o.transform(), 0.0f, 0.1f).OnUpdate([&] { world.Destroy(&o); }).OnComplete([&] {
        ++completes;
    });
    Run(0.2f);
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, LinkedTweenDiesWithItsLink) {
    SceneObject& owner = Make("owner");
    std::vector<float> values;
    // A bare number has no target object; the link alone ties its life to `owner`. Two frames give
    // two setter calls, and none may follow the destruction.
    TweenFloat(0, 100, 1, [&](float v) { values.push_back(v); }).SetLink(owner);
    Run(0.2f);
    world.Destroy(&owner);
    Run(1.0f);
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(TweenTest, ValueTweenOnADestroyedComponentStops) {
    SceneObject& o = Make();
    Holder& h = o.Add<Holder>();
    Tween t = TweenField(h, h.value, 1, 1);
    Run(0.2f);
    // Only the component goes, its object stays live. The tween must therefore follow the Holder
    // it writes to, not the object that carries it.
    world.Destroy(&h);
    Run(0.5f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(o.IsLive());
}

TEST_F(TweenTest, SequenceDiesWhenAStepsTargetIsDestroyed) {
    SceneObject& a = Make("a");
    SceneObject& b = Make("b");
    std::vector<std::string> calls;
    Sequence s = TweenSequence();
    s.Append(TweenLocalMoveX(a.transform(), 1, 1).SetEase(Ease::Linear))
        .Append(TweenLocalMoveX(b.transform(), 1, 1).OnStart([&] { calls.push_back("b"); }))
        .OnComplete([&] { calls.push_back("done"); });
    // Three linear frames put `a` at about 0.3, and the bound of 0.4 leaves room for one more
    // frame's write. The step on `b` would begin only at 1 s, so the sequence has to end for the
    // sake of a step that has not started yet.
    Run(0.3f);
    world.Destroy(&b);
    Run(3.0f);
    // Values may still be written in the frame of the destruction, never after it.
    EXPECT_LE(a.transform().localPosition().x, 0.4f + 1e-4f);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceOnOneObjectDiesWithAStepLinkedAfterItWasPlaced) {
    // While every step is aimed at `a`, checking `a` stands for checking them all; a step
    // linked to another object afterwards must still take the sequence down with that object.
    SceneObject& a = Make("a");
    SceneObject& owner = Make("owner");
    std::vector<float> values;
    Tween number = TweenFloat(0, 1, 1, [&](float v) { values.push_back(v); });
    Sequence s = TweenSequence();
    s.Append(TweenLocalMoveX(a.transform(), 1, 0.5f)).Append(number);
    // Endless loops rule out a natural end: one pass lasts 1.5 s, and the test runs for 1.8 s in
    // all, so an inactive sequence at the end can only come from the destroyed link.
    s.SetLoops(-1);
    number.SetLink(owner);
    // The move takes the first 0.5 s, so by 0.8 s the number step is running and has written
    // values. Without that, comparing the count before and after would prove nothing.
    Run(0.8f);
    const size_t before = values.size();
    ASSERT_GT(before, 0u);
    world.Destroy(&owner);
    Run(1.0f);
    EXPECT_EQ(values.size(), before);
    EXPECT_FALSE(s.IsActive());
}

// Any name or index leads to the same scene, so loading index 0 a second time replaces the first
// load's objects with a newly built "fresh" one.
class OneSceneSource : public SceneSource {
public:
    bool PrepareScene(int) override { return true; }
    void BuildScene(World& world, int) override { world.CreateObject("fresh"); }
    int FindScene(std::string_view) override { return 0; }
    std::string SceneName(int) override { return "scene"; }
};

TEST_F(TweenTest, SceneLoadKillsTheOldScenesTweensWithoutCallbacks) {
    OneSceneSource scenes;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow(0));
    SceneObject& doomed = Make("doomed");
    SceneObject& kept = Make("kept");
    world.KeepAcrossLoads(kept);

    int callbacks = 0;
    float unlinked = 0;
    TweenMoveX(doomed.transform(), 5, 1).OnComplete([&] { ++callbacks; });
    TweenFloat(0, 1, 1, [&](float) { ++callbacks; }).SetLink(doomed);
    // The first step is aimed at the kept object and the second at the doomed one. One lost target
    // is enough to end the whole sequence, so it is not among the survivors.
    Sequence mixed = TweenSequence();
    mixed.Append(TweenScale(kept.transform(), 2.0f, 1))
        .Append(TweenScale(doomed.transform(), 2.0f, 1));
    mixed.OnComplete([&] { ++callbacks; });
    Tween survivor = TweenMoveX(kept.transform(), 5, 1);
    TweenFloat(0, 1, 1, [&](float v) { unlinked = v; }).SetEase(Ease::Linear);

    ASSERT_TRUE(world.LoadSceneNow(0));
    // Left are `survivor`, aimed at the kept object, and the number linked to nothing. No frame
    // has run since they were made, so both still need the full second that follows.
    EXPECT_EQ(tweens.activeCount(), 2u);
    EXPECT_EQ(callbacks, 0);
    Run(1.0f);
    EXPECT_EQ(kept.transform().position().x, 5.0f);
    EXPECT_EQ(unlinked, 1.0f);
    EXPECT_FALSE(survivor.IsActive());
}

} // namespace
} // namespace tween_test

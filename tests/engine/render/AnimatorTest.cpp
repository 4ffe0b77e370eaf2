// Animator: states, triggers, playback speed, chained states, curves and material tracks.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/geometry/Primitives.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

constexpr float kFrame = 0.05f;

// Builds a track from (time, value) keys. An empty target stands for the animator's own object, as
// the material test uses it.
AnimationTrack Track(const char* target, const char* property, std::vector<Vec2> keys,
                     CurveInterpolation interpolation = CurveInterpolation::Linear) {
    AnimationTrack t;
    t.target = target;
    t.property = property;
    t.keys = std::move(keys);
    t.interpolation = interpolation;
    return t;
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& root = world.CreateObject("Item");
        // Kept inactive while the states and transitions are filled in, so that the animator
        // starts on the SetActive(true) at the end with its setup complete. It then begins in
        // Idle, the first state in the list.
        root.SetActive(false);
        model = &world.CreateObject("Model", &root);
        animator = &root.Add<Animator>();
        AnimatorState idle;
        idle.name = "Idle";
        idle.loop = true;
        // A flat track at 0, not a useless one: it brings the model back down once Jump has handed
        // over to Idle.
        idle.tracks = {Track("Model", "position.y", {{0, 0}, {1, 0}})};
        AnimatorState jump;
        jump.name = "Jump";
        jump.next = "Idle";
        // Rises to 2 at 0.5 s and is back at 0 at 1 s, so the tests can tell the time within the
        // jump from the model's height.
        jump.tracks = {Track("Model", "position.y", {{0, 0}, {0.5f, 2}, {1, 0}})};
        animator->states = {idle, jump};
        animator->transitions = {{"*", "Jump", "Jump"}};
        root.SetActive(true);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            world.Frame(kFrame);
        }
    }
    World world;
    SceneObject* model = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggerPlaysItsStateThenTheNextOne) {
    EXPECT_EQ(animator->currentState(), "Idle");
    animator->SetTrigger("Jump");
    Run(10); // 0.5 s into the jump
    EXPECT_EQ(animator->currentState(), "Jump");
    EXPECT_NEAR(model->transform().localPosition().y, 2.0f, 1e-4f);
    // 22 frames in all make 1.1 s, which is 0.1 s past the end of Jump, so its next state must
    // have taken over.
    Run(12);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_NEAR(model->transform().localPosition().y, 0.0f, 1e-4f);
}

TEST_F(AnimatorTest, PlaybackSpeedScalesTimeAndZeroHolds) {
    animator->speed = 2;
    animator->SetTrigger("Jump");
    // 5 × 0.05 s × 2 = 0.5 s of state time, the peak of the jump. With speed 0 the ten frames that
    // follow must change neither the time nor the pose.
    Run(5); // 0.25 s of frames at speed 2
    EXPECT_NEAR(animator->stateTime(), 0.5f, 1e-4f);
    animator->speed = 0;
    Run(10);
    EXPECT_NEAR(animator->stateTime(), 0.5f, 1e-4f);
    EXPECT_NEAR(model->transform().localPosition().y, 2.0f, 1e-4f);
}

TEST_F(AnimatorTest, TriggerIsConsumedOnceAndUnknownNamesAreIgnored) {
    animator->SetTrigger("Fly");
    animator->SetTrigger("Jump");
    Run(1);
    EXPECT_EQ(animator->currentState(), "Jump");
    const float t = animator->stateTime();
    Run(1);
    // A trigger that was still set would restart Jump, and its time would not have grown past t.
    EXPECT_GT(animator->stateTime(), t) << "the trigger did not fire again";
}

TEST_F(AnimatorTest, ReenablingStartsOverInTheDefaultState) {
    animator->SetTrigger("Jump");
    Run(3);
    animator->object().SetActive(false);
    animator->object().SetActive(true);
    // Read without running a frame in between, so the return to the default state has to happen in
    // the switching off and on itself.
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST(AnimationTrackTest, EvaluatesEachInterpolation) {
    struct Case {
        CurveInterpolation interpolation;
        float at;
        float expected;
    };
    // Keys are (0, 0), (1, 10), (2, 4). Times outside them clamp to the end values: -1 gives 0 and
    // 9 gives 4. Smooth at 0.5 fits a cubic Hermite curve with slope 0 at the first key and (4 -
    // 0) / 2 = 2 at the middle one: 5 + (0 - 2) / 8 = 4.75.
    const Case cases[] = {
        {CurveInterpolation::Linear, 0.5f, 5},     {CurveInterpolation::Step, 0.99f, 0},
        {CurveInterpolation::Smooth, 0.5f, 4.75f}, {CurveInterpolation::Smooth, 1, 10},
        {CurveInterpolation::Linear, -1, 0},       {CurveInterpolation::Linear, 9, 4},
        {CurveInterpolation::Linear, 1.5f, 7},
    };
    for (const Case& c : cases) {
        const AnimationTrack t = Track("", "scale", {{0, 0}, {1, 10}, {2, 4}}, c.interpolation);
        EXPECT_NEAR(t.Evaluate(c.at), c.expected, 1e-4f)
            << "interpolation " << static_cast<int>(c.interpolation) << " at " << c.at;
    }
    const AnimationTrack smooth = Track("", "scale", {{0, 0}, {1, 10}, {2, 4}});
    EXPECT_GT(smooth.Evaluate(0.9f), smooth.Evaluate(0.8f));
}

TEST(AnimatorMaterialTest, MaterialTrackChangesTheRenderersOwnCopy) {
    World world;
    Material shared;
    SceneObject& o = world.CreateObject("Glass");
    o.SetActive(false);
    o.Add<MeshFilter>().SetMesh(MakeBox({}));
    MeshRenderer& r = o.Add<MeshRenderer>();
    r.SetSharedMaterial(&shared);
    Animator& a = o.Add<Animator>();
    AnimatorState dissolve;
    dissolve.name = "Dissolve";
    dissolve.tracks = {Track("", "material._Dissolve", {{0, 0}, {1, 1}}),
                       Track("", "material._Color.a", {{0, 1}, {1, 0}})};
    a.states = {dissolve};
    o.SetActive(true);
    // Advances the animator directly, without a world frame. A quarter of the way along, _Dissolve
    // has gone from 0 to 0.25 and alpha from 1 to 0.75.
    a.Advance(0.25f);
    // By now sharedMaterial() returns the renderer's own copy and no longer the material set
    // above, which is why the values are read through the renderer.
    EXPECT_NEAR(r.sharedMaterial()->GetFloat("_Dissolve"), 0.25f, 1e-5f);
    EXPECT_NEAR(r.sharedMaterial()->color().a, 0.75f, 1e-5f);
    EXPECT_FALSE(shared.HasProperty("_Dissolve")) << "the shared material is left alone";
}

} // namespace

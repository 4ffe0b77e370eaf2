// Setters are code that runs inside the update's loop: a number's setter may kill tweens (its
// own included), destroy objects and start tweens, and the loop must go on safely over the
// tweens after it. Each case runs with a small setter (kept as plain bytes beside the record)
// and a large one (called where it is kept), on a steady update and at a loop's end.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "TweenFixture.h"

namespace tween_test {
namespace {

struct SetterCase {
    const char* name;
    bool largeSetter; // captures more than fits beside the record
    int actingCall;   // the setter call that acts: 2 is a steady update, 3 a loop's end
};

class TweenSetterTest : public TweenTest, public ::testing::WithParamInterface<SetterCase> {
protected:
    SceneObject& before = Make("before");
    SceneObject& after = Make("after");
    int calls = 0;
    int completes = 0;

    std::function<void()> act; // what the setter does on its acting call

    /// A number of 0.3 s looping for ever, whose setter runs `act` on the chosen call.
    Tween Number() {
        const auto count = [this] { return ++calls == GetParam().actingCall; };
        Tween t;
        if (GetParam().largeSetter) {
            std::array<int, 8> padding{};
            t = TweenFloat(0, 1, 0.3f, [this, count, padding](float) {
                if (count() && padding[0] == 0) {
                    act();
                }
            });
        } else {
            t = TweenFloat(0, 1, 0.3f, [this](float) {
                if (++calls == GetParam().actingCall) {
                    act();
                }
            });
        }
        return t.SetLoops(-1).OnComplete([this] { ++completes; });
    }
};

TEST_P(TweenSetterTest, SetterKillingTweensItsOwnIncludedEndsThemWithoutCallbacks) {
    Tween early = TweenMoveX(before.transform(), 10, 1).SetEase(Ease::Linear).OnComplete([this] {
        ++completes;
    });
    Tween self;
    act = [&] {
        early.Kill();
        self.Kill();
        KillTweens(after);
    };
    self = Number();
    TweenMoveX(after.transform(), 10, 1).SetEase(Ease::Linear).OnComplete([this] { ++completes; });
    const int acting = GetParam().actingCall;
    Run(0.1f * static_cast<float>(acting));
    // The one made before the setter had moved in that frame already; the one after had not.
    EXPECT_NEAR(before.transform().position().x, static_cast<float>(acting), 1e-4f);
    EXPECT_NEAR(after.transform().position().x, static_cast<float>(acting - 1), 1e-4f);
    Run(0.5f);
    EXPECT_EQ(calls, acting) << "the setter was not called again after it killed its tween";
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
    EXPECT_NEAR(after.transform().position().x, static_cast<float>(acting - 1), 1e-4f);
}

TEST_P(TweenSetterTest, SetterDestroyingTheObjectOfALaterTweenEndsThatTweenSilently) {
    act = [&] { world.Destroy(&after); };
    Tween number = Number();
    int laterCompletes = 0;
    Tween later = TweenMoveX(after.transform(), 10, 0.4f).OnComplete([&] { ++laterCompletes; });
    Tween other = TweenMoveX(before.transform(), 10, 1).SetEase(Ease::Linear);
    Run(1.0f);
    EXPECT_FALSE(later.IsActive());
    EXPECT_EQ(laterCompletes, 0) << "no callback runs into a destroyed object";
    EXPECT_TRUE(number.IsActive()) << "a number linked to nothing outlives the object";
    EXPECT_NEAR(before.transform().position().x, 10.0f, 1e-4f)
        << "the tweens after it kept moving, looked up anew";
    EXPECT_FALSE(other.IsActive());
}

TEST_P(TweenSetterTest, TweensASetterStartsFirstMoveOnTheNextUpdate) {
    // Enough of them that the pool and the update list both grow while the setter runs.
    std::vector<SceneObject*> started;
    for (int i = 0; i < 1500; ++i) {
        started.push_back(&Make("started"));
    }
    act = [&] {
        for (SceneObject* o : started) {
            TweenMoveY(o->transform(), 1, 0.2f).SetEase(Ease::Linear);
        }
    };
    Number();
    TweenMoveX(after.transform(), 10, 1).SetEase(Ease::Linear);
    const int acting = GetParam().actingCall;
    Run(0.1f * static_cast<float>(acting));
    EXPECT_NEAR(after.transform().position().x, static_cast<float>(acting), 1e-4f)
        << "the tween after the setter moved in the frame it grew the pool";
    EXPECT_EQ(started.front()->transform().position().y, 0.0f);
    EXPECT_EQ(started.back()->transform().position().y, 0.0f);
    Run(0.1f);
    EXPECT_NEAR(started.front()->transform().position().y, 0.5f, 1e-4f);
    EXPECT_NEAR(started.back()->transform().position().y, 0.5f, 1e-4f);
    Run(0.1f);
    EXPECT_EQ(started.back()->transform().position().y, 1.0f);
    EXPECT_EQ(tweens.activeCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Setters, TweenSetterTest,
                         ::testing::Values(SetterCase{"SmallSteady", false, 2},
                                           SetterCase{"SmallAtALoopsEnd", false, 3},
                                           SetterCase{"LargeSteady", true, 2},
                                           SetterCase{"LargeAtALoopsEnd", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tween_test

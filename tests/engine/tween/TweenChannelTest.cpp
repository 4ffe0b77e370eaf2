// When two tweens drive the same value, the one that started later governs, channel by channel.
#include <string>
#include <vector>

#include "TweenFixture.h"

namespace tween_test {
namespace {

TEST_F(TweenTest, LaterStartedTweenGovernsWhileTheOlderKeepsItsTiming) {
    SceneObject& o = Make();
    std::vector<std::string> calls;
    TweenMoveX(o.transform(), 10, 1)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { calls.push_back("older"); })
        .OnComplete([&] { calls.push_back("older done"); });
    Run(0.5f);
    // It starts in the next update, after the older one has moved on to 6 in it.
    TweenMoveX(o.transform(), -10, 1).SetEase(Ease::Linear);
    Run(0.2f);
    // The newer tween covers the 16 from 6 to -10 in one second, so two frames of 0.1 s bring it
    // to 6 - 3.2 = 2.8. Had it started from 5, where x stood when it was made, it would be at 2.
    EXPECT_NEAR(o.transform().position().x, 6 - 16 * 0.2f, 1e-3f);
    calls.clear();
    Run(0.3f);
    // The older tween is 0.7 s in, so three more frames take it to its end. Losing the value costs
    // it neither its updates nor its completion.
    EXPECT_EQ(calls, (std::vector<std::string>{"older", "older", "older", "older done"}));
    EXPECT_NEAR(o.transform().position().x, 6 - 16 * 0.5f, 1e-3f) << "the older one wrote nothing";
    Run(0.5f);
    EXPECT_EQ(o.transform().position().x, -10.0f);
}

TEST_F(TweenTest, ChannelsAreTakenAxisByAxis) {
    SceneObject& o = Make();
    TweenMove(o.transform(), {10, 10, 10}, 1).SetEase(Ease::Linear);
    Run(0.5f);
    TweenLocalMoveY(o.transform(), -1, 0.5f).SetEase(Ease::Linear);
    Run(0.5f);
    // Only y changes hands; the older move carries on with x and z and brings both to 10.
    EXPECT_EQ(o.transform().position(), Vec3(10, -1, 10));
}

TEST_F(TweenTest, DelayedTweenGovernsFromItsActualStart) {
    SceneObject& o = Make();
    // Made first but starts at 0.5 s, after the one made second.
    TweenMoveX(o.transform(), 10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    TweenMoveX(o.transform(), -10, 1).SetEase(Ease::Linear);
    Run(0.4f);
    EXPECT_NEAR(o.transform().position().x, -4.0f, 1e-3f);
    // At 1.5 s in all the delayed tween has had its full second. It took x over at 0.5 s, while
    // the other was still running towards -10.
    Run(1.1f);
    EXPECT_EQ(o.transform().position().x, 10.0f);
}

TEST_F(TweenTest, OverriddenTweenStaysSilentAfterTheNewerEnds) {
    SceneObject& o = Make();
    TweenScale(o.transform(), 5.0f, 2).SetEase(Ease::Linear);
    Run(0.5f);
    TweenScale(o.transform(), 0.0f, 0.5f);
    // Runs to 2 s in all, past the newer tween's end at 1 s and up to the older one's own end,
    // where a last write would show as a scale of 5.
    Run(1.5f);
    EXPECT_EQ(o.transform().localScale(), Vec3(0));
}

TEST_F(TweenTest, WorldAndLocalPositionShareChannelsAndRotationsToo) {
    SceneObject& parent = Make("parent");
    SceneObject& o = world.CreateObject("child", &parent);
    parent.transform().SetPosition({0, 100, 0});
    TweenMoveY(o.transform(), 150, 1).SetEase(Ease::Linear);
    TweenRotate(o.transform(), {0, 90, 0}, 1);
    Run(0.5f);
    TweenLocalMoveY(o.transform(), 0, 0.5f);
    TweenLocalRotate(o.transform(), {0, 0, 0}, 0.5f);
    Run(0.6f);
    // Local 0 under a parent at y = 100 is world 100. The world move has also reached its end by
    // now and must not have written its 150.
    EXPECT_NEAR(o.transform().position().y, 100.0f, 1e-4f);
    EXPECT_TRUE(SameRotation(o.transform().localRotation(), IdentityRotation()));
}

TEST_F(TweenTest, FieldTweensOfOneFieldGovernButBareNumbersAllWrite) {
    struct Owner : Component {
        float volume = 0;
    };
    SceneObject& o = Make();
    Owner& owner = o.Add<Owner>();
    TweenField(owner, owner.volume, 1, 0.5f);
    Run(0.2f);
    TweenField(owner, owner.volume, 0, 0.25f);
    // The newer tween ends at 0.45 s and the older at 0.5 s, so a final write by the older would
    // leave 1 here.
    Run(0.3f);
    EXPECT_EQ(owner.volume, 0.0f) << "the earlier swell stopped writing";

    // Without a channel, each writes on its own update: the later-made one writes last.
    std::vector<float> written;
    TweenFloat(0, 1, 1, [&](float v) { written.push_back(v); }).SetEase(Ease::Linear).SetLink(o);
    TweenFloat(5, 6, 1, [&](float v) { written.push_back(v); }).SetEase(Ease::Linear).SetLink(o);
    Run(0.5f);
    // Five frames with two writers give ten values in pairs, the earlier-made tween first, so the
    // last two are 0.5 and 5.5.
    ASSERT_EQ(written.size(), 10u);
    EXPECT_NEAR(written[8], 0.5f, 1e-4f);
    EXPECT_NEAR(written[9], 5.5f, 1e-4f);
}

} // namespace
} // namespace tween_test

// Values of other modules through ValueAccess, the way their wrappers use it, and bare numbers.
#include "TweenFixture.h"

namespace tween_test {
namespace {

// Stands in for the UI's canvas group, text colour and rectangle.
struct Widget : Component {
    float alpha = 1;
    Color color{1, 1, 1, 1};
    Vec2 anchored{10, 20};
};

// The cast is unchecked, so it holds only for accesses whose target is a Widget. The helpers below
// keep to that by setting `target` from a Widget reference.
Widget& AsWidget(Object& o) {
    return static_cast<Widget&>(o);
}

Tween TweenFade(Widget& w, float to, float seconds) {
    ValueAccess<float> a;
    a.target = &w;
    a.get = [](Object& o, const void*) { return AsWidget(o).alpha; };
    a.set = [](Object& o, const void*, float v) { AsWidget(o).alpha = v; };
    a.property = tween_property::kCanvasAlpha;
    return TweenValue(a, to, seconds);
}

// The setter stores the whole colour whatever `axes` says. The mask decides which components the
// tween may change, the others have to be handed back as they are.
ValueAccess<Color> ColorAccess(Widget& w, uint8_t axes) {
    ValueAccess<Color> a;
    a.target = &w;
    a.get = [](Object& o, const void*) { return AsWidget(o).color; };
    a.set = [](Object& o, const void*, Color c) { AsWidget(o).color = c; };
    a.property = tween_property::kGraphicColor;
    a.axes = axes;
    return a;
}

Tween TweenAnchoredY(Widget& w, float y, float seconds) {
    ValueAccess<Vec2> a;
    a.target = &w;
    a.get = [](Object& o, const void*) { return AsWidget(o).anchored; };
    a.set = [](Object& o, const void*, Vec2 v) { AsWidget(o).anchored = v; };
    a.property = tween_property::kAnchoredPosition;
    a.axes = kAxisY;
    // The 0 for x is only a filler: with `axes` at kAxisY the target's x is not used.
    return TweenValue(a, Vec2(0, y), seconds);
}

class ValueTweenTest : public TweenTest {
protected:
    SceneObject& o = Make("widget");
    Widget& w = o.Add<Widget>();
};

// The way back starts at 1 s. Half a second later alpha is midway between 0.3 and 1, at 0.65, and
// at 2 s it is back at the value it had before the tween.
TEST_F(ValueTweenTest, BlinkingFadeSwingsBetweenItsAlphaAndTheTarget) {
    TweenFade(w, 0.3f, 1).SetEase(Ease::Linear).SetLoops(-1, LoopKind::Yoyo);
    Run(1.0f);
    EXPECT_NEAR(w.alpha, 0.3f, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(w.alpha, 0.65f, 1e-4f);
    Run(0.5f);
    EXPECT_NEAR(w.alpha, 1.0f, 1e-4f);
}

TEST_F(ValueTweenTest, AlphaAloneLeavesTheOtherComponentsToTheirOwnTween) {
    TweenValue(ColorAccess(w, kAllAxes), Color(0, 0.5f, 0, 0), 1);
    Run(0.5f);
    // The first tween still has half a second to run and is heading for alpha 0. The later one
    // takes alpha over and ends after 0.2 s; the first must not write alpha again, or the final
    // 0.3 would be lost.
    TweenValue(ColorAccess(w, kAxisW), Color(0, 0, 0, 0.3f), 0.2f);
    Run(0.5f);
    EXPECT_EQ(w.color, Color(0, 0.5f, 0, 0.3f));
}

TEST_F(ValueTweenTest, AnchoredYAloneKeepsX) {
    TweenAnchoredY(w, -400, 3).SetLoops(4);
    // The x handed to the setter must be this 7, not the 10 held when the tween was made nor the
    // target's 0. Four passes of 3 s then end exactly at 12 s.
    w.anchored.x = 7; // laid out again meanwhile
    Run(12.0f);
    EXPECT_EQ(w.anchored, Vec2(7, -400));
}

TEST_F(ValueTweenTest, KillingAnObjectsTweensReachesItsComponents) {
    TweenFade(w, 0, 1);
    TweenScale(o.transform(), 2.0f, 1);
    // Killing by component counts only the fade aimed at it and spares the scale on the transform.
    // Killing by object below catches both that scale and the new fade, hence 2.
    EXPECT_EQ(KillTweens(w), 1);
    TweenFade(w, 0, 1);
    EXPECT_EQ(KillTweens(o), 2);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(ValueTweenTest, BareNumberEndsExactlyOnItsTarget) {
    float last = 0;
    int calls = 0;
    TweenFloat(12, 99.7f, 0.5f, [&](float v) {
        last = v;
        ++calls;
    }).SetLink(o);
    Run(0.2f);
    EXPECT_GT(last, 12.0f);
    EXPECT_LT(last, 99.7f);
    Run(0.4f);
    EXPECT_EQ(last, 99.7f);
    // Five frames fill the 0.5 s. The sixth frame that was run must not call the setter again.
    EXPECT_EQ(calls, 5);
}

} // namespace
} // namespace tween_test

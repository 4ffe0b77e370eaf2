/*
 * Each tween here is built the same way: a ValueAccess record is filled with the target element, a
 * getter, a setter and a property key, then handed to TweenValue with the end value and the
 * duration. The two helpers in the unnamed namespace do this for values of several components and
 * add an axes mask, so that whole-value and single-axis tweens share one accessor.
 */
#include "engine/ui/UiTweens.h"

namespace engine {

Tween TweenFade(CanvasGroup& group, float to, float seconds) {
    // The lambdas capture nothing and get the element back as a plain Object; the downcast is
    // valid because target is this same CanvasGroup.
    ValueAccess<float> a;
    a.target = &group;
    a.get = [](Object& o, const void*) { return static_cast<CanvasGroup&>(o).alpha; };
    a.set = [](Object& o, const void*, float v) { static_cast<CanvasGroup&>(o).alpha = v; };
    a.property = tween_property::kCanvasAlpha;
    return TweenValue(a, to, seconds);
}

Tween TweenFillAmount(Image& image, float to, float seconds) {
    ValueAccess<float> a;
    a.target = &image;
    a.get = [](Object& o, const void*) { return static_cast<Image&>(o).fillAmount; };
    a.set = [](Object& o, const void*, float v) { static_cast<Image&>(o).fillAmount = v; };
    a.property = tween_property::kImageFill;
    return TweenValue(a, to, seconds);
}

namespace {
// The getter and setter handle the whole Vec2 whatever the mask says; axes alone tells the tween
// which components it drives.
ValueAccess<Vec2> AnchoredAccess(RectLayout& rect, uint8_t axes) {
    ValueAccess<Vec2> a;
    a.target = &rect;
    a.get = [](Object& o, const void*) { return static_cast<RectLayout&>(o).anchoredPosition(); };
    a.set = [](Object& o, const void*, Vec2 v) {
        static_cast<RectLayout&>(o).SetAnchoredPosition(v);
    };
    a.property = tween_property::kAnchoredPosition;
    a.axes = axes;
    return a;
}

ValueAccess<Color> ColorAccess(Graphic& graphic, uint8_t axes) {
    ValueAccess<Color> a;
    a.target = &graphic;
    a.get = [](Object& o, const void*) { return static_cast<Graphic&>(o).color; };
    a.set = [](Object& o, const void*, Color v) { static_cast<Graphic&>(o).color = v; };
    a.property = tween_property::kGraphicColor;
    a.axes = axes;
    return a;
}
} // namespace

Tween TweenAnchoredPosition(RectLayout& rect, Vec2 to, float seconds) {
    return TweenValue(AnchoredAccess(rect, kAxisX | kAxisY), to, seconds);
}

Tween TweenAnchoredX(RectLayout& rect, float to, float seconds) {
    // The 0 is only filler for y, which the mask leaves out: a call with to = 40 passes (40, 0)
    // and drives x alone.
    return TweenValue(AnchoredAccess(rect, kAxisX), Vec2(to, 0), seconds);
}

Tween TweenAnchoredY(RectLayout& rect, float to, float seconds) {
    return TweenValue(AnchoredAccess(rect, kAxisY), Vec2(0, to), seconds);
}

Tween TweenColor(Graphic& graphic, Color to, float seconds) {
    return TweenValue(ColorAccess(graphic, kAllAxes), to, seconds);
}

Tween TweenAlpha(Graphic& graphic, float to, float seconds) {
    // Alpha is the w component, so fading to 0.5 passes (0, 0, 0, 0.5) and the three zeros are not
    // a target colour.
    return TweenValue(ColorAccess(graphic, kAxisW), Color(0, 0, 0, to), seconds);
}

} // namespace engine

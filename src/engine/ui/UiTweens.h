// Tweens of UI values, built on the tween module's value tweens: a canvas group's alpha (the
// panels' fades), an image's fill amount, a rectangle's anchored position (or one axis of it)
// and a graphic's colour (or its alpha alone). Each value is its own channel, so a later tween
// of the same value governs, and each tween dies with its element.
#pragma once

#include "engine/tween/ValueTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"

namespace engine {

Tween TweenFade(CanvasGroup& group, float to, float seconds);
Tween TweenFillAmount(Image& image, float to, float seconds);
Tween TweenAnchoredPosition(RectLayout& rect, Vec2 to, float seconds);
Tween TweenAnchoredX(RectLayout& rect, float to, float seconds);
Tween TweenAnchoredY(RectLayout& rect, float to, float seconds);
Tween TweenColor(Graphic& graphic, Color to, float seconds);
/// The alpha of a text's or image's own colour; red, green and blue are left alone.
Tween TweenAlpha(Graphic& graphic, float to, float seconds);

} // namespace engine

/*
 * Turns an element's rectangle into a screen-space quad: Draw hands it to AddUiRect, which pairs
 * corners with UVs, and AddUiQuad converts them to pixels and appends the result to the list.
 */
#include "engine/ui/Graphic.h"

namespace engine {

void Graphic::Draw(UiDrawList& list, const UiElement& element) {
    AddUiRect(list, element, element.rect, Vec2(0, 0), Vec2(1, 1), nullptr, color);
}

void AddUiQuad(UiDrawList& list, const UiElement& element, const Vec2 (&points)[4],
               const Vec2 (&uvs)[4], const Texture* texture, Color color) {
    // Group fading scales only alpha: a colour at 0.5 under a group at 0.5 is stored as 0.25, its
    // red, green and blue unchanged.
    const float alpha = color.a * element.alpha;
    if (alpha <= 0) {
        return; // invisible quads cost the renderer and show nothing
    }
    UiQuad& q = list.quads.emplace_back();
    for (int i = 0; i < 4; ++i) {
        q.corners[i] = element.ToScreen(points[i]);
        q.uvs[i] = uvs[i];
    }
    q.texture = texture;
    q.color = Color(color.r, color.g, color.b, alpha);
}

void AddUiRect(UiDrawList& list, const UiElement& element, const UiRect& r, Vec2 uvMin, Vec2 uvMax,
               const Texture* texture, Color color) {
    if (r.size.x == 0 || r.size.y == 0) {
        return;
    }
    const Vec2 lo = r.min;
    const Vec2 hi = r.max();
    // Points and UVs must list their corners in the same order, or the texture twists.
    const Vec2 points[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
    const Vec2 uvs[4] = {uvMin, {uvMin.x, uvMax.y}, uvMax, {uvMax.x, uvMin.y}};
    AddUiQuad(list, element, points, uvs, texture, color);
}

} // namespace engine

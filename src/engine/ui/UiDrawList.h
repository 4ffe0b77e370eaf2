// What the UI hands the renderer each frame: textured, coloured quads in screen pixels (origin
// bottom left, y up), back to front. Everything is already worked out here: layout, rotation
// and scale, canvas-group alpha, image fills (a radial fill arrives as up to four quads), sliced
// borders and text (one quad per glyph from a font's atlas, its dark outline baked in). The
// renderer only draws: each quad as the triangles (0, 1, 2) and (0, 2, 3), either winding,
// texture times colour, alpha blended, no depth test.
#pragma once

#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Texture;

struct UiQuad {
    /// Screen pixels; for a rectangle: bottom-left, top-left, top-right, bottom-right.
    Vec2 corners[4];
    /// Texture coordinates of the corners (v = 0 at the texture's bottom row).
    Vec2 uvs[4];
    /// Null: plain colour (as a white texture). Owned by a sprite or a font; valid for the frame.
    const Texture* texture = nullptr;
    /// Not premultiplied; alpha includes every canvas group above the element.
    Color color{1, 1, 1, 1};
};

struct UiDrawList {
    std::vector<UiQuad> quads; ///< back to front; the vector is reused frame to frame
    void Clear() { quads.clear(); }
};

} // namespace engine

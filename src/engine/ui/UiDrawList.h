// What the UI hands the renderer each frame: quads and texts in screen pixels (origin bottom
// left, y up), back to front, with their final colour (canvas-group alpha already multiplied in)
// and their fill. The UI computes; the renderer only draws.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Texture;

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct UiQuad {
    /// Corners in screen pixels: bottom-left, top-left, top-right, bottom-right (after the
    /// element's rotation and scale).
    Vec2 corners[4];
    const Texture* texture = nullptr; ///< null: a plain colour
    Vec2 uvMin{0, 0};
    Vec2 uvMax{1, 1};
    Color color{1, 1, 1, 1};
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    /// For horizontal/vertical fills: fill from the right/top instead of the left/bottom.
    bool fillFromEnd = false;
};

struct UiText {
    Vec2 corners[4]; ///< the text's rectangle, as for quads
    /// The Text component's own string: valid for the frame, so building the list never copies.
    const std::string* text = nullptr;
    float fontSize = 32; ///< pixels on screen, after canvas scaling and any shrink to fit
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    bool wrap = true;
    /// A soft dark outline so the text reads over any background.
    bool outline = true;
};

struct UiDrawItem {
    enum class Kind { Quad, Text } kind = Kind::Quad;
    UiQuad quad;
    UiText text;
};

struct UiDrawList {
    std::vector<UiDrawItem> items; ///< back to front; reused frame to frame
    void Clear() { items.clear(); }
};

} // namespace engine

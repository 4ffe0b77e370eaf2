// Laying out a string in a rectangle: line breaking at spaces (and at "\n"), alignment, and
// shrinking to fit, which picks the largest whole font size between a minimum and a maximum at
// which every word stays whole on its line and all lines fit the rectangle. A word wider than
// the rectangle on its own is broken between letters. Text may overflow the rectangle when it
// does not fit; nothing is cut off.
//
// Everything is measured in the rectangle's units; a font size is the height of an em.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Schema.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class Font;

enum class TextAlign {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
};
std::span<const EnumEntry> EnumEntries(TextAlign);

struct TextStyle {
    float fontSize = 40;
    TextAlign align = TextAlign::Center;
    bool wrap = true;
    bool shrinkToFit = false;
    float minFontSize = 10;
    float maxFontSize = 40;
    float lineSpacing = 1; ///< multiple of the font's line height
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct PlacedGlyph {
    int glyph = 0;
    Vec2 pen{0, 0}; ///< the glyph's origin on its baseline
};

/// The result, reused from one layout to the next so that laying out again does not allocate.
struct TextLayout {
    std::vector<PlacedGlyph> glyphs; ///< visible glyphs only (no spaces)
    float fontSize = 0;              ///< the size used (after any shrinking)
    int lineCount = 0;
    float width = 0;  ///< of the widest line
    float height = 0; ///< of all lines
    bool fits = true; ///< every line fits and no word had to be broken

    // Working space.
    std::vector<int> glyphIndices;
    struct Line {
        uint32_t begin, end; // glyphIndices range, trailing spaces excluded
        float width;
    };
    std::vector<Line> lines;

    /// Room for a text of `characters` on `lines` lines, so that laying out one up to that
    /// long in play takes no allocation.
    void Reserve(size_t characters, size_t lineCount) {
        glyphs.reserve(characters);
        glyphIndices.reserve(characters);
        lines.reserve(lineCount);
    }
};

void LayOutText(const Font& font, std::string_view utf8, const UiRect& rect, const TextStyle& style,
                TextLayout& out);

} // namespace engine

/*
 * Turns a UTF-8 string into pen positions for its glyphs inside one rectangle. LayOutText decodes
 * the text once into glyph indices and break markers, splits those into lines at one size, or at
 * several while it searches for the largest that fits, and then places the visible glyphs line by
 * line. The steps share the caller's TextLayout: decoding must come first because breaking reads
 * its indices, and each size tried overwrites the lines of the one before. Font metrics are in
 * ems, so they are multiplied by the size wherever they meet the rectangle.
 */
#include "engine/ui/TextLayout.h"

#include <cmath>

#include "engine/ui/Font.h"

namespace engine {
namespace {
constexpr EnumEntry kAligns[] = {
    {"topLeft", static_cast<int>(TextAlign::TopLeft)},
    {"top", static_cast<int>(TextAlign::Top)},
    {"topRight", static_cast<int>(TextAlign::TopRight)},
    {"left", static_cast<int>(TextAlign::Left)},
    {"center", static_cast<int>(TextAlign::Center)},
    {"right", static_cast<int>(TextAlign::Right)},
    {"bottomLeft", static_cast<int>(TextAlign::BottomLeft)},
    {"bottom", static_cast<int>(TextAlign::Bottom)},
    {"bottomRight", static_cast<int>(TextAlign::BottomRight)},
};

// Glyph index markers for the two characters that break lines.
constexpr int kSpace = -1;
// Both markers are negative, so `>= 0` alone tells a real glyph from a break.
constexpr int kNewline = -2;
// Room for rounding: a line measured exactly at the rectangle's width fits.
constexpr float kSlack = 0.01f;

// Decodes UTF-8; malformed bytes become U+FFFD so a bad string still shows something.
void Decode(const Font& font, std::string_view s, std::vector<int>& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t n = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b >> 5) == 0x6 && i + 1 < s.size()) {
            // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
            cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            n = 2;
        } else if ((b >> 4) == 0xE && i + 2 < s.size()) {
            cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            n = 3;
        } else if ((b >> 3) == 0x1E && i + 3 < s.size()) {
            cp = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            n = 4;
        }
        // A sequence cut short by the end of the string matches no branch above, so n is still 1
        // and its bytes are taken one at a time.
        i += n;
        // Dropped so that "\r\n" makes one line break and leaves no glyph behind.
        if (cp == '\r') {
            continue;
        }
        out.push_back(cp == ' ' ? kSpace : cp == '\n' ? kNewline : font.GlyphIndex(cp));
    }
}

float AdvanceOf(const Font& font, int glyph) {
    return glyph == kSpace ? font.Advance(font.GlyphIndex(' ')) : font.Advance(glyph);
}

// Width in ems of glyphs [begin, end), kerning included.
float Width(const Font& font, const std::vector<int>& g, uint32_t begin, uint32_t end) {
    float w = 0;
    for (uint32_t i = begin; i < end; ++i) {
        w += AdvanceOf(font, g[i]);
        // Both neighbours must be real glyphs: the markers are not indices the font could look up.
        if (i + 1 < end && g[i] >= 0 && g[i + 1] >= 0) {
            w += font.Kerning(g[i], g[i + 1]);
        }
    }
    return w;
}

// Greedy line breaking at `size`; returns false when a word had to be broken between letters.
bool BreakLines(const Font& font, TextLayout& out, float size, float maxWidth) {
    const std::vector<int>& g = out.glyphIndices;
    out.lines.clear();
    bool wholeWords = true;
    const auto n = static_cast<uint32_t>(g.size());
    uint32_t lineBegin = 0;
    uint32_t lineEnd = 0; // end of the last word placed on the line
    uint32_t i = 0;
    auto finish = [&](uint32_t end) {
        // Reads lineBegin when called, so callers move it only afterwards.
        out.lines.push_back({lineBegin, end, Width(font, g, lineBegin, end) * size});
    };
    while (i < n) {
        if (g[i] == kNewline) {
            finish(lineEnd);
            // Two newlines in a row leave lineBegin equal to lineEnd, which gives an empty line
            // that still takes up height.
            lineBegin = lineEnd = ++i;
            continue;
        }
        if (g[i] == kSpace) {
            // Spaces are only stepped over; they count once a later word joins the line, and
            // otherwise end up outside it.
            ++i;
            continue;
        }
        uint32_t wordEnd = i;
        while (wordEnd < n && g[wordEnd] >= 0) {
            ++wordEnd;
        }
        const float withWord = Width(font, g, lineBegin, wordEnd) * size;
        // The first word of a line is accepted even when too wide. Moving it to the next line
        // would change nothing there, and the loop would never end.
        if (withWord <= maxWidth + kSlack || lineEnd == lineBegin) {
            if (withWord > maxWidth + kSlack) {
                // Alone and still too wide: break it between letters.
                wholeWords = false;
                // At least one letter goes on each line, so the loop advances even in a rectangle
                // narrower than a letter. With letters 30 wide and a width of 100, three fit (90)
                // and the fourth (120) starts the next line.
                uint32_t cut = i + 1;
                while (cut < wordEnd &&
                       Width(font, g, lineBegin, cut + 1) * size <= maxWidth + kSlack) {
                    ++cut;
                }
                finish(cut);
                lineBegin = lineEnd = i = cut;
                continue;
            }
            lineEnd = i = wordEnd;
            continue;
        }
        // `i` stays on the word, so the next pass measures it again from the start of the new
        // line.
        finish(lineEnd);
        lineBegin = lineEnd = i; // the word starts the next line
    }
    // Runs for an empty string too, which therefore has one empty line.
    finish(lineEnd);
    return wholeWords;
}

// Leaves the lines broken at `size` in `out`, whether or not they fit.
bool Fits(const Font& font, TextLayout& out, float size, const UiRect& rect,
          const TextStyle& style) {
    // Without wrapping, only newlines end a line; the real width is still compared at the end.
    const float maxWidth = style.wrap ? rect.size.x : 1e30f;
    const bool whole = BreakLines(font, out, size, maxWidth);
    const float height =
        static_cast<float>(out.lines.size()) * font.lineHeight() * size * style.lineSpacing;
    float width = 0;
    for (const TextLayout::Line& l : out.lines) {
        width = std::max(width, l.width);
    }
    return whole && width <= rect.size.x + kSlack && height <= rect.size.y + kSlack;
}
} // namespace

std::span<const EnumEntry> EnumEntries(TextAlign) {
    return kAligns;
}

void LayOutText(const Font& font, std::string_view utf8, const UiRect& rect, const TextStyle& style,
                TextLayout& out) {
    Decode(font, utf8, out.glyphIndices);
    float size = std::max(style.fontSize, 0.0f);
    bool fits = false;
    if (style.shrinkToFit) {
        // Fitting only gets easier as the size falls, so a binary search finds the largest.
        int lo = std::max(1, static_cast<int>(std::ceil(style.minFontSize)));
        // Only whole sizes are tried: 10.5 to 40.9 becomes 11 to 40. A range with no whole number
        // in it, such as 10.2 to 10.8, becomes the single size 11.
        int hi = std::max(lo, static_cast<int>(std::floor(style.maxFontSize)));
        // Stays at the smallest size when nothing fits, and the text then overflows.
        int best = lo;
        while (lo <= hi) {
            // From 10 to 40 the first size tried is 25; if it fits, 26 to 40 remain and 33 is
            // next.
            const int mid = (lo + hi) / 2;
            if (Fits(font, out, static_cast<float>(mid), rect, style)) {
                best = mid;
                fits = true;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        size = static_cast<float>(best);
    }
    // Needed after the search as well: `out.lines` holds the last size tried, which need not be
    // the one chosen.
    fits = Fits(font, out, size, rect, style);

    out.fontSize = size;
    out.lineCount = static_cast<int>(out.lines.size());
    out.fits = fits;
    out.glyphs.clear();
    // With a font line height of 1.2, size 20 and spacing 1.5 this is 36 rather than 24; half of
    // the extra 12 goes above each line's text.
    const float lineHeight = font.lineHeight() * size * style.lineSpacing;
    out.height = lineHeight * static_cast<float>(out.lines.size());
    out.width = 0;

    // Relies on TextAlign listing its values row by row, three to a row: Right is 5, so column 2
    // and row 1.
    const int column = static_cast<int>(style.align) % 3; // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(style.align) / 3;    // 0 top, 1 middle, 2 bottom
    // y grows upwards, so the block starts at its highest edge and each further line is
    // subtracted.
    float top = rect.max().y;
    if (row == 1) {
        top = rect.center().y + out.height * 0.5f;
    } else if (row == 2) {
        top = rect.min.y + out.height;
    }
    const std::vector<int>& g = out.glyphIndices;
    for (size_t li = 0; li < out.lines.size(); ++li) {
        const TextLayout::Line& line = out.lines[li];
        out.width = std::max(out.width, line.width);
        float x = rect.min.x;
        if (column == 1) {
            x = rect.center().x - line.width * 0.5f;
        } else if (column == 2) {
            x = rect.max().x - line.width;
        }
        // The line's box is one line height, with the font's ascent at its top.
        const float baseline = top - static_cast<float>(li) * lineHeight - font.ascent() * size -
                               (lineHeight - font.lineHeight() * size) * 0.5f;
        for (uint32_t i = line.begin; i < line.end; ++i) {
            if (g[i] >= 0) {
                out.glyphs.push_back({g[i], Vec2(x, baseline)});
            }
            // Spaces place no glyph but still move the pen.
            x += AdvanceOf(font, g[i]) * size;
            if (i + 1 < line.end && g[i] >= 0 && g[i + 1] >= 0) {
                x += font.Kerning(g[i], g[i + 1]) * size;
            }
        }
    }
}

} // namespace engine

// A TrueType font and its glyph atlas. Fonts are assets of kind "font", a content file that
// names the font file under content/:
//
//     { "kind": "font", "file": "fonts/DejaVuSans-Bold.ttf", "preload": "0123456789%" }
//
// "fonts/default" is the font every text uses unless it names another. Glyphs are rasterised
// at one of a few pixel sizes (the next one up from what the screen needs, so scaled text stays
// sharp) into one atlas texture, optionally with a soft dark outline baked in. Rasterising is
// slow (a large outlined glyph costs a millisecond), so labels prepare their glyphs as they
// load: their own text and the font's "preload" characters (what code may set them to later),
// at the size they rest at. A size a label only passes through (scaled in by a tween, or
// overshooting a little) is drawn with a glyph of the nearest size already made: any larger
// one, or a smaller one at most a quarter smaller. Only a glyph with neither is made on use. The
// atlas starts small, doubles when full up to its largest size and is rebuilt from scratch after
// that; `atlasVersion` changes whenever earlier texture coordinates stop being valid.
//
// Metrics are per pixel of font size (the em), y up from the baseline.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/Assets.h"
#include "engine/image/Texture.h"

namespace engine {

class Font : public Asset {
public:
    static constexpr const char* kAssetKind = "font";

    /// Reads a TrueType file; null with `error` filled when it cannot.
    static std::unique_ptr<Font> FromFile(const std::string& file, std::string* error);
    /// "fonts/default" of the current asset library, or null (reported once) when missing.
    static Font* Default();

    ~Font() override;

    float ascent() const;  ///< above the baseline, positive
    float descent() const; ///< below the baseline, negative
    float lineHeight() const;

    /// 0 when the font has no glyph for it (which then draws the font's missing-glyph box).
    int GlyphIndex(char32_t codepoint) const;
    float Advance(int glyph) const;
    float Kerning(int left, int right) const;

    struct AtlasGlyph {
        int x = 0, y = 0, width = 0, height = 0; ///< atlas pixels; width 0 for blank glyphs
        /// The bitmap's extent around the pen position, in ems (includes the outline).
        Vec2 boxMin{0, 0};
        Vec2 boxMax{0, 0};
    };
    /// The glyph at a pixel size chosen for `pixelSize` on screen (or near it, see above;
    /// rasterised when there is none).
    const AtlasGlyph& Glyph(int glyph, float pixelSize, bool outline);

    /// The font file's "preload" characters (UTF-8): what texts may show beyond their own.
    const std::string& preloadCharacters() const;
    void SetPreloadCharacters(std::string utf8);
    /// Rasterises now the glyphs of `utf8` not yet made at the size chosen for `pixelSize`.
    void Prepare(std::string_view utf8, float pixelSize, bool outline);
    /// Glyphs rasterised so far (the atlas may have dropped some since).
    uint64_t rasterisedCount() const;

    const Texture& atlas() const;
    uint32_t atlasVersion() const;
    Vec2 UvOf(Vec2 atlasPixel) const;
    /// Grows whenever any font's atlas moves its glyphs (for redoing a frame's text once).
    static uint64_t atlasChangeCount();

    struct Impl;

private:
    Font();
    std::unique_ptr<Impl> _impl;
};

/// Makes "font" files loadable from `library`.
void RegisterFontKind(AssetLibrary& library);

} // namespace engine

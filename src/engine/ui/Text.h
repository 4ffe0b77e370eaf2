// A text label: a string laid out in the element's rectangle (see TextLayout.h), drawn white
// by default with a soft dark outline so it reads over any background. Labels do not catch
// presses unless `raycastTarget` is set, so a hint over the play area never swallows a press.
// Setting the string records a "text" line in the trace.
#pragma once

#include <string>
#include <string_view>

#include "engine/content/Assets.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Font;

class Text : public Graphic {
public:
    float fontSize = 40; ///< canvas units per em; ignored while shrinking to fit
    TextAlign alignment = TextAlign::Center;
    bool wrap = true;
    /// Picks the largest size from minFontSize to maxFontSize at which the text fits.
    bool shrinkToFit = false;
    float minFontSize = 10;
    float maxFontSize = 40;
    float lineSpacing = 1;
    bool outline = true;
    AssetRef<Font> font; ///< empty: "fonts/default"

    Text() { raycastTarget = false; }
    static void Describe(Schema<Text>& s);
    /// Text length (bytes) and lines the label has room for without allocating.
    static constexpr size_t kReservedCharacters = 64;
    static constexpr size_t kReservedLines = 4;

    const std::string& text() const { return _text; }
    void SetText(std::string_view text);

    /// The layout in `rect` (cached until the string, style, rectangle or font change); null
    /// without a font.
    const TextLayout* LayOut(const UiRect& rect);
    /// The font this label draws with (its own or the default), or null.
    Font* ResolvedFont() const;

    void Draw(UiDrawList& list, const UiElement& element) override;
    /// Prepares the glyphs it will draw (see Font.h), while its scene or template loads.
    void OnCreate() override;
    /// Makes room for a longer text (see Component::OnPrepare) and rasterises the glyphs of
    /// the text and of the font's preload characters at the size it rests at.
    void OnPrepare() override;

private:
    TextStyle Style() const;
    void PrepareGlyphs();

    std::string _text;
    TextLayout _layout;
    // What the cached layout was made from.
    std::string _laidOutText;
    TextStyle _laidOutStyle;
    UiRect _laidOutRect;
    const Font* _laidOutFont = nullptr;
};

} // namespace engine

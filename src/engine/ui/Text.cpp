#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"

namespace engine {

void Text::Describe(Schema<Text>& s) {
    DescribeGraphic(s);
    s.Field("text", &Text::_text).Doc("The string shown; \\n breaks a line");
    s.Field("fontSize", &Text::fontSize)
        .Min(0.0f)
        .Doc("Height of an em in reference pixels (ignored while shrinking to fit)");
    s.Field("alignment", &Text::alignment).Doc("Where the text sits in its rectangle");
    s.Field("wrap", &Text::wrap).Doc("Breaks lines at spaces to fit the rectangle's width");
    s.Field("shrinkToFit", &Text::shrinkToFit)
        .Doc("Picks the largest size from minFontSize to maxFontSize at which the text fits");
    s.Field("minFontSize", &Text::minFontSize).Above(0.0f).Doc("Smallest size shrinking may pick");
    s.Field("maxFontSize", &Text::maxFontSize).Above(0.0f).Doc("Largest size shrinking may pick");
    s.Field("lineSpacing", &Text::lineSpacing)
        .Above(0.0f)
        .Doc("Distance between lines as a multiple of the font's line height");
    s.Field("outline", &Text::outline)
        .Doc("Draws a soft dark outline so it reads over any background");
    s.Field("font", &Text::font).Doc("Font asset; empty: fonts/default");
    s.Rule([](const Text& t) {
        return t.minFontSize <= t.maxFontSize
                   ? std::string()
                   : std::string("minFontSize: must not exceed maxFontSize");
    });
}

namespace {
/// The path of the label a traced text belongs to; kept, so that a text set in play allocates
/// nothing.
std::string& TracedPath() {
    thread_local std::string path;
    return path;
}
} // namespace

void Text::SetText(std::string_view text) {
    if (text == _text) {
        return;
    }
    _text.assign(text);
    if (trace::Enabled()) {
        std::string& path = TracedPath();
        path.clear();
        object().AppendPath(path);
        trace::Record("text", {{"object", path}, {"text", _text}});
    }
}

TextStyle Text::Style() const {
    TextStyle s;
    s.fontSize = fontSize;
    s.align = alignment;
    s.wrap = wrap;
    s.shrinkToFit = shrinkToFit;
    s.minFontSize = minFontSize;
    s.maxFontSize = maxFontSize;
    s.lineSpacing = lineSpacing;
    return s;
}

Font* Text::ResolvedFont() const {
    return font ? font.get() : Font::Default();
}

const TextLayout* Text::LayOut(const UiRect& rect) {
    const Font* f = ResolvedFont();
    if (!f) {
        return nullptr;
    }
    const TextStyle style = Style();
    if (f != _laidOutFont || style != _laidOutStyle || rect != _laidOutRect ||
        _text != _laidOutText) {
        LayOutText(*f, _text, rect, style, _layout);
        _laidOutFont = f;
        _laidOutStyle = style;
        _laidOutRect = rect;
        _laidOutText = _text; // reuses its buffer once it has grown
    }
    return &_layout;
}

void Text::OnPrepare() {
    // Labels change in play ("87% ACCURATE", a level number): room for a longer one is made
    // with the content, not in the frame that sets it.
    _text.reserve(kReservedCharacters);
    _laidOutText.reserve(kReservedCharacters);
    _layout.Reserve(kReservedCharacters, kReservedLines);
    if (trace::Enabled()) {
        // The trace names the label by its path: room for this one's, measured without
        // building it (this runs again when a prepared label is shown in play).
        size_t length = 0;
        for (const Transform* t = &transform(); t; t = t->parent()) {
            length += 1 + t->object().name.size(); // "/name", as AppendPath writes it
        }
        std::string& path = TracedPath();
        path.reserve(std::max(path.capacity(), length));
    }
    // A label waiting to be shown (an end panel's title) has its glyphs made now as well:
    // rasterising them in the frame that shows it costs tens of milliseconds.
    PrepareGlyphs();
}

void Text::OnCreate() {
    OnPrepare(); // a label made in play, or shown from the start
}

void Text::PrepareGlyphs() {
    Font* f = ResolvedFont();
    if (!f) {
        return;
    }
    // Screen pixels per canvas unit at rest: the canvas's scale and the scales on the way to it.
    // A label hidden at scale 0 (to be scaled in later) counts as at its full size.
    float scale = 1;
    const Canvas* canvas = nullptr;
    for (const Transform* t = &transform(); t && !canvas; t = t->parent()) {
        canvas = t->object().Get<Canvas>();
        if (canvas) {
            break;
        }
        const Vec3 s = glm::abs(t->localScale());
        const float area = std::sqrt(s.x * s.y);
        scale *= area > 0 ? area : 1.0f;
    }
    if (!canvas) {
        return; // not on a screen: nothing to size it by
    }
    const float size = (shrinkToFit ? maxFontSize : fontSize) * scale * canvas->scaleFactor();
    f->Prepare(_text, size, outline);
    f->Prepare(f->preloadCharacters(), size, outline);
}

void Text::Draw(UiDrawList& list, const UiElement& element) {
    const TextLayout* layout = LayOut(element.rect);
    Font* f = ResolvedFont();
    if (!layout || !f) {
        return;
    }
    const float size = layout->fontSize;
    const float pixelSize = size * element.pixelScale;
    for (const PlacedGlyph& placed : layout->glyphs) {
        const Font::AtlasGlyph& g = f->Glyph(placed.glyph, pixelSize, outline);
        if (g.width == 0) {
            continue;
        }
        const Vec2 lo = placed.pen + g.boxMin * size;
        const Vec2 hi = placed.pen + g.boxMax * size;
        const Vec2 uvLo = f->UvOf(Vec2(static_cast<float>(g.x), static_cast<float>(g.y)));
        const Vec2 uvHi =
            f->UvOf(Vec2(static_cast<float>(g.x + g.width), static_cast<float>(g.y + g.height)));
        AddUiRect(list, element, UiRect{lo, hi - lo}, uvLo, uvHi, &f->atlas(), color);
    }
}

} // namespace engine

/*
 * Turns a label's string into a mesh of textured quads and keeps a list of the active labels.
 * Setters and public fields only change the inputs; Refresh compares them with the values of the
 * last build and calls Build when one differs. Activation and deactivation maintain the shared
 * list, from which Collect picks the labels of one world.
 */
#include "engine/ui/WorldText.h"

#include <algorithm>

#include "engine/core/Trace.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {
// Labels are small and seen from afar, so one rasterised size serves them all.
constexpr float kGlyphPixels = 64;

// One list serves every world, which is why Collect filters by world. It is created on first use,
// so it does not depend on the initialisation order of other statics.
std::vector<Ref<WorldText>>& ActiveTexts() {
    static std::vector<Ref<WorldText>> texts;
    return texts;
}
} // namespace

void WorldText::Describe(Schema<WorldText>& s) {
    s.Field("text", &WorldText::_text).Doc("The string shown in the 3D scene");
    s.Field("fontSize", &WorldText::fontSize).Min(0.0f).Doc("Height of an em in world units");
    s.Field("color", &WorldText::color).Doc("Colour of the glyphs");
    s.Field("alignment", &WorldText::alignment)
        .Doc("Where the text sits about the object's origin");
    s.Field("font", &WorldText::font).Doc("Font asset; empty: fonts/default");
}

void WorldText::OnPrepare() {
    _text.reserve(Text::kReservedCharacters);
    _layout.Reserve(Text::kReservedCharacters, Text::kReservedLines);
}

void WorldText::OnCreate() {
    OnPrepare();
    if (Font* f = ResolvedFont()) {
        // Prepared with the same pixel size and flag that Build passes to Glyph; the two must stay
        // in step, or this prepares glyphs the mesh does not use.
        f->Prepare(_text, kGlyphPixels, false);
        f->Prepare(f->preloadCharacters(), kGlyphPixels, false);
    }
}

void WorldText::SetText(std::string_view text) {
    if (text == _text) {
        return;
    }
    // The mesh is left as it is: the next Refresh sees that _text differs from _builtText and
    // rebuilds it.
    _text.assign(text);
    if (trace::Enabled()) {
        thread_local std::string path; // kept, so that a text set in play allocates nothing
        path.clear();
        object().AppendPath(path);
        trace::Record("text", {{"object", path}, {"text", _text}});
    }
}

// The label's own font wins over the default. The result can be null, so callers test it before
// use.
Font* WorldText::ResolvedFont() const {
    return font ? font.get() : Font::Default();
}

const Texture* WorldText::atlas() const {
    const Font* f = ResolvedFont();
    return f ? &f->atlas() : nullptr;
}

void WorldText::Build(Font& f) {
    // A fontSize of 10 gives 10 × 0.1 = 1 world unit per em. The same size scales the layout and
    // the glyph boxes below, which keeps the quads in step with their pens.
    const float size = fontSize * kWorldUnitsPerFontSize;
    TextStyle style;
    style.fontSize = size;
    style.align = alignment;
    // The rectangle passed below has no width to wrap against.
    style.wrap = false;
    // An empty rectangle at the origin: alignment then places the text around the object.
    LayOutText(f, _text, UiRect{}, style, _layout);

    _mesh.positions.clear();
    _mesh.normals.clear();
    _mesh.uvs.clear();
    _mesh.subMeshes.resize(1);
    std::vector<uint32_t>& triangles = _mesh.subMeshes[0];
    triangles.clear();
    for (const PlacedGlyph& placed : _layout.glyphs) {
        const Font::AtlasGlyph& g = f.Glyph(placed.glyph, kGlyphPixels, false);
        // A glyph without pixels gets no quad; the pens of the other glyphs are already fixed by
        // the layout.
        if (g.width == 0) {
            continue;
        }
        const Vec2 lo = placed.pen + g.boxMin * size;
        const Vec2 hi = placed.pen + g.boxMax * size;
        const Vec2 uvLo = f.UvOf(Vec2(static_cast<float>(g.x), static_cast<float>(g.y)));
        const Vec2 uvHi =
            f.UvOf(Vec2(static_cast<float>(g.x + g.width), static_cast<float>(g.y + g.height)));
        // Taken from the vertex count, not the glyph index, since skipped glyphs add no vertices.
        // The second quad drawn has base 4 and the triangles 4, 5, 6 and 4, 6, 7.
        const auto base = static_cast<uint32_t>(_mesh.positions.size());
        // Corners run lo, upper left, hi, lower right; the UVs below must keep this order.
        _mesh.positions.insert(_mesh.positions.end(), {Vec3(lo, 0), Vec3(lo.x, hi.y, 0),
                                                       Vec3(hi, 0), Vec3(hi.x, lo.y, 0)});
        _mesh.uvs.insert(_mesh.uvs.end(), {uvLo, Vec2(uvLo.x, uvHi.y), uvHi, Vec2(uvHi.x, uvLo.y)});
        for (int i = 0; i < 4; ++i) {
            _mesh.normals.push_back(Vec3(0, 0, -1)); // facing a camera that looks along +z
        }
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    _mesh.RecalculateBounds();
    _mesh.MarkChanged();
}

void WorldText::Refresh() {
    Font* f = ResolvedFont();
    if (!f) {
        return;
    }
    // Colour is not compared because it is not part of the mesh. The first call gets past this
    // test, as _builtFont starts out null and f is not.
    if (f == _builtFont && f->atlasVersion() == _builtAtlasVersion && fontSize == _builtSize &&
        alignment == _builtAlign && _text == _builtText) {
        return;
    }
    // A glyph rasterised meanwhile may grow or rebuild the atlas, which moves every glyph
    // placed before it: then the mesh is built once more against the new atlas.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Read before Build, so that a change of the atlas during the build shows up in the
        // comparison after it.
        const uint32_t version = f->atlasVersion();
        Build(*f);
        if (f->atlasVersion() == version) {
            break;
        }
    }

    _builtFont = f;
    _builtAtlasVersion = f->atlasVersion();
    _builtSize = fontSize;
    _builtAlign = alignment;
    _builtText = _text;
}

void WorldText::Collect(const World& world, std::vector<WorldText*>& out) {
    out.clear();
    // Empty references go first; the loop then skips labels that are not live, belong to another
    // world or are disabled. The rest come out in the order they were activated.
    std::erase_if(ActiveTexts(), [](const Ref<WorldText>& r) { return !r; });
    for (const Ref<WorldText>& r : ActiveTexts()) {
        WorldText* t = r.GetLive();
        if (t && &t->world() == &world && t->IsActiveAndEnabled()) {
            out.push_back(t);
        }
    }
}

void WorldText::OnActivate() {
    ActiveTexts().push_back(Ref<WorldText>(this));
}

void WorldText::OnDeactivate() {
    // The null test lets this sweep out empty references along with the label's own entry.
    std::erase_if(ActiveTexts(), [this](const Ref<WorldText>& r) { return !r || r.Get() == this; });
}

} // namespace engine

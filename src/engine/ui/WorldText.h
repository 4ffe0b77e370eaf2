// A text label in the 3D scene (a name on a shelf plate): the string as a flat mesh of glyph
// quads in the object's own space, in its x-y plane, readable from the side its -z faces (as a
// camera looking along +z sees it), centred on the object by its alignment. The renderer draws
// `mesh()` with `atlas()` tinted by `color`, alpha blended; the mesh is rebuilt (by the UiSystem,
// before drawing) when the string, size, alignment or the font's atlas change.
//
// `fontSize` is in tenths of a world unit per em: a label of size 10 is one unit tall.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/geometry/Mesh.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Font;
class Texture;

class WorldText : public Component {
public:
    static constexpr float kWorldUnitsPerFontSize = 0.1f;

    float fontSize = 10;
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::Center;
    AssetRef<Font> font; ///< empty: "fonts/default"

    static void Describe(Schema<WorldText>& s);

    const std::string& text() const { return _text; }
    void SetText(std::string_view text);

    /// Brings the mesh up to date (cheap when nothing changed).
    void Refresh();
    const Mesh& mesh() const { return _mesh; }
    /// The texture the mesh's UVs point into, or null without a font.
    const Texture* atlas() const;

    /// Live, enabled labels on active objects of `world`, into `out` (cleared first).
    static void Collect(const World& world, std::vector<WorldText*>& out);

    void OnCreate() override; ///< prepares its glyphs (see Font.h)
    /// Makes room for a longer text (see Component::OnPrepare).
    void OnPrepare() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    Font* ResolvedFont() const;
    void Build(Font& font);

    std::string _text;
    Mesh _mesh;
    TextLayout _layout;
    std::string _builtText;
    float _builtSize = -1;
    TextAlign _builtAlign = TextAlign::Center;
    const Font* _builtFont = nullptr;
    uint32_t _builtAtlasVersion = 0;
};

} // namespace engine

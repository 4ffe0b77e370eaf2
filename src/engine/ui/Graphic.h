// The base of everything a canvas draws. A graphic has a colour and may be a raycast target
// (presses on its rectangle stop at it). Subclasses say what they draw by overriding Draw; one
// that draws nothing still catches presses over its rectangle, which is how an invisible
// full-screen press catcher is made.
#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class Texture;

/// Where an element is drawn this frame.
struct UiElement {
    UiRect rect;      ///< in the element's own units, relative to its pivot
    Mat4 toScreen{1}; ///< the element's units to screen pixels
    float alpha = 1;  ///< product of the canvas groups above (and on) the element
    /// Screen pixels per unit of the element (canvas scale times the element's own scales).
    float pixelScale = 1;

    /// A point of the element's units in screen pixels.
    Vec2 ToScreen(Vec2 local) const { return Vec2(toScreen * Vec4(local, 0, 1)); }
};

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    /// Presses over the rectangle stop here (and go to the nearest listener at or above it).
    bool raycastTarget = true;

    /// A template, so that a subclass without fields of its own inherits these.
    template <class T> static void Describe(Schema<T>& s) { DescribeGraphic(s); }
    /// The fields every graphic has, for subclasses' own Describe.
    template <class T> static void DescribeGraphic(Schema<T>& s) {
        s.Field("color", &Graphic::color).Doc("Colour (times the sprite or glyphs)");
        s.Field("raycastTarget", &Graphic::raycastTarget)
            .Doc("Catches presses over its rectangle (they go to the nearest listener at or above "
                 "it)");
    }

    /// Adds this graphic's quads. The default draws its rectangle in its colour.
    virtual void Draw(UiDrawList& list, const UiElement& element);
};

/// Appends a quad given by four points in the element's units (see UiQuad for the order).
void AddUiQuad(UiDrawList& list, const UiElement& element, const Vec2 (&points)[4],
               const Vec2 (&uvs)[4], const Texture* texture, Color color);
/// Appends an axis-aligned rectangle of the element's units with a rectangle of UVs.
void AddUiRect(UiDrawList& list, const UiElement& element, const UiRect& r, Vec2 uvMin, Vec2 uvMax,
               const Texture* texture, Color color);

} // namespace engine

// The root of a tree of UI elements, drawn over the 3D scene in screen space. It scales with the
// screen from a reference resolution, so designer values in reference pixels land in the same
// place on any screen: the scale factor blends the width and height ratios by `match`
// (0 follows the width, 1 the height) in log space, and the canvas's own rectangle is the
// screen divided by that factor.
//
// A Canvas places its own Transform (the screen's centre, scaled by the factor), so the world
// positions of everything under it are screen pixels. Canvases draw in `sortingOrder` (then in
// the order they became active); a Canvas inside another canvas's tree is an ordinary element.
#pragma once

#include <span>

#include "engine/core/Engine.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    float match = 0.5f; ///< 0: scale with the width, 1: with the height
    int sortingOrder = 0;

    static void Describe(Schema<Canvas>& s);

    /// Screen pixels per canvas unit for the current screen.
    float scaleFactor() const;
    /// The canvas's rectangle in canvas units, centred on its pivot.
    UiRect rect() const;
    /// At the root of its tree (not inside another UI element).
    bool isRoot() const;
    /// Puts the Transform at the screen's centre with the current scale (each frame).
    void ApplyTransform();

    /// The scale factor for a screen and reference (for tools and tests).
    static float ScaleFactorFor(Vec2 screen, Vec2 reference, float match);
    /// Live, active root canvases of `world`, in drawing order, into `out` (cleared first).
    static void Collect(const World& world, std::vector<Canvas*>& out);

    void OnActivate() override;
    void OnDeactivate() override;
};

/// Whether an object is part of a UI tree (has a layout or a canvas).
bool IsUiElement(const SceneObject& object);
/// The rectangle of a UI object (its root canvas's or its layout's), in its own units; false
/// when the object is no UI element.
bool UiRectOf(const SceneObject& object, UiRect& out);

} // namespace engine

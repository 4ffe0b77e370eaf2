// The rectangle of a UI element, laid out inside its parent's rectangle. Anchors are fractions
// of the parent's rectangle (0..1 on each axis); with both anchors at one point the element
// keeps its size, with anchors apart it stretches with the parent. The pivot (a fraction of
// the element's own rectangle) is the point that sits at the anchored position, measured from
// the anchors' reference point, and the point the element turns and scales about.
//
// The element's rotation and scale are its Transform's; its Transform's local position is kept
// equal to the pivot's place in the parent, so world positions of UI objects are screen pixels
// (the Canvas at the root places and scales itself for that). Code may move a UI object through
// its Transform too (reparenting that keeps the world position, a tween of the position): the
// anchored position follows the next time it is read.
//
// Units are canvas units: pixels of the reference resolution (1080 x 1920).
#pragma once

#include "engine/core/Engine.h"

namespace engine {

/// A rectangle in an element's own units, measured from its pivot.
struct UiRect {
    Vec2 min{0, 0};
    Vec2 size{0, 0};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    /// The point at fractions `t` of the rectangle.
    Vec2 At(Vec2 t) const { return min + size * t; }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

class RectLayout : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    /// The rectangle's size minus the anchors' span of the parent's size.
    Vec2 sizeDelta{100, 100};

    static void Describe(Schema<RectLayout>& s);

    /// The pivot's offset from the anchors' reference point, canvas units.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    /// The rectangle in the element's own units, relative to its pivot.
    UiRect rect() const;
    Vec2 size() const { return rect().size; }
    /// Sets sizeDelta so that the rectangle has `size` with the current anchors.
    void SetSize(Vec2 size);
    /// Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec2 corners[4]) const;

    /// The parent's rectangle in the parent's units; an empty one at the parent's origin when
    /// the parent is no UI element.
    UiRect parentRect() const;
    /// The rectangle this element gets inside a parent rectangle.
    UiRect RectIn(const UiRect& parent) const;
    /// Puts the Transform's local position where the layout says, given the parent rectangle
    /// (pointer routing and drawing do this for every element each frame).
    void ApplyIn(const UiRect& parent);
    /// The same, with the parent's rectangle worked out (and its chain brought up to date).
    void Apply();

    void OnCreate() override { Apply(); }
    void OnCopiedFrom(const Component& source) override;

private:
    Vec2 AnchorReference(const UiRect& parent) const;
    void Reconcile(const UiRect& parent) const;

    mutable Vec2 _anchoredPosition{0, 0};
    // The local position last written, to tell a move made through the Transform.
    mutable Vec2 _written{0, 0};
    mutable bool _synced = false;
};

} // namespace engine

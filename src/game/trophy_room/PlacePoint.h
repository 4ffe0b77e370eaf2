// One place on the trophy shelf: a plate labelled "LEVEL n" and a copy of trophy n standing on
// it, in its real materials when the player has collected it and as a faint ghost otherwise.
// The shelf adds one to each of its children and builds it at once.
#pragma once

#include "engine/core/Engine.h"

namespace DragAndDrop {

class PlacePoint : public engine::Component {
public:
    /// The trophy number of this place, 1..24.
    int level = 0;

    static constexpr const char* kPlatePath = "_drag-and-drop/plate";
    static constexpr const char* kGhostMaterialPath =
        "_drag-and-drop/_materials/sample-transparent";
    /// Alpha of a ghost's colours.
    static constexpr float kGhostAlpha = 0.2f;

    static void Describe(engine::Schema<PlacePoint>& s);

    /// Builds the place for shelf position `_index` (0-based): plate as child 0, trophy copy as
    /// child 1. A missing template or material leaves the part that needs it out.
    void Construct(int _index);

    /// The trophy copy (child 1), or null when it could not be made.
    engine::SceneObject* trophyCopy() const;
};

} // namespace DragAndDrop

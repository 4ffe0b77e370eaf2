// The trophy shelf: each direct child of its object is one place (PlacePoint), in sibling
// order, built when the shelf is created. The trophy being placed finds its place here.
#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace DragAndDrop {

class PlacePoint;

class ShelfController : public engine::Component {
public:
    /// The places, in the order of the shelf's children.
    std::vector<engine::Ref<PlacePoint>> placePoints;

    /// The shelf created last; cleared when that shelf goes.
    static engine::Ref<ShelfController> instance;

    static void Describe(engine::Schema<ShelfController>& s);
    void OnCreate() override;
    void OnDestroy() override;

    /// The first place for trophy `trophyNumber`, or null when the shelf has none.
    PlacePoint* FindPlace(int trophyNumber) const;
};

} // namespace DragAndDrop

#include "game/trophy_room/ShelfController.h"

#include <string>

#include "game/trophy_room/PlacePoint.h"
#include "game/trophy_room/TrophyNumber.h"

namespace DragAndDrop {

engine::Ref<ShelfController> ShelfController::instance;

void ShelfController::Describe(engine::Schema<ShelfController>& s) {
    // Every trophy number that a level can bring needs its place, or that trophy could never
    // be put away.
    s.Rule([](const ShelfController& shelf) {
        const int places = shelf.object().childCount();
        return places >= kTrophyCount
                   ? std::string()
                   : "the shelf has " + std::to_string(places) + " places (children); trophies " +
                         std::to_string(places + 1) + " to " + std::to_string(kTrophyCount) +
                         " would have none";
    });
}

void ShelfController::OnCreate() {
    instance = this;
    placePoints.clear();
    placePoints.reserve(static_cast<size_t>(object().childCount()));
    // By index: building a place adds children to the place, never to the shelf.
    for (int i = 0; i < object().childCount(); ++i) {
        auto& place = object().child(i).Add<PlacePoint>();
        place.Construct(i);
        placePoints.emplace_back(&place);
    }
}

void ShelfController::OnDestroy() {
    // A reloaded room's new shelf may already have taken over.
    if (instance.Get() == this) {
        instance.Reset();
    }
}

PlacePoint* ShelfController::FindPlace(int trophyNumber) const {
    for (const engine::Ref<PlacePoint>& place : placePoints) {
        if (PlacePoint* p = place.GetLive(); p && p->level == trophyNumber) {
            return p;
        }
    }
    return nullptr;
}

} // namespace DragAndDrop

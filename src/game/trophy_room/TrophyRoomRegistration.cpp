#include "game/trophy_room/TrophyRoomRegistration.h"

#include "engine/core/ComponentType.h"
#include "game/trophy_room/CameraManager.h"
#include "game/trophy_room/DraggableObject.h"
#include "game/trophy_room/PlacePoint.h"
#include "game/trophy_room/SceneController.h"
#include "game/trophy_room/ShelfController.h"
#include "game/ui/GamePanel.h"

namespace DragAndDrop {

void RegisterTrophyRoomComponents() {
    engine::RegisterComponent<SceneController>("SceneController");
    engine::RegisterComponent<ShelfController>("ShelfController");
    engine::RegisterComponent<PlacePoint>("PlacePoint");
    // The template framework and the sand-art levels have classes of these names too.
    engine::RegisterComponent<CameraManager>("TrophyCameraManager");
    engine::RegisterComponent<DraggableObject>("TrophyDraggableObject");
    // The placed trophy has saved the next level: a reloaded room would play that level's
    // trophy, which the player never earned.
    BriskTemplate::GamePanel::refusesRestart = &SceneController::HasPlacedTrophy;
}

} // namespace DragAndDrop

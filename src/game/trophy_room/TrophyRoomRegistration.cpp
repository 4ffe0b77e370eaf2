#include "game/trophy_room/TrophyRoomRegistration.h"

#include "engine/core/ComponentType.h"

namespace DragAndDrop {

void RegisterTrophyRoomComponents() {}

} // namespace DragAndDrop

// Makes the trophy room's components known to content.
#pragma once

namespace DragAndDrop {

void RegisterTrophyRoomComponents();

} // namespace DragAndDrop

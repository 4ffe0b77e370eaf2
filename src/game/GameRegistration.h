// Makes every game component known to content under its own name, and names the game's layers.
#pragma once

namespace game {

void RegisterGameComponents();

} // namespace game

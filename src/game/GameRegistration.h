// Makes every game component known to content under its own name.
#pragma once

namespace game {

void RegisterGameComponents();

} // namespace game

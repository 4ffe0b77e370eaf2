// The cutting stage's operations of the level controller.
#include "game/level/PlayerManager.h"

void PlayerManager::ShowTutorial() {}

void PlayerManager::RearrangeKatana() {}

void PlayerManager::ArrangeMainInsideMaterial() {}

// The colour choice and the pouring of sand pieces.
#include "game/level/PlayerManager.h"

void PlayerManager::ChooseColor(int colorIndex) {
    engine::trace::Record("level_control", {{"call", "ChooseColor"}, {"color", colorIndex}});
}

void PlayerManager::StopPour() { engine::trace::Record("level_control", {{"call", "StopPour"}}); }

engine::Routine PlayerManager::StartPour(int) { co_return; }

void PlayerManager::Pour(int, int) {}

engine::Routine PlayerManager::ActivateSmashButton() { co_return; }

engine::Routine PlayerManager::ActivatePourCD() { co_return; }

int PlayerManager::GetMostPouredIndex() const { return 0; }

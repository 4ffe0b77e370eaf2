// The pressing and smashing stage of a glass level.
#include "game/level/PlayerManager.h"

void PlayerManager::ToggleSmashing(bool holding) {
    engine::trace::Record("level_control", {{"call", "ToggleSmashing"}, {"holding", holding}});
}

engine::Routine PlayerManager::StartPressing() { co_return; }

engine::Routine PlayerManager::PressNew() { co_return; }

void PlayerManager::PrearrangeGlassMeshColor() {}

void PlayerManager::CompleteSmashingStage() {}

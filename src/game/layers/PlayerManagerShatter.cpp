// The layer pressing and laser shattering of a shattering level.
#include "game/level/PlayerManager.h"

engine::Routine PlayerManager::Press() {
    engine::trace::Record("level_control", {{"call", "Press"}, {"canBeProcessed", canBeProcessed}});
    co_return;
}

engine::Routine PlayerManager::FixSpline() { co_return; }

void PlayerManager::FinishCurrentProcess() {}

void PlayerManager::OnShatterCompleted(double) {
    engine::trace::Record("level_control", {{"call", "OnShatterCompleted"}});
}

#include "game/level/PlayerManager.h"

engine::Ref<PlayerManager> PlayerManager::instance;

void PlayerManager::OnCreate() {
    if (!instance.IsLive()) {
        instance = this;
    }
}

// The stages behind these arrive with the sand-art levels; until then a control that reaches
// them records what it asked for, so a scripted run shows the press arrived.
void PlayerManager::ChooseColor(int colorIndex) {
    engine::trace::Record("level_control", {{"call", "ChooseColor"}, {"color", colorIndex}});
}

void PlayerManager::StopPour() { engine::trace::Record("level_control", {{"call", "StopPour"}}); }

void PlayerManager::ToggleSmashing(bool isHolding) {
    engine::trace::Record("level_control", {{"call", "ToggleSmashing"}, {"holding", isHolding}});
}

void PlayerManager::CrushOneBig() { engine::trace::Record("level_control", {{"call", "CrushOneBig"}}); }

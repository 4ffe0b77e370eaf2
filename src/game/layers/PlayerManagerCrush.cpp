// The one-piece crushing of a one-big-sand level.
#include "game/level/PlayerManager.h"

#include "game/ui/UIManager.h"

void PlayerManager::ActivateOneBigCrushing() {
    if (um && um->smashOneBigBG) {
        um->smashOneBigBG->object().SetActive(true);
    }
}

void PlayerManager::CrushOneBig() { engine::trace::Record("level_control", {{"call", "CrushOneBig"}}); }

void PlayerManager::CompleteCrushingOneBig() {
    engine::trace::Record("level_control", {{"call", "CompleteCrushingOneBig"}});
}

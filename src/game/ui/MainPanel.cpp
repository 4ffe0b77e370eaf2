#include "game/ui/MainPanel.h"

#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"

namespace BriskTemplate {

void MainPanel::Describe(engine::Schema<MainPanel>& s) {
    s.Field("levelText", &MainPanel::levelText)
        .NotEmpty()
        .Doc("Label that shows \"LEVEL \" and the level number");
    s.Field("moneyText", &MainPanel::moneyText).NotEmpty().Doc("Label that shows the money");
    s.Method("OnPressStart", &MainPanel::OnPressStart);
}

void MainPanel::OnStart() {
    if (GameManager* game = GameManager::instance.GetLive()) {
        levelText->SetText("LEVEL " + std::to_string(game->level));
        moneyText->SetText(std::to_string(game->money));
    }
}

void MainPanel::OnPressStart() {
    if (LevelManager* level = LevelManager::instance.GetLive()) {
        level->StartGame();
    }
}

} // namespace BriskTemplate

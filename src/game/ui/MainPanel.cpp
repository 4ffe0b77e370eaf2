/*
 * Keeps the start panel's labels in step with the GameManager by polling: each Update compares the
 * live level and money with the values last written and rewrites both labels only on a difference.
 * The start button merely passes the press on to the LevelManager.
 */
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
    ShowProgress();
}

void MainPanel::Update() {
    const GameManager* game = GameManager::instance.GetLive();
    // _shown covers a game that was not yet there in OnStart: without it, a level of 0 with 0
    // money would match the initial values and the labels would stay unfilled.
    if (game && (!_shown || game->level != _shownLevel || game->money != _shownMoney)) {
        ShowProgress();
    }
}

void MainPanel::ShowProgress() {
    const GameManager* game = GameManager::instance.GetLive();
    if (!game) {
        return;
    }
    _shown = true;
    _shownLevel = game->level;
    _shownMoney = game->money;
    if (engine::Text* text = levelText.GetLive()) {
        text->SetText("LEVEL " + std::to_string(game->level));
    }
    if (engine::Text* text = moneyText.GetLive()) {
        text->SetText(std::to_string(game->money));
    }
}

void MainPanel::OnPressStart() {
    if (LevelManager* level = LevelManager::instance.GetLive()) {
        level->StartGame();
    }
}

} // namespace BriskTemplate

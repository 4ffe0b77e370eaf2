#include "game/ui/UIManager.h"

#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"
#include "game/shell/SingleInstance.h"
#include "game/shell/SoundManager.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/TutorialPanel.h"

namespace BriskTemplate {

engine::Ref<UIManager> UIManager::instance;

void UIManager::Describe(engine::Schema<UIManager>& s) {
    s.Field("accuracyText", &UIManager::accuracyText);
    s.Field("colorButton0", &UIManager::colorButton0);
    s.Field("colorButton1", &UIManager::colorButton1);
    s.Field("colorButton2", &UIManager::colorButton2);
    s.Field("colorsBG", &UIManager::colorsBG);
    s.Field("smashBG", &UIManager::smashBG);
    s.Field("smashOneBigBG", &UIManager::smashOneBigBG);
    s.Field("colorPanel", &UIManager::colorPanel);
    s.Field("tapToSqueeze", &UIManager::tapToSqueeze);
    s.Field("holdToShatter", &UIManager::holdToShatter);
    s.Field("finalObject", &UIManager::finalObject);
    s.Field("colorPick", &UIManager::colorPick);
    s.Field("mainPanel", &UIManager::mainPanel).NotEmpty();
    s.Field("gamePanel", &UIManager::gamePanel).NotEmpty();
    s.Field("endPanel", &UIManager::endPanel).NotEmpty();
    s.Field("tutorialPanel", &UIManager::tutorialPanel).NotEmpty();
    s.Field("showMainPanel", &UIManager::showMainPanel);
    s.Method("StartGame", &UIManager::StartGame);
    s.Method("EndGame", &UIManager::EndGame);
}

void UIManager::OnCreate() { ClaimSceneInstance(*this, instance); }

void UIManager::OnStart() {
    if (mainPanel) {
        mainPanel->Active(showMainPanel);
    }
    if (gamePanel) {
        gamePanel->Active(!showMainPanel);
    }
    if (endPanel) {
        endPanel->Active(false);
    }
    if (tutorialPanel) {
        tutorialPanel->Active(false);
    }
    if (LevelManager* level = LevelManager::instance.GetLive()) {
        level->startEvent.AddListener([this] { StartGame(); }, this);
        level->endGameEvent.AddListener([this](bool success) { EndGame(success); }, this);
    }
    // The colour-pick hint of the first level waits for the colour choice itself: the level
    // controller shows it when a colour can be picked and hides it once one is.
}

void UIManager::StartGame() {
    gamePanel->ActiveSmooth(true, 0.5f);
    mainPanel->ActiveSmooth(false, 0.5f);
}

void UIManager::EndGame(bool success) {
    endPanel->ActiveSmooth(true, 0.5f);
    gamePanel->ActiveSmooth(false, 0.5f);
    if (success) {
        endPanel->Success();
        // The picture of what was asked for has served (only a failure keeps it, on its panel).
        if (finalObject) {
            finalObject->object().SetActive(false);
        }
    } else {
        endPanel->Fail();
    }
    // The end panel comes with its chime or its low two notes (the level ends once, so once).
    if (SoundManager* sounds = SoundManager::instance.GetLive()) {
        sounds->Play(success ? "success" : "fail");
    }
}

} // namespace BriskTemplate

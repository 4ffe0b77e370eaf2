#include "game/ui/UIManager.h"

#include "engine/ui/RectLayout.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"
#include "game/shell/SingleInstance.h"
#include "game/shell/SoundManager.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/TutorialPanel.h"

namespace BriskTemplate {

namespace {
/// The picture is shown a little larger on the failure panel than during play.
constexpr float kFailedObjectScale = 1.25f;
} // namespace

engine::Ref<UIManager> UIManager::instance;

void UIManager::Describe(engine::Schema<UIManager>& s) {
    s.Field("accuracyText", &UIManager::accuracyText)
        .Doc("Label that shows the accuracy after the knife stage");
    s.Field("colorButton0", &UIManager::colorButton0)
        .Doc("First colour button (a Button and a PointerTrigger; the level enables one of the "
             "two)");
    s.Field("colorButton1", &UIManager::colorButton1).Doc("Second colour button");
    s.Field("colorButton2", &UIManager::colorButton2).Doc("Third colour button");
    s.Field("colorsBG", &UIManager::colorsBG)
        .Doc("Background of the colour buttons, hidden while another control is up");
    s.Field("smashBG", &UIManager::smashBG)
        .Doc("Background of the hold-to-press button of glass levels");
    s.Field("smashOneBigBG", &UIManager::smashOneBigBG)
        .Doc("Background of the crush button of one-big-sand levels");
    s.Field("colorPanel", &UIManager::colorPanel)
        .Doc("Colour-choice panel; its first child holds the three swatch images");
    s.Field("tapToSqueeze", &UIManager::tapToSqueeze).Doc("Hint label; no code shows or hides it");
    s.Field("holdToShatter", &UIManager::holdToShatter)
        .Doc("Hint label; no code shows or hides it");
    s.Field("finalObject", &UIManager::finalObject)
        .Doc("Picture of the object the level asks for; its first child's image takes the level's "
             "sprite");
    s.Field("colorPick", &UIManager::colorPick).Doc("Colour-choice hint, shown on the first level");
    s.Field("mainPanel", &UIManager::mainPanel).NotEmpty().Doc("The start panel");
    s.Field("gamePanel", &UIManager::gamePanel).NotEmpty().Doc("The in-game panel");
    s.Field("endPanel", &UIManager::endPanel).NotEmpty().Doc("The success and failure panel");
    s.Field("tutorialPanel", &UIManager::tutorialPanel)
        .NotEmpty()
        .Doc("The shared tutorial panel (instruction and hand)");
    s.Field("showMainPanel", &UIManager::showMainPanel)
        .Doc("Show the start panel at start-up; off in a scene the player does not start (the "
             "trophy room)");
    s.Method("StartGame", &UIManager::StartGame);
    s.Method("EndGame", &UIManager::EndGame);
}

void UIManager::OnCreate() {
    ClaimSceneInstance(*this, instance);
}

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

void UIManager::ShowFailedObject(engine::Vec2 position) {
    if (!finalObject || !endPanel) {
        return; // a scene without the picture or the panel shows nothing
    }
    engine::RectLayout& picture = *finalObject;
    picture.transform().SetParent(&endPanel->transform(), true);
    // Placed from the panel's middle, whatever corner it was anchored to during play.
    picture.anchorMin = {0.5f, 0.5f};
    picture.anchorMax = {0.5f, 0.5f};
    picture.pivot = {0.5f, 0.5f};
    picture.SetAnchoredPosition(position);
    picture.transform().SetLocalScale(engine::Vec3(kFailedObjectScale));
    picture.object().SetActive(true);
}

void UIManager::ConnectLevelEnd() {
    LevelManager::hooks.showFailedObject = [](engine::Vec2 position) {
        if (UIManager* ui = instance.GetLive()) {
            ui->ShowFailedObject(position);
        }
    };
}

} // namespace BriskTemplate

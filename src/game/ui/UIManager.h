// The per-scene holder of every panel and of the level's on-screen controls and labels; other
// parts of the game reach them through UIManager::instance. At start-up it shows the start
// panel, then swaps panels when the level starts and when it ends.
#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"

namespace BriskTemplate {

class MainPanel;
class GamePanel;
class EndPanel;
class TutorialPanel;

class UIManager : public engine::Component {
public:
    engine::Ref<engine::Text> accuracyText;
    /// Each carries a Button and a PointerTrigger; the level enables one of the two.
    engine::Ref<engine::Button> colorButton0;
    engine::Ref<engine::Button> colorButton1;
    engine::Ref<engine::Button> colorButton2;
    engine::Ref<engine::RectLayout> colorsBG;
    engine::Ref<engine::RectLayout> smashBG;
    engine::Ref<engine::RectLayout> smashOneBigBG;
    /// Its first child holds the three swatch images.
    engine::Ref<engine::RectLayout> colorPanel;
    engine::Ref<engine::RectLayout> tapToSqueeze;
    engine::Ref<engine::RectLayout> holdToShatter;
    /// Its first child is the image of the object the level asks for.
    engine::Ref<engine::RectLayout> finalObject;
    engine::Ref<engine::RectLayout> colorPick;
    engine::Ref<MainPanel> mainPanel;
    engine::Ref<GamePanel> gamePanel;
    engine::Ref<EndPanel> endPanel;
    engine::Ref<TutorialPanel> tutorialPanel;
    /// A scene that is not started by the player (the trophy room) shows the in-game panel at
    /// start-up instead of the start panel.
    bool showMainPanel = true;

    static engine::Ref<UIManager> instance;

    static void Describe(engine::Schema<UIManager>& s);
    void OnCreate() override;
    void OnStart() override;

    void StartGame();
    void EndGame(bool success);
    /// Puts the picture of the object asked for on the failure panel, `position` from the
    /// panel's middle, a little larger than during play.
    void ShowFailedObject(engine::Vec2 position);
    /// Gives the level's end its way to the failure panel (`LevelManager::hooks`).
    static void ConnectLevelEnd();
};

} // namespace BriskTemplate

#include "game/GameRegistration.h"

#include "engine/core/ComponentType.h"
#include "game/level/ColliderAligner.h"
#include "game/level/FlagPart.h"
#include "game/level/GlassMesh.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"
#include "game/shell/DataManager.h"
#include "game/shell/DelayManager.h"
#include "game/shell/FBInitalizer.h"
#include "game/shell/GameManager.h"
#include "game/shell/InputManager.h"
#include "game/shell/LevelManager.h"
#include "game/shell/SoundManager.h"
#include "game/ui/BlinkText.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/TutorialSample.h"
#include "game/ui/UIManager.h"
#include "game/runner/RunnerRegistration.h"
#include "game/trophy_room/TrophyRoomRegistration.h"

namespace game {

void RegisterGameComponents() {
    using namespace BriskTemplate;
    engine::RegisterComponent<DataManager>("DataManager");
    engine::RegisterComponent<GameManager>("GameManager");
    engine::RegisterComponent<LevelManager>("LevelManager");
    engine::RegisterComponent<InputManager>("InputManager");
    engine::RegisterComponent<NonDrawingGraphic>("NonDrawingGraphic");
    engine::RegisterComponent<CameraManager>("CameraManager");
    engine::RegisterComponent<SoundManager>("SoundManager");
    engine::RegisterComponent<FBInitalizer>("FBInitalizer");
    engine::RegisterComponent<DelayManager>("DelayManager");
    engine::RegisterComponent<UIManager>("UIManager");
    engine::RegisterComponent<MainPanel>("MainPanel");
    engine::RegisterComponent<GamePanel>("GamePanel");
    engine::RegisterComponent<EndPanel>("EndPanel");
    engine::RegisterComponent<BlinkText>("BlinkText");
    engine::RegisterComponent<TutorialPanel>("TutorialPanel");
    engine::RegisterComponent<TutorialSample>("TutorialSample");
    engine::RegisterComponent<SettingsPanel>("SettingsPanel");
    engine::RegisterComponent<PlayerManager>("PlayerManager");
    engine::RegisterComponent<GlassMesh>("GlassMesh");
    engine::RegisterComponent<ColliderAligner>("ColliderAligner");
    engine::RegisterComponent<FlagPart>("FlagPart");
    DragAndDrop::RegisterTrophyRoomComponents();
    runner::RegisterRunnerComponents();
}

} // namespace game

/*
 * Fills the engine's component registry for the game in a single call. Each registration pairs a
 * C++ type with the string that content uses as its type name. The function also names a layer,
 * connects the level code to the player manager and the panels, and ends by calling the
 * registration functions of the trophy room and the runner, which keep their own lists.
 */
#include "game/GameRegistration.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Layers.h"
#include "game/layers/LaserImpact.h"
#include "game/level/ColliderAligner.h"
#include "game/level/Crusher.h"
#include "game/level/DraggableObject.h"
#include "game/level/FlagPart.h"
#include "game/level/GlassMesh.h"
#include "game/level/PlayerManager.h"
#include "game/runner/RunnerRegistration.h"
#include "game/shell/CameraManager.h"
#include "game/shell/DataManager.h"
#include "game/shell/DelayManager.h"
#include "game/shell/FBInitalizer.h"
#include "game/shell/GameManager.h"
#include "game/shell/InputManager.h"
#include "game/shell/LevelManager.h"
#include "game/shell/SoundManager.h"
#include "game/slicing/CubeSlicer.h"
#include "game/slicing/CutManager.h"
#include "game/slicing/Katana.h"
#include "game/slicing/KatanaTest.h"
#include "game/trophy_room/TrophyRoomRegistration.h"
#include "game/ui/BlinkText.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/LevelReward.h"
#include "game/ui/MainPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/TutorialSample.h"
#include "game/ui/UIManager.h"

namespace game {

// The using directive is confined to this body and lets the BriskTemplate types be written
// unqualified. A name declared both there and in the global namespace would be ambiguous here and
// needs qualifying, as with ::DraggableObject below.
void RegisterGameComponents() {
    using namespace BriskTemplate;
    // The layer number comes from CutManager's own constant, so the name follows if that constant
    // changes.
    engine::SetLayerName(CutManager::kBendingLayer, "Slice");
    // The strings are independent of the C++ names: a class can be renamed freely as long as its
    // string stays, while changing a string breaks content that refers to it.
    engine::RegisterComponent<DataManager>("DataManager");
    engine::RegisterComponent<GameManager>("GameManager");
    engine::RegisterComponent<LevelManager>("LevelManager");
    engine::RegisterComponent<InputManager>("InputManager");
    engine::RegisterComponent<NonDrawingGraphic>("NonDrawingGraphic");
    engine::RegisterComponent<CameraManager>("CameraManager");
    engine::RegisterComponent<SoundManager>("SoundManager");
    engine::RegisterComponent<LevelReward>("LevelReward");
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
    engine::RegisterComponent<Crusher>("Crusher");
    // This is the string content writes, as in { "type": "LaserImpact" }.
    engine::RegisterComponent<LaserImpact>("LaserImpact");
    // The level's own; the trophy room's is "TrophyDraggableObject".
    engine::RegisterComponent<::DraggableObject>("DraggableObject");
    engine::RegisterComponent<Katana>("Katana");
    engine::RegisterComponent<KatanaTest>("KatanaTest");
    engine::RegisterComponent<CutManager>("CutManager");
    engine::RegisterComponent<CubeSlicer>("CubeSlicer");
    // The shell's level director reaches the controller and the panels through these.
    PlayerManager::ConnectLevelButtons();
    UIManager::ConnectLevelEnd();
    // These lists add to the names above, so a component added there needs a string not already
    // used here.
    DragAndDrop::RegisterTrophyRoomComponents();
    runner::RegisterRunnerComponents();
}

} // namespace game

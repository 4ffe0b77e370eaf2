/*
 * Builds the level when the scene starts: the level number becomes a template number, then a path,
 * then an instantiated template. After that, StartGame and the first call of Success or Fail each
 * take effect once per manager, guarded by a flag. The level's other controls are forwarded
 * through the static hooks, which, like the template override, belong to the class and not to one
 * scene's manager.
 */
#include "game/shell/LevelManager.h"

#include "engine/content/Template.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "game/shell/CameraManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/SingleInstance.h"

namespace BriskTemplate {

engine::Ref<LevelManager> LevelManager::instance;
LevelManager::Hooks LevelManager::hooks;
std::string LevelManager::templateOverride;
// With -1 the override applies nowhere, even if a path is set, because levels are built only in
// scenes 0 and 2.
int LevelManager::templateOverrideScene = -1;

std::span<const engine::EnumEntry> EnumEntries(LevelManager::KnifeType) {
    // Static storage keeps the returned span valid after the call. The numbers must stay equal to
    // the values of KnifeType.
    static constexpr engine::EnumEntry entries[] = {{"simpleKnife", 0}, {"butcherKnife", 1},
                                                    {"katana", 2},      {"chainsaw", 3},
                                                    {"chainSword", 4},  {"handSaw", 5}};
    return entries;
}

void LevelManager::Describe(engine::Schema<LevelManager>& s) {
    s.Field("isMakingCreativeVideo", &LevelManager::isMakingCreativeVideo)
        .Doc("Presentation mode: a custom skybox from skyboxColor and the knife of knifeType");
    s.Field("cupColor", &LevelManager::cupColor)
        .Doc("Presentation mode: main colour of the vessel's renderers");
    s.Field("skyboxColor", &LevelManager::skyboxColor)
        .Doc("Presentation mode: top and bottom colours of the custom skybox");
    s.Field("knifeType", &LevelManager::knifeType).Doc("Presentation mode: the knife model shown");
    s.Field("ios", &LevelManager::ios)
        .Doc("Uses the iOS variants of the cutting materials and of the knife models");
    s.Field("cutSpeedFactor", &LevelManager::cutSpeedFactor)
        .Doc("Speed of the bending of a sliced part");
    s.Field("sandCuttingIn", &LevelManager::sandCuttingIn).Doc("Material of the faces a cut opens");
    s.Field("sandCuttingInIOS", &LevelManager::sandCuttingInIOS)
        .Doc("iOS variant of sandCuttingIn");
    s.Field("sandCuttingOut", &LevelManager::sandCuttingOut)
        .Doc("Material of the outer surface of the sand block being cut");
    s.Field("sandCuttingOutIOS", &LevelManager::sandCuttingOutIOS)
        .Doc("iOS variant of sandCuttingOut");
    s.Field("skyboxIndex", &LevelManager::skyboxIndex)
        .Doc("Which of skyboxMaterials the level uses (and which child of the level's container "
             "shows)");
    s.Field("skyboxMaterials", &LevelManager::skyboxMaterials)
        .Doc("Skybox materials to choose from");
    s.Field("startEvent", &LevelManager::startEvent).Doc("Raised when the player starts the level");
    s.Field("endGameEvent", &LevelManager::endGameEvent)
        .Doc("Raised once when the level ends: true for success, false for failure");
    s.Field("failedObjectPosition", &LevelManager::failedObjectPosition)
        .Doc("Anchored position of the asked-for object's picture on the failure panel");
    s.Method("StartGame", &LevelManager::StartGame);
    s.Method("Success", &LevelManager::Success);
    s.Method("Fail", &LevelManager::Fail);
    s.Method("ChooseColor", &LevelManager::ChooseColor);
    s.Method("StopChoosingColor", &LevelManager::StopChoosingColor);
    s.Method("ToggleSmashing", &LevelManager::ToggleSmashing);
    s.Method("CrushOneBig", &LevelManager::CrushOneBig);
    s.Method("EnterTrophyRoom", &LevelManager::EnterTrophyRoom);
    s.Method("StartNextLevel", &LevelManager::StartNextLevel);
    s.Method("ActivateConfetti", &LevelManager::ActivateConfetti);
}

void LevelManager::OnCreate() {
    ClaimSceneInstance(*this, instance);
}

std::string LevelManager::TemplatePath(int sceneIndex, int templateNumber) {
    // Template 3 gives "levels/level-3" for scene 0 and "levels/level-3-2" for scene 2.
    // GameManager's check for missing templates builds its paths here too, so a change to the
    // pattern reaches both.
    return "levels/level-" + std::to_string(templateNumber) + (sceneIndex == 2 ? "-2" : "");
}

void LevelManager::ConstructLevel() {
    const int scene = world().activeSceneIndex();
    // Other scenes have no level template; they leave here before the frame rate or the sky is
    // touched.
    if (scene != 0 && scene != 2) {
        return;
    }
    world().time.SetTargetFrameRate(60);
    // Scene 2 and the presentation mode do not take their sky from skyboxMaterials.
    if (scene == 0 && !isMakingCreativeVideo) {
        // The lower bound is tested first, so the cast to size_t further down never sees a
        // negative index.
        if (skyboxIndex >= 0 && skyboxIndex < static_cast<int>(skyboxMaterials.size())) {
            engine::RenderSettings::Current().skybox =
                skyboxMaterials[static_cast<size_t>(skyboxIndex)].get();
        } else {
            engine::LogDiagnostic("LevelManager: skyboxIndex " + std::to_string(skyboxIndex) +
                                  " is outside skyboxMaterials (" +
                                  std::to_string(skyboxMaterials.size()) + "); the sky stays");
        }
    }
    const GameManager* game = GameManager::instance.GetLive();
    ENGINE_ASSERT(game, "the GameManager of scene 0 exists before any level starts");
    // With 10 templates and a loop from 3, the cycle is 8 long: level 10 plays template 10, level
    // 11 goes back to 3, level 18 plays 10 and level 19 plays 3 again.
    const int n = GameManager::TemplateNumber(game->level, game->levelCount, game->levelLoopFrom);
    const bool overridden = !templateOverride.empty() && scene == templateOverrideScene;
    // Stored before loading, so templatePath() names the template that was asked for even when the
    // load yields nothing and the scene gets no level.
    _templatePath = overridden ? templateOverride : TemplatePath(scene, n);
    if (engine::Template* level = engine::LoadTemplate(_templatePath)) {
        engine::Instantiate(*level);
    }
}

void LevelManager::StartGame() {
    if (_started) {
        return;
    }
    // Set before the event, so a listener that calls StartGame again returns at once.
    _started = true;
    startEvent.Invoke();
    // Comes after the listeners, so in scene 2 normal speed replaces any time scale they have set.
    if (world().activeSceneIndex() == 2) {
        world().time.SetTimeScale(1);
    }
}

void LevelManager::Success() {
    // One flag serves both outcomes: after a Success a later Fail is ignored, and the other way
    // round.
    if (isGameActive) {
        return;
    }
    // Set before the event is raised, so a listener that ends the level again has no effect.
    isGameActive = true;
    engine::trace::Record("level_end", {{"success", true}, {"scene", world().activeSceneIndex()}});
    endGameEvent.Invoke(true);
}

void LevelManager::Fail() {
    if (isGameActive) {
        return;
    }
    // Runs before the event, so the picture has been handed over by the time the listeners react
    // to the failure.
    if (hooks.showFailedObject) {
        hooks.showFailedObject(failedObjectPosition);
    }
    isGameActive = true;
    engine::trace::Record("level_end", {{"success", false}, {"scene", world().activeSceneIndex()}});
    endGameEvent.Invoke(false);
}

void LevelManager::ChooseColor(int colorIndex) {
    // Calling an empty std::function throws, so each hook is tested before use.
    if (hooks.chooseColor) {
        hooks.chooseColor(colorIndex);
    }
}

void LevelManager::StopChoosingColor() {
    if (hooks.stopChoosingColor) {
        hooks.stopChoosingColor();
    }
}

void LevelManager::ToggleSmashing(bool isHolding) {
    if (hooks.toggleSmashing) {
        hooks.toggleSmashing(isHolding);
    }
}

void LevelManager::EnterTrophyRoom() {
    // The hook's result decides: true means it has taken over and no scene is loaded here. An
    // unset hook or a false result loads scene 1 directly.
    if (!hooks.enterTrophyRoom || !hooks.enterTrophyRoom()) {
        world().LoadScene(1);
    }
}

void LevelManager::CrushOneBig() {
    if (hooks.crushOneBig) {
        hooks.crushOneBig();
    }
}

void LevelManager::StartNextLevel() {
    engine::LogDebug("Burada");
    if (GameManager* game = GameManager::instance.GetLive()) {
        // Advances only the level in memory; unlike GameManager::LevelUp, it does not write the
        // saved level. The number has to change before RestartScene, since the reloaded scene
        // picks its template from it.
        game->level = GameManager::NextLevel(game->level);
        game->RestartScene();
    }
}

void LevelManager::ActivateConfetti() {
    CameraManager* rig = CameraManager::instance.GetLive();
    // The count is tested before child(0) is taken, so a rig without children simply plays
    // nothing, as does a first child without a particle system.
    if (!rig || rig->object().childCount() == 0) {
        return;
    }
    if (auto* confetti = rig->object().child(0).Get<engine::ParticleSystem>()) {
        confetti->Play();
    }
}

} // namespace BriskTemplate

// The per-scene director of one level: it instantiates the level template that belongs to the
// current level number, raises the start event, reports the end of the level exactly once,
// and passes the level's UI controls on to the level controller.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"

namespace BriskTemplate {

class LevelManager : public engine::Component {
public:
    struct SkyboxColor {
        engine::Color topColor{1, 1, 1, 1};
        engine::Color bottomColor{1, 1, 1, 1};
        static void Describe(engine::Schema<SkyboxColor>& s) {
            s.Field("topColor", &SkyboxColor::topColor)
                .Doc("Colour at the top of the custom skybox");
            s.Field("bottomColor", &SkyboxColor::bottomColor)
                .Doc("Colour at the bottom of the custom skybox");
        }
    };
    enum class KnifeType {
        simpleKnife = 0,
        butcherKnife = 1,
        katana = 2,
        chainsaw = 3,
        chainSword = 4,
        handSaw = 5
    };

    bool isMakingCreativeVideo = false;
    engine::Color cupColor{1, 1, 1, 1};
    SkyboxColor skyboxColor;
    KnifeType knifeType = KnifeType::simpleKnife;
    bool ios = false;
    float cutSpeedFactor = 2;
    engine::AssetRef<engine::Material> sandCuttingIn;
    engine::AssetRef<engine::Material> sandCuttingInIOS;
    engine::AssetRef<engine::Material> sandCuttingOut;
    engine::AssetRef<engine::Material> sandCuttingOutIOS;
    int skyboxIndex = 0;
    std::vector<engine::AssetRef<engine::Material>> skyboxMaterials;
    /// Where the failure panel shows the picture of the object asked for, from the panel's
    /// middle (in reference pixels).
    engine::Vec2 failedObjectPosition{395, -451};
    /// True once the level has ended (first Success or Fail).
    bool isGameActive = false;
    engine::Event startEvent;
    engine::BoolEvent endGameEvent;

    static engine::Ref<LevelManager> instance;

    /// What the level's buttons and its end reach above the shell: the level controller and
    /// the end panel. The shell knows no stage and no panel, so the game's registration sets
    /// these once; one left unset does nothing, as in a scene without a level controller.
    struct Hooks {
        std::function<void(int colorIndex)> chooseColor;
        std::function<void()> stopChoosingColor;
        std::function<void(bool isHolding)> toggleSmashing;
        std::function<void()> crushOneBig;
        /// Takes the player to the trophy room the level's way; false when there is no level
        /// controller to do it.
        std::function<bool()> enterTrophyRoom;
        /// Puts the picture of the object asked for on the failure panel, `position` from the
        /// panel's middle.
        std::function<void(engine::Vec2 position)> showFailedObject;
    };
    static Hooks hooks;

    static void Describe(engine::Schema<LevelManager>& s);
    void OnCreate() override;
    void OnStart() override { ConstructLevel(); }

    void ConstructLevel();
    void StartGame();
    void Success();
    void Fail();
    void ChooseColor(int colorIndex);
    void StopChoosingColor();
    void ToggleSmashing(bool isHolding);
    void CrushOneBig();
    /// The success button of a level that ends in scene 0: the level controller's way to the
    /// trophy room, or straight there when the scene holds no controller.
    void EnterTrophyRoom();
    void StartNextLevel();
    void ActivateConfetti();

    /// "levels/level-N" (scene 0) or "levels/level-N-2" (scene 2) for the current level.
    static std::string TemplatePath(int sceneIndex, int templateNumber);

    /// A template to build instead of the level loop's whenever scene `templateOverrideScene`
    /// constructs its level (`sandart --template`); empty for none. Set before scenes load.
    static std::string templateOverride;
    static int templateOverrideScene;
    /// The template this manager instantiated, or "" (for the developer overlay).
    const std::string& templatePath() const { return _templatePath; }

private:
    std::string _templatePath;
    bool _started = false; // the start panel stays clickable while it fades: start only once
};

std::span<const engine::EnumEntry> EnumEntries(LevelManager::KnifeType);

} // namespace BriskTemplate

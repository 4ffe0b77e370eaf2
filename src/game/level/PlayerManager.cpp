#include "game/level/PlayerManager.h"

#include <string>

#include "engine/content/Assets.h"
#include "engine/geometry/Sliceable.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "game/layers/DraggableObject.h"
#include "game/layers/FlagPart.h"
#include "game/level/GlassMesh.h"
#include "game/shell/CameraManager.h"
#include "game/shell/DataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/InputManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"
#include "platform/device/Haptics.h"

using BriskTemplate::CameraManager;
using BriskTemplate::GameManager;
using BriskTemplate::InputManager;
using BriskTemplate::LevelManager;
using BriskTemplate::UIManager;

engine::Ref<PlayerManager> PlayerManager::instance;

namespace {

/// The knife holder's two groups of models (off iOS, on iOS); null where the holder lacks one.
struct KnifeGroups {
    engine::SceneObject* a = nullptr;
    engine::SceneObject* b = nullptr;
};

KnifeGroups KnifeGroupsOf(const engine::AudioSource* holder) {
    KnifeGroups groups;
    if (holder) {
        const engine::SceneObject& o = holder->object();
        groups.a = o.childCount() > 0 ? &o.child(0) : nullptr;
        groups.b = o.childCount() > 1 ? &o.child(1) : nullptr;
    }
    return groups;
}

std::string Count(size_t n) { return std::to_string(n); }

/// The load-time checks of a template: each names the field whose value would leave the
/// player stuck somewhere in the level.
std::string CheckLevel(const PlayerManager& p) {
    if (p.colors.size() < 3) {
        return "colors: the three colour buttons need three colours, got " + Count(p.colors.size());
    }
    if (p.requiredColors.size() < 3) {
        return "requiredColors: a level asks for three colours, got " +
               Count(p.requiredColors.size());
    }
    for (int c : p.requiredColors) {
        if (c < 0 || c >= static_cast<int>(p.colors.size())) {
            return "requiredColors: " + std::to_string(c) + " is not an index of colors";
        }
    }
    if (p.glassMeshes.empty()) {
        return "glassMeshes: needs at least one filling (the first is read when the level runs)";
    }
    if (!p.isOneBigSand && !p.laser) {
        // A glass level pours two layers; a quota of none or less would never let the
        // pressing begin, or would begin it at once.
        if (p.requiredPourAmounts.size() < 2) {
            return "requiredPourAmounts: a glass level needs a quota for each of its two layers, got " +
                   Count(p.requiredPourAmounts.size());
        }
        for (size_t i = 0; i < p.requiredPourAmounts.size(); ++i) {
            if (p.requiredPourAmounts[i] <= 0) {
                return "requiredPourAmounts[" + Count(i) + "]: must be greater than 0, got " +
                       std::to_string(p.requiredPourAmounts[i]);
            }
        }
    }
    if (p.isOneBigSand && p.flagParts.size() < 3) {
        return "flagParts: a one-big-sand level drops three sand layers, got " +
               Count(p.flagParts.size());
    }
    if (p.isOneBigSand || !p.laser) {
        // Both kinds that end in a cutting stage count their cuts by these children.
        if (!p.cutPoints) {
            return "cutPoints: the cutting stage needs its cut points";
        }
        if (p.cutPoints->childCount() == 0) {
            return "cutPoints: " + p.cutPoints->Path() + " has no children, so there is no cut to make";
        }
    }
    if (p.laser) {
        // A shattering level shatters only once every layer it counts has been pressed, and
        // can only press layers it has.
        if (p.totalProcessAmount < 1 || p.totalProcessAmount > static_cast<int>(p.flagParts.size())) {
            return "totalProcessAmount: must be between 1 and the " + Count(p.flagParts.size()) +
                   " layers of flagParts, got " + std::to_string(p.totalProcessAmount);
        }
        if (!p.fracturedSubstance || p.fracturedSubstance->childCount() < 4) {
            return "fracturedSubstance: needs a group of pieces per layer and the whole block "
                   "(four children)";
        }
        if (p.draggableObjects) {
            for (int i = 0; i < p.draggableObjects->childCount(); ++i) {
                const engine::SceneObject& o = p.draggableObjects->child(i);
                if (!o.Get<DraggableObject>()) {
                    return "draggableObjects: " + o.Path() +
                           " has no DraggableObject, so it could never be placed";
                }
            }
        }
    }
    if (!p.katanaChildAS) {
        return "katanaChildAS: the knife holder is missing";
    }
    const KnifeGroups groups = KnifeGroupsOf(p.katanaChildAS.Get());
    if (!groups.a || !groups.b) {
        return "katanaChildAS: the knife holder " + p.katanaChildAS->object().Path() +
               " needs two groups of knife models (children 0 and 1)";
    }
    if (groups.b->childCount() < groups.a->childCount()) {
        return "katanaChildAS: knife group B " + groups.b->Path() + " has " +
               std::to_string(groups.b->childCount()) + " models, fewer than group A's " +
               std::to_string(groups.a->childCount());
    }
    if (p.activeKnifeIndex < 0 || p.activeKnifeIndex >= groups.a->childCount()) {
        return "activeKnifeIndex: must name one of the " + std::to_string(groups.a->childCount()) +
               " knife models of " + groups.a->Path() + ", got " + std::to_string(p.activeKnifeIndex);
    }
    return {};
}

} // namespace

void PlayerManager::SubstanceColors::Describe(engine::Schema<SubstanceColors>& s) {
    s.Field("initialBaseColor", &SubstanceColors::initialBaseColor);
    s.Field("initialAmbientColor", &SubstanceColors::initialAmbientColor);
    s.Field("pressedInitialBaseColor", &SubstanceColors::pressedInitialBaseColor);
    s.Field("pressedInitialAmbientColor", &SubstanceColors::pressedInitialAmbientColor);
    s.Field("pressedFinalAmbientColor", &SubstanceColors::pressedFinalAmbientColor);
}

void PlayerManager::Describe(engine::Schema<PlayerManager>& s) {
    s.Field("isOneBigSand", &PlayerManager::isOneBigSand);
    s.Field("defaultPainterHeight", &PlayerManager::defaultPainterHeight);
    s.Field("sliceBendDeformer", &PlayerManager::sliceBendDeformer);
    s.Field("secondSandLayerIndex", &PlayerManager::secondSandLayerIndex);
    s.Field("sliceRayPoint", &PlayerManager::sliceRayPoint);
    s.Field("realCameraTarget", &PlayerManager::realCameraTarget);
    s.Field("activeKnifeIndex", &PlayerManager::activeKnifeIndex);
    s.Field("katanaAS", &PlayerManager::katanaAS);
    s.Field("katanaChildAS", &PlayerManager::katanaChildAS);
    s.Field("oneBigSliceableFinalScale", &PlayerManager::oneBigSliceableFinalScale);
    s.Field("paintedSliceableMeshFinalScale", &PlayerManager::paintedSliceableMeshFinalScale);
    s.Field("defaultPaintersOneBig", &PlayerManager::defaultPaintersOneBig);
    s.Field("oneBigSliceable", &PlayerManager::oneBigSliceable);
    s.Field("lastObjectPos", &PlayerManager::lastObjectPos);
    s.Field("lastObjectEuler", &PlayerManager::lastObjectEuler);
    s.Field("pressPointsY", &PlayerManager::pressPointsY);
    s.Field("lastCutPoint", &PlayerManager::lastCutPoint);
    s.Field("paintedSliceableMeshFinalRotation", &PlayerManager::paintedSliceableMeshFinalRotation);
    s.Field("katanaClampValue", &PlayerManager::katanaClampValue);
    s.Field("isCutting", &PlayerManager::isCutting);
    s.Field("canCut", &PlayerManager::canCut);
    s.Field("cutPoints", &PlayerManager::cutPoints);
    s.Field("finalObject", &PlayerManager::finalObject);
    s.Field("insidePaintHelper", &PlayerManager::insidePaintHelper);
    s.Field("insidePaintHelper2", &PlayerManager::insidePaintHelper2);
    s.Field("finalObjects", &PlayerManager::finalObjects);
    s.Field("cutObjects", &PlayerManager::cutObjects);
    s.Field("katana", &PlayerManager::katana);
    s.Field("cameraCutTarget", &PlayerManager::cameraCutTarget);
    s.Field("paintedSliceableMesh", &PlayerManager::paintedSliceableMesh);
    s.Field("finalPaintedSliceableMesh", &PlayerManager::finalPaintedSliceableMesh);
    s.Field("defaultPainter", &PlayerManager::defaultPainter);
    s.Field("presserRadiuses", &PlayerManager::presserRadiuses);
    s.Field("presserSensitivity", &PlayerManager::presserSensitivity);
    s.Field("pulseEffect", &PlayerManager::pulseEffect);
    s.Field("glassMeshes", &PlayerManager::glassMeshes);
    s.Field("currentGlassMesh", &PlayerManager::currentGlassMesh);
    s.Field("glassMeshDissolveEffects", &PlayerManager::glassMeshDissolveEffects);
    s.Field("onPressed", &PlayerManager::onPressed);
    s.Field("onCrushedCompletely", &PlayerManager::onCrushedCompletely);
    s.Field("onStopPainting", &PlayerManager::onStopPainting);
    s.Field("presserNew", &PlayerManager::presserNew);
    s.Field("requiredPourAmounts", &PlayerManager::requiredPourAmounts);
    s.Field("pouredAmount", &PlayerManager::pouredAmount);
    s.Field("floorColliders", &PlayerManager::floorColliders);
    s.Field("requiredColors", &PlayerManager::requiredColors);
    s.Field("chosenColors", &PlayerManager::chosenColors);
    s.Field("shatteredObjectMaterials", &PlayerManager::shatteredObjectMaterials);
    s.Field("colors", &PlayerManager::colors);
    s.Field("lastObjectColors", &PlayerManager::lastObjectColors);
    s.Field("substances", &PlayerManager::substances);
    s.Field("flagParts", &PlayerManager::flagParts);
    s.Field("fracturedSubstance", &PlayerManager::fracturedSubstance);
    s.Field("presser", &PlayerManager::presser);
    s.Field("substanceSpawnPoint", &PlayerManager::substanceSpawnPoint);
    s.Field("currentSubstanceIndex", &PlayerManager::currentSubstanceIndex);
    s.Field("totalProcessAmount", &PlayerManager::totalProcessAmount);
    s.Field("canBeProcessed", &PlayerManager::canBeProcessed);
    s.Field("laser", &PlayerManager::laser);
    s.Field("kap", &PlayerManager::kap);
    s.Field("draggableObjects", &PlayerManager::draggableObjects);
    s.Field("draggedObjectAmount", &PlayerManager::draggedObjectAmount);
    s.Field("finalObjectImage", &PlayerManager::finalObjectImage);
    s.Field("currentSandLayer", &PlayerManager::currentSandLayer);
    s.Field("cutIndex", &PlayerManager::cutIndex);
    s.Field("isShattering", &PlayerManager::isShattering);
    s.Field("isShattered", &PlayerManager::isShattered);
    s.Field("canPickColor", &PlayerManager::canPickColor);
    s.Field("draggableObjectAmount", &PlayerManager::draggableObjectAmount);
    s.Field("smallPartsIndex", &PlayerManager::smallPartsIndex);
    s.Field("sandContainer", &PlayerManager::sandContainer);
    s.Field("isHolding", &PlayerManager::isHolding);
    s.Field("pouredAmounts", &PlayerManager::pouredAmounts);
    s.Field("paintedSliceableMeshStartPos", &PlayerManager::paintedSliceableMeshStartPos);
    s.Field("lastPourTime", &PlayerManager::lastPourTime);
    s.Field("canPour", &PlayerManager::canPour);
    s.Field("isPourOnCD", &PlayerManager::isPourOnCD);
    s.Field("shakeDuration", &PlayerManager::shakeDuration);
    s.Field("shakeElapsedTime", &PlayerManager::shakeElapsedTime);
    s.Field("showStageHints", &PlayerManager::showStageHints);
    s.Rule(CheckLevel);

    s.Method("OnStartGame", &PlayerManager::OnStartGame);
    s.Method("OnPress", &PlayerManager::OnPress);
    s.Method("OnRelease", &PlayerManager::OnRelease);
    s.Method("CheckSuccess", &PlayerManager::CheckSuccess);
    s.Method("PlaceDraggableObject", &PlayerManager::PlaceDraggableObject);
    s.Method("EnterTrophyRoom", &PlayerManager::EnterTrophyRoom);
    s.Method("ChooseColor", &PlayerManager::ChooseColor);
    s.Method("StopPour", &PlayerManager::StopPour);
    s.Method("ToggleSmashing", &PlayerManager::ToggleSmashing);
    s.Method("CrushOneBig", &PlayerManager::CrushOneBig);
    s.Method("ActivateOneBigCrushing", &PlayerManager::ActivateOneBigCrushing);
    s.Method("CompleteCrushingOneBig", &PlayerManager::CompleteCrushingOneBig);
}

void PlayerManager::OnCreate() {
    if (!instance.IsLive()) {
        instance = this;
    }
}

void PlayerManager::OnStart() {
    world().time.SetTimeScale(kLevelTimeScale);
    im = InputManager::instance.GetLive();
    um = UIManager::instance.GetLive();
    if (paintedSliceableMesh) {
        paintedSliceableMeshStartPos = paintedSliceableMesh->transform().position();
    }
    pouredAmounts.assign(3, 0);
    LevelManager* level = LevelManager::instance.GetLive();
    if (level) {
        level->startEvent.AddListener([this] { OnStartGame(); }, this);
    }
    if (um && um->colorPanel && um->colorPanel->object().childCount() > 0) {
        const engine::SceneObject& swatches = um->colorPanel->object().child(0);
        for (int i = 0; i < 3 && i < swatches.childCount(); ++i) {
            if (engine::Image* swatch = swatches.child(i).Get<engine::Image>()) {
                swatch->color = colors[static_cast<size_t>(i)];
            }
        }
    }
    if (InputManager* input = InputManager::instance.GetLive()) {
        input->onPress.AddListener([this] { OnPress(); }, this);
        input->onRelease.AddListener([this] { OnRelease(); }, this);
    }
    if (laser) {
        laser->onEndReached.AddListener([this](double percent) { OnShatterCompleted(percent); }, this);
    }
    chosenColors.assign(3, 0);
    if (draggableObjects) {
        draggableObjectAmount = draggableObjects->childCount();
    }
    if (um && um->finalObject && um->finalObject->object().childCount() > 0) {
        if (engine::Image* picture = um->finalObject->object().child(0).Get<engine::Image>()) {
            picture->sprite = finalObjectImage;
        }
    }
    Decorate();

    engine::SceneObject& container = world().CreateObject("sand-container");
    container.transform().SetPositionAndRotation({0, 0, 0}, engine::Quat(1, 0, 0, 0));
    sandContainer = &container;
    currentGlassMesh = glassMeshes.empty() ? engine::Ref<GlassMesh>() : glassMeshes[0];

    if (laser) {
        MakeShatteringSounds();
        // The template says that this level presses layers; each press waits for its layer's
        // colour, so that a stray touch can neither press before the start nor press a layer
        // in a colour nobody chose.
        canBeProcessed = false;
    }
    if (um) {
        // A glass level pours while a colour is held; the other kinds take a colour by a tap.
        const bool byTap = isOneBigSand || laser;
        for (engine::Button* button : {um->colorButton0.Get(), um->colorButton1.Get(), um->colorButton2.Get()}) {
            if (!button) {
                continue;
            }
            button->SetEnabled(byTap);
            if (engine::PointerTrigger* trigger = button->object().Get<engine::PointerTrigger>()) {
                trigger->SetEnabled(!byTap);
            }
        }
    }
    if (isOneBigSand) {
        if (CameraManager* rig = CameraManager::instance.GetLive()) {
            rig->offset = {8.54f, 5.3f, -8.34f};
            rig->transform().SetPosition({0, 4, -20.64f});
            rig->transform().SetEulerAngles({5, 0, 0});
        }
    }
    ChooseKnife();
}

void PlayerManager::Decorate() {
    const LevelManager* level = LevelManager::instance.GetLive();
    if (!level) {
        return;
    }
    if (level->isMakingCreativeVideo) {
        engine::Material* sky = nullptr;
        if (engine::AssetLibrary* library = engine::AssetLibrary::CurrentOrNull()) {
            std::string error;
            sky = library->Get<engine::Material>(kCustomSkyboxPath, &error);
            if (!sky) {
                engine::LogDiagnostic("PlayerManager: " + error);
            }
        }
        if (sky) {
            engine::TheRenderSettings().skybox = sky;
        }
        std::vector<engine::Renderer*> renderers;
        if (kap) {
            if (kap->childCount() > 0) {
                kap->child(0).SetActive(true);
            }
            kap->GetAllInChildren(renderers, false);
        } else if (!glassMeshes.empty() && glassMeshes[0]) {
            engine::SceneObject* holder = glassMeshes[0]->object().parent();
            engine::SceneObject* vessel = holder ? holder->parent() : nullptr;
            if (vessel) {
                std::vector<engine::MeshRenderer*> meshes;
                vessel->GetAllInChildren(meshes, false);
                renderers.assign(meshes.begin(), meshes.end());
            }
        }
        for (engine::Renderer* r : renderers) {
            if (engine::Material* own = r->material()) {
                own->SetColor(level->cupColor);
            }
        }
        if (sky) {
            sky->SetColor("_Color1", level->skyboxColor.bottomColor);
            sky->SetColor("_Color2", level->skyboxColor.topColor);
        }
    } else if (kap && kap->childCount() > 0) {
        const int shown = level->skyboxIndex >= 0 && level->skyboxIndex < kap->childCount() ? level->skyboxIndex : 0;
        kap->child(shown).SetActive(true);
    }
}

void PlayerManager::ChooseKnife() {
    const KnifeGroups groups = KnifeGroupsOf(katanaChildAS.Get());
    if (!groups.a || !groups.b) {
        return;
    }
    for (int i = 0; i < groups.a->childCount(); ++i) {
        groups.a->child(i).SetActive(false);
        if (i < groups.b->childCount()) {
            groups.b->child(i).SetActive(false);
        }
    }
    const LevelManager* level = LevelManager::instance.GetLive();
    const bool ios = level && level->ios;
    if (level && finalPaintedSliceableMesh) {
        if (engine::Sliceable* slicer = finalPaintedSliceableMesh->Get<engine::Sliceable>()) {
            slicer->SetCutFaceMaterial(ios ? level->sandCuttingInIOS.get() : level->sandCuttingIn.get());
        }
    }
    groups.a->SetActive(!ios);
    groups.b->SetActive(ios);
    engine::SceneObject& chosen = ios ? *groups.b : *groups.a;
    const int k = level && level->isMakingCreativeVideo ? static_cast<int>(level->knifeType) : activeKnifeIndex;
    if (k >= 0 && k < chosen.childCount()) {
        chosen.child(k).SetActive(true);
    } else {
        // The presentation's knife type may name a model this holder lacks; show none
        // rather than read past the holder's children.
        engine::LogDiagnostic("PlayerManager: knife " + std::to_string(k) + " is not a model of " +
                              chosen.Path());
    }
}

void PlayerManager::Update() {
    if (isShattering && laser && laser->object().activeSelf() && laser->follow) {
        Shake();
    }
}

void PlayerManager::OnStartGame() {
    canPickColor = true;
    if (um && um->colorPanel) {
        um->colorPanel->object().SetActive(true);
    }
    if (laser) {
        ShowTarget(); // this level is judged on its colours: the player must see them
    }
    RefreshHints();
}

void PlayerManager::ShowTarget() {
    engine::RectLayout* target = um ? um->finalObject.GetLive() : nullptr;
    if (!target) {
        return;
    }
    target->object().SetActive(true);
    // Under the picture, the colours asked for, first layer first, as the buttons show them.
    engine::SceneObject& picture = target->object();
    engine::SceneObject* chips = picture.childCount() > 1 ? &picture.child(1) : nullptr;
    for (int i = 0; chips && i < chips->childCount() && i < static_cast<int>(requiredColors.size());
         ++i) {
        const int c = requiredColors[static_cast<size_t>(i)];
        engine::Image* chip = chips->child(i).Get<engine::Image>();
        if (chip && c >= 0 && c < static_cast<int>(colors.size())) {
            chip->color = colors[static_cast<size_t>(c)];
        }
    }
}

void PlayerManager::OnPress() {
    if (!isShattering) {
        // The layer press of a shattering level; it ends at once unless a press is allowed
        // and layers remain, so every kind of level may start it.
        StartRoutine(Press());
        return;
    }
    if (isShattered || !laser) {
        return;
    }
    DismissHint(); // the player holds, as the laser stage's instruction asks
    if (!laser->object().activeSelf()) {
        for (size_t i = 0; i < shatteredObjectMaterials.size() && i < chosenColors.size(); ++i) {
            const int chosen = chosenColors[i];
            if (shatteredObjectMaterials[i] && chosen >= 0 && chosen < static_cast<int>(lastObjectColors.size())) {
                shatteredObjectMaterials[i]->SetColor(lastObjectColors[static_cast<size_t>(chosen)]);
            }
        }
        laser->object().SetActive(true);
    }
    laser->follow = true;
    OnLaserHeld(true);
}

void PlayerManager::OnRelease() {
    if (isShattering && laser) {
        laser->follow = false;
        if (!isShattered) {
            OnLaserHeld(false);
        }
    }
}

void PlayerManager::Shake() {
    shakeDuration -= world().time.deltaTime();
    if (shakeDuration > 0) {
        return;
    }
    engine::Random& random = world().random;
    shakeDuration = random.Range(0, 0.2f);
    const float force = random.Range(0.1f, 0.3f);
    const float duration = random.Range(0.1f, 0.3f);
    if (CameraManager* rig = CameraManager::instance.GetLive()) {
        rig->Shake(force, duration);
    }
    // Each jolt of the camera is a knock of the laser on the block: a light tap with it.
    const BriskTemplate::DataManager* data = BriskTemplate::DataManager::instance.GetLive();
    if (data && data->vibration) {
        platform::Haptics::Current().Light();
    }
}

void PlayerManager::CheckSuccess() {
    LevelManager* level = LevelManager::instance.GetLive();
    if (!level) {
        return;
    }
    for (size_t i = 0; i < 3; ++i) {
        const int required = i < requiredColors.size() ? requiredColors[i] : -1;
        const int chosen = i < chosenColors.size() ? chosenColors[i] : -2;
        if (required != chosen) {
            level->Fail();
            return;
        }
    }
    level->Success();
}

void PlayerManager::PlaceDraggableObject() {
    OnObjectPlaced();
    ++draggedObjectAmount;
    if (draggedObjectAmount == draggableObjectAmount) {
        CheckSuccess();
    }
}

void PlayerManager::EnterTrophyRoom() {
    engine::KillAllTweens();
    world().LoadScene(1);
}

engine::Template* PlayerManager::smoothCube() const { return engine::LoadTemplate(kSandPiecePath); }

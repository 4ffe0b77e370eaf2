/*
 * Runs a level from the checks on its template to the verdict on its colours, and holds the state
 * that layers and fillings read. Three kinds of level share the class: `isOneBigSand`, those with
 * a `laser`, and glass levels with neither. OnStart connects input, interface and laser and
 * prepares the stages; OnStartGame opens the colour choice; presses and releases then drive the
 * layer press or the laser. CheckSuccess ends the level by comparing chosen with required colours.
 * The interface's buttons reach the live controller through the hooks set in ConnectLevelButtons.
 */
#include "game/level/PlayerManager.h"

#include <string>

#include "engine/content/Assets.h"
#include "engine/geometry_components/Sliceable.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "game/level/DraggableObject.h"
#include "game/level/FlagPart.h"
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

// Layers, fillings and button hooks find the controller through this. Read it with GetLive(),
// since it can name a controller that is gone, or none.
engine::Ref<PlayerManager> PlayerManager::instance;
bool PlayerManager::waitCutObjectMoveX = false;

namespace {

/// The knife holder's two groups of models (off iOS, on iOS); null where the holder lacks one.
struct KnifeGroups {
    engine::SceneObject* a = nullptr;
    engine::SceneObject* b = nullptr;
};

// The groups are taken by position, so the order of the holder's children matters. Each group is
// tested on its own, and a null holder leaves both null.
KnifeGroups KnifeGroupsOf(const engine::AudioSource* holder) {
    KnifeGroups groups;
    if (holder) {
        const engine::SceneObject& o = holder->object();
        groups.a = o.childCount() > 0 ? &o.child(0) : nullptr;
        groups.b = o.childCount() > 1 ? &o.child(1) : nullptr;
    }
    return groups;
}

std::string Count(size_t n) {
    return std::to_string(n);
}

/// The load-time checks of a template: each names the field whose value would leave the
/// player stuck somewhere in the level.
std::string CheckLevel(const PlayerManager& p) {
    // The checks run in order and the first one that fails is reported. OnStart reads colors[0] to
    // colors[2] without a test of its own and relies on this one.
    if (p.colors.size() < 3) {
        return "colors: the three colour buttons need three colours, got " + Count(p.colors.size());
    }
    // CheckSuccess compares three entries and puts -1 in place of a missing one, which matches no
    // palette index, so a shorter list could not be won.
    if (p.requiredColors.size() < 3) {
        return "requiredColors: a level asks for three colours, got " +
               Count(p.requiredColors.size());
    }
    for (int c : p.requiredColors) {
        // With three colours in the palette the accepted values are 0, 1 and 2.
        if (c < 0 || c >= static_cast<int>(p.colors.size())) {
            return "requiredColors: " + std::to_string(c) + " is not an index of colors";
        }
    }
    if (p.glassMeshes.empty()) {
        return "glassMeshes: needs at least one filling (the first is read when the level runs)";
    }
    // Neither one big block nor a laser means a glass level, the only kind with pour quotas.
    if (!p.isOneBigSand && !p.laser) {
        // A glass level pours two layers; a quota of none or less would never let the
        // pressing begin, or would begin it at once.
        if (p.requiredPourAmounts.size() < 2) {
            return "requiredPourAmounts: a glass level needs a quota for each of its two layers, "
                   "got " +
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
        // A group without children is rejected as firmly as a missing one, because the number of
        // children is the number of cuts.
        if (p.cutPoints->childCount() == 0) {
            return "cutPoints: " + p.cutPoints->Path() +
                   " has no children, so there is no cut to make";
        }
    }
    if (p.laser) {
        // A shattering level shatters only once every layer it counts has been pressed, and
        // can only press layers it has.
        if (p.totalProcessAmount < 1 ||
            p.totalProcessAmount > static_cast<int>(p.flagParts.size())) {
            // With three layers in `flagParts`, 1 to 3 pass while 0 and 4 are rejected.
            return "totalProcessAmount: must be between 1 and the " + Count(p.flagParts.size()) +
                   " layers of flagParts, got " + std::to_string(p.totalProcessAmount);
        }
        if (!p.fracturedSubstance || p.fracturedSubstance->childCount() < 4) {
            return "fracturedSubstance: needs a group of pieces per layer and the whole block "
                   "(four children)";
        }
        // The group itself is optional. Each child in it counts towards the number to be placed,
        // though, so one that cannot be dragged would keep that number from being reached.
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
    // Both groups are indexed by the same knife number, so B needs at least as many models as A.
    // Extra models in B are allowed.
    if (groups.b->childCount() < groups.a->childCount()) {
        return "katanaChildAS: knife group B " + groups.b->Path() + " has " +
               std::to_string(groups.b->childCount()) + " models, fewer than group A's " +
               std::to_string(groups.a->childCount());
    }
    // Tested against group A alone: the check before has shown that B is no smaller, so the index
    // fits both.
    if (p.activeKnifeIndex < 0 || p.activeKnifeIndex >= groups.a->childCount()) {
        return "activeKnifeIndex: must name one of the " + std::to_string(groups.a->childCount()) +
               " knife models of " + groups.a->Path() + ", got " +
               std::to_string(p.activeKnifeIndex);
    }
    // An empty text is the answer for a template that passes.
    return {};
}

} // namespace

void PlayerManager::SubstanceColors::Describe(engine::Schema<SubstanceColors>& s) {
    s.Field("initialBaseColor", &SubstanceColors::initialBaseColor)
        .Doc("Base colour of the layer before pressing");
    s.Field("initialAmbientColor", &SubstanceColors::initialAmbientColor)
        .Doc("Ambient colour of the layer before pressing");
    s.Field("pressedInitialBaseColor", &SubstanceColors::pressedInitialBaseColor)
        .Doc("Base colour of the pressed layer when the press begins");
    s.Field("pressedInitialAmbientColor", &SubstanceColors::pressedInitialAmbientColor)
        .Doc("Ambient colour of the pressed layer when the press begins");
    s.Field("pressedFinalAmbientColor", &SubstanceColors::pressedFinalAmbientColor)
        .Doc("Ambient colour the pressed layer fades to");
}

void PlayerManager::Describe(engine::Schema<PlayerManager>& s) {
    s.Field("isOneBigSand", &PlayerManager::isOneBigSand)
        .Doc("A one-big-sand level: three layers dropped by a tap and crushed");
    s.Field("defaultPainterHeight", &PlayerManager::defaultPainterHeight)
        .Doc("Height step per sand layer of the base-colour painter");
    s.Field("sliceBendDeformer", &PlayerManager::sliceBendDeformer)
        .Doc("Bend deformer of the part being cut away (made by the cutting for each cut)");
    s.Field("secondSandLayerIndex", &PlayerManager::secondSandLayerIndex)
        .Doc("Cut index from which the cut faces show the inside of sand layer 1 (glass levels)");
    s.Field("sliceRayPoint", &PlayerManager::sliceRayPoint)
        .Doc("Origin of the upward ray that finds the part to bend");
    s.Field("realCameraTarget", &PlayerManager::realCameraTarget)
        .Doc("What the camera rig follows during the cutting");
    s.Field("activeKnifeIndex", &PlayerManager::activeKnifeIndex)
        .Doc("Knife model shown (its index in the knife holder's group)");
    s.Field("katanaAS", &PlayerManager::katanaAS)
        .Doc("The knife's sound; its object carries the knife blade");
    s.Field("katanaChildAS", &PlayerManager::katanaChildAS)
        .Doc("The cut sound; its object is the knife holder (child 0: models off iOS, child 1: on "
             "iOS)");
    s.Field("oneBigSliceableFinalScale", &PlayerManager::oneBigSliceableFinalScale)
        .Doc("Scale of the one big block during the cutting");
    s.Field("paintedSliceableMeshFinalScale", &PlayerManager::paintedSliceableMeshFinalScale)
        .Doc("Scale of the painted block during the cutting");
    s.Field("defaultPaintersOneBig", &PlayerManager::defaultPaintersOneBig)
        .Doc("Holder of up to three paint spheres that colour the one big block");
    s.Field("oneBigSliceable", &PlayerManager::oneBigSliceable)
        .Doc("The one big block of a one-big-sand level (with a paintable texture)");
    s.Field("lastObjectPos", &PlayerManager::lastObjectPos)
        .Doc("Local position of the finished object after the last cut");
    s.Field("lastObjectEuler", &PlayerManager::lastObjectEuler)
        .Doc("Local rotation (Euler degrees) of the finished object after the last cut");
    s.Field("pressPointsY", &PlayerManager::pressPointsY)
        .Doc("Per sand layer, the world height to which the glass presser first descends");
    s.Field("lastCutPoint", &PlayerManager::lastCutPoint)
        .Doc("Marker moved to the height of the next cut");
    s.Field("paintedSliceableMeshFinalRotation", &PlayerManager::paintedSliceableMeshFinalRotation)
        .Doc("Local rotation (Euler degrees) of the painted block during the cutting");
    s.Field("katanaClampValue", &PlayerManager::katanaClampValue)
        .Doc("World height of the knife when the cutting begins");
    s.Field("isCutting", &PlayerManager::isCutting).Doc("The cutting has begun (set by the game)");
    s.Field("canCut", &PlayerManager::canCut).Doc("A cut may be made now (set by the game)");
    s.Field("cutPoints", &PlayerManager::cutPoints)
        .Doc("Its children mark the heights of the cuts, one cut per child");
    s.Field("finalObject", &PlayerManager::finalObject)
        .Doc("The finished object shown at the end of the cutting");
    s.Field("insidePaintHelper", &PlayerManager::insidePaintHelper)
        .Doc("Painted inside of sand layer 0; its texture becomes the cut faces' texture");
    s.Field("insidePaintHelper2", &PlayerManager::insidePaintHelper2)
        .Doc("Painted inside of sand layer 1");
    s.Field("finalObjects", &PlayerManager::finalObjects)
        .Doc("Parent of the objects that move between cuts");
    s.Field("cutObjects", &PlayerManager::cutObjects)
        .Doc("Objects of the cutting stage, shown when it begins");
    s.Field("katana", &PlayerManager::katana).Doc("The knife");
    s.Field("cameraCutTarget", &PlayerManager::cameraCutTarget)
        .Doc("Parent the block to be cut joins for the cutting");
    s.Field("paintedSliceableMesh", &PlayerManager::paintedSliceableMesh)
        .Doc("Block the poured sand paints until the pressing stops it (glass levels)");
    s.Field("finalPaintedSliceableMesh", &PlayerManager::finalPaintedSliceableMesh)
        .Doc("Block that is cut in a glass level (it carries the slicer)");
    s.Field("defaultPainter", &PlayerManager::defaultPainter)
        .Doc("Paint sphere that lays the base colour of a sand layer");
    s.Field("presserRadiuses", &PlayerManager::presserRadiuses)
        .Doc("Per sand layer, the sideways offset of the glass presser");
    s.Field("presserSensitivity", &PlayerManager::presserSensitivity)
        .Doc("Per sand layer, the horizontal distance within which a press crushes a sand piece");
    s.Field("pulseEffect", &PlayerManager::pulseEffect)
        .Doc("Played at every press of the glass presser");
    s.Field("glassMeshes", &PlayerManager::glassMeshes).Doc("One vessel filling per sand layer");
    s.Field("currentGlassMesh", &PlayerManager::currentGlassMesh)
        .Doc("Vessel filling of the current sand layer (set by the game)");
    s.Field("glassMeshDissolveEffects", &PlayerManager::glassMeshDissolveEffects)
        .Doc("One dissolve animation per sand layer; it advances only while the player holds");
    s.Field("onPressed", &PlayerManager::onPressed)
        .Doc("Raised at each press of the glass presser");
    s.Field("onCrushedCompletely", &PlayerManager::onCrushedCompletely)
        .Doc("Raised after the eighth press of a pressing stage");
    s.Field("onStopPainting", &PlayerManager::onStopPainting)
        .Doc("Raised when the pressing stops the sand's painting");
    s.Field("presserNew", &PlayerManager::presserNew)
        .Doc("The glass presser (it carries the hit sound)");
    s.Field("requiredPourAmounts", &PlayerManager::requiredPourAmounts)
        .Doc("Per sand layer, the sand pieces to pour; each above 0 in a glass level");
    s.Field("pouredAmount", &PlayerManager::pouredAmount)
        .Doc("Sand pieces poured in the current layer (set by the game)");
    s.Field("floorColliders", &PlayerManager::floorColliders)
        .Doc("Per sand layer, the floor enabled when the layer begins");
    s.Field("requiredColors", &PlayerManager::requiredColors)
        .Doc("Palette indices the level asks for, one per layer (three)");
    s.Field("chosenColors", &PlayerManager::chosenColors)
        .Doc("Palette index chosen for each sand layer (set by the game)");
    s.Field("shatteredObjectMaterials", &PlayerManager::shatteredObjectMaterials)
        .Doc("Materials of the shattered object's parts (at most three)");
    s.Field("colors", &PlayerManager::colors)
        .Doc("The palette; entries 0 to 2 are the three colour buttons");
    s.Field("lastObjectColors", &PlayerManager::lastObjectColors)
        .Doc("Per palette index, the colour the shattered object's parts take");
    s.Field("substances", &PlayerManager::substances)
        .Doc("Per palette index, the material colours of a sand layer");
    s.Field("flagParts", &PlayerManager::flagParts)
        .Doc("Sand layers of one-big-sand and shattering levels, bottom first");
    s.Field("fracturedSubstance", &PlayerManager::fracturedSubstance)
        .Doc("Fractured form of the layers: child i per layer, child 3 for the whole");
    s.Field("presser", &PlayerManager::presser)
        .Doc("Layer presser of one-big-sand and shattering levels");
    s.Field("substanceSpawnPoint", &PlayerManager::substanceSpawnPoint).Doc("Not read");
    s.Field("currentSubstanceIndex", &PlayerManager::currentSubstanceIndex)
        .Doc("Index in flagParts of the current sand layer (set by the game)");
    s.Field("totalProcessAmount", &PlayerManager::totalProcessAmount)
        .Doc("Layers pressed in a shattering level");
    s.Field("canBeProcessed", &PlayerManager::canBeProcessed)
        .Doc("A press on the screen may start a layer press (set by the game)");
    s.Field("laser", &PlayerManager::laser)
        .Doc("Laser that moves along its path while the player holds (makes a shattering level)");
    s.Field("kap", &PlayerManager::kap)
        .Doc(
            "Vessel of one-big-sand and shattering levels, lowered out of view after the pressing");
    s.Field("draggableObjects", &PlayerManager::draggableObjects)
        .Doc("Its children are the objects to place after the shattering");
    s.Field("draggedObjectAmount", &PlayerManager::draggedObjectAmount)
        .Doc("Objects placed so far (set by the game)");
    s.Field("finalObjectImage", &PlayerManager::finalObjectImage)
        .Doc("Picture of the object asked for, shown in the HUD");
    s.Field("currentSandLayer", &PlayerManager::currentSandLayer)
        .Doc("Current sand layer of a glass level: 0, 1, 2 once both are done (set by the game)");
    s.Field("cutIndex", &PlayerManager::cutIndex).Doc("Cuts done so far (set by the game)");
    s.Field("isShattering", &PlayerManager::isShattering)
        .Doc("The laser stage is running (set by the game)");
    s.Field("isShattered", &PlayerManager::isShattered)
        .Doc("The laser has reached the end of its path (set by the game)");
    s.Field("canPickColor", &PlayerManager::canPickColor)
        .Doc("A colour may be chosen now (set by the game)");
    s.Field("draggableObjectAmount", &PlayerManager::draggableObjectAmount)
        .Doc("Number of objects to place (set from draggableObjects' children)");
    s.Field("smallPartsIndex", &PlayerManager::smallPartsIndex).Doc("Not read");
    s.Field("sandContainer", &PlayerManager::sandContainer).Doc("Parent of all poured sand pieces");
    s.Field("isHolding", &PlayerManager::isHolding)
        .Doc("The player holds the smash button (set by the game)");
    s.Field("pouredAmounts", &PlayerManager::pouredAmounts)
        .Doc("Sand pieces poured per palette index in the current layer (set by the game)");
    s.Field("paintedSliceableMeshStartPos", &PlayerManager::paintedSliceableMeshStartPos)
        .Doc("World position of paintedSliceableMesh at the start (set by the game)");
    s.Field("lastPourTime", &PlayerManager::lastPourTime)
        .Doc("Physics-clock time of the last pour (set by the game)");
    s.Field("canPour", &PlayerManager::canPour)
        .Doc("The running pour continues while true (set by the game)");
    s.Field("isPourOnCD", &PlayerManager::isPourOnCD)
        .Doc("The pour is cooling down (set by the game)");
    s.Field("shakeDuration", &PlayerManager::shakeDuration)
        .Doc("Seconds left until the next camera shake of the laser stage");
    s.Field("shakeElapsedTime", &PlayerManager::shakeElapsedTime).Doc("Not read");
    s.Field("showStageHints", &PlayerManager::showStageHints)
        .Doc("Teach every stage of this level with its instruction, whatever the level number");
    // A rule sees the whole object, so it can test fields against each other, such as
    // `activeKnifeIndex` against the models under the knife holder.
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
    // The first controller keeps the place for as long as it lives; a second one does not push it
    // out.
    if (!instance.IsLive()) {
        instance = this;
    }
    // Room made up front, so the list need not reallocate during play until it holds more than 256
    // pieces.
    _shatterPieces.reserve(256);
}

// Sets up the level in one pass: subscriptions, interface, vessel, sand container, buttons,
// camera, knife and the bodies for later stages. List sizes rest on CheckLevel, while the
// interface, the input and the optional parts of the template are tested before use.
void PlayerManager::OnStart() {
    world().time.SetTimeScale(kLevelTimeScale);
    im = InputManager::instance.GetLive();
    um = UIManager::instance.GetLive();
    if (paintedSliceableMesh) {
        // Stored before play begins, while the block still stands where the template put it.
        paintedSliceableMeshStartPos = paintedSliceableMesh->transform().position();
    }
    // Three counters, one for each colour button, that is for palette indices 0 to 2.
    pouredAmounts.assign(3, 0);
    LevelManager* level = LevelManager::instance.GetLive();
    if (level) {
        level->startEvent.AddListener([this] { OnStartGame(); }, this);
    }
    if (um && um->colorPanel && um->colorPanel->object().childCount() > 0) {
        // The swatches sit under the panel's first child in palette order, so child i takes
        // colors[i]. A panel with fewer than three swatches colours those it has.
        const engine::SceneObject& swatches = um->colorPanel->object().child(0);
        for (int i = 0; i < 3 && i < swatches.childCount(); ++i) {
            if (engine::Image* swatch = swatches.child(i).Get<engine::Image>()) {
                // No bounds test is needed: CheckLevel asks for at least three colours and i stops
                // at 2.
                swatch->color = colors[static_cast<size_t>(i)];
            }
        }
    }
    if (InputManager* input = InputManager::instance.GetLive()) {
        input->onPress.AddListener([this] { OnPress(); }, this);
        input->onRelease.AddListener([this] { OnRelease(); }, this);
    }
    // Only a shattering level has a laser; the end of its path leads to OnShatterCompleted.
    if (laser) {
        laser->onEndReached.AddListener([this](double percent) { OnShatterCompleted(percent); },
                                        this);
    }
    // All three layers start at palette index 0, so lookups by layer find a valid entry even
    // before the player has chosen.
    chosenColors.assign(3, 0);
    if (draggableObjects) {
        // Counted once, before play: a placed object leaves this group for the parent of its
        // place, so the number of children shrinks as the player goes on.
        draggableObjectAmount = draggableObjects->childCount();
    }
    if (um && um->finalObject && um->finalObject->object().childCount() > 0) {
        if (engine::Image* picture = um->finalObject->object().child(0).Get<engine::Image>()) {
            picture->sprite = finalObjectImage;
        }
    }
    Decorate();

    engine::SceneObject& container = world().CreateObject("sand-container");
    // At the origin and unrotated, so the container neither shifts nor turns the pieces put under
    // it.
    container.transform().SetPositionAndRotation({0, 0, 0}, engine::Quat(1, 0, 0, 0));
    sandContainer = &container;
    // Layer 0 is filled first. CheckLevel rejects an empty list, so the other branch only keeps
    // the index from being read without an entry.
    currentGlassMesh = glassMeshes.empty() ? engine::Ref<GlassMesh>() : glassMeshes[0];
    if (!isOneBigSand && !laser) {
        FillSandPieces();
    }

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
        for (engine::Button* button :
             {um->colorButton0.Get(), um->colorButton1.Get(), um->colorButton2.Get()}) {
            // A button the interface lacks is passed over; the remaining ones are still set up.
            if (!button) {
                continue;
            }
            // The button and the pointer trigger on the same object are switched opposite ways, so
            // a touch is answered by one of them only: a tap by the button, a hold by the trigger.
            button->SetEnabled(byTap);
            if (engine::PointerTrigger* trigger = button->object().Get<engine::PointerTrigger>()) {
                trigger->SetEnabled(!byTap);
            }
        }
    }
    if (isOneBigSand) {
        // A fixed viewpoint for this kind of level; for the other kinds the rig is left as it
        // stands here.
        if (CameraManager* rig = CameraManager::instance.GetLive()) {
            rig->offset = {8.54f, 5.3f, -8.34f};
            rig->transform().SetPosition({0, 4, -20.64f});
            rig->transform().SetEulerAngles({5, 0, 0});
        }
    }
    ChooseKnife();
    PrepareStages();
}

// Makes bodies, child slots and a texture entry ahead of the stages that use them. Nothing the
// player sees changes: the bodies are off, the reserved slots are only capacity and the texture
// stays the same.
void PlayerManager::PrepareStages() {
    // The glass press moves the painted block and each layer's filling as bodies: they get
    // them now, switched off, with their place in the simulation made.
    if (engine::SceneObject* block = paintedSliceableMesh.GetLive(); block && presserNew) {
        // The block comes first, then the object of each live filling; with two fillings that
        // makes three objects.
        std::vector<engine::SceneObject*> moved{block};
        for (const engine::Ref<GlassMesh>& glass : glassMeshes) {
            if (GlassMesh* g = glass.GetLive()) {
                moved.push_back(&g->object());
            }
        }
        for (engine::SceneObject* o : moved) {
            // An object that already carries a body from the template keeps it, so none ends up
            // with two.
            if (!o->Get<engine::RigidBody>()) {
                o->Add<engine::RigidBody>(false);
            }
        }
    }
    // The block to cut is put under the camera's cut target and, in a one-big-sand level,
    // then under the objects that step between cuts, where each cut leaves its slice first.
    const size_t cuts = cutPoints ? static_cast<size_t>(cutPoints->childCount()) : 0;
    if (engine::SceneObject* target = cameraCutTarget.GetLive()) {
        // One slot more than the children it has now, for the block that joins it.
        target->transform().ReserveChildren(static_cast<size_t>(target->childCount()) + 1);
    }
    if (engine::SceneObject* stepping = finalObjects.GetLive()) {
        // One slot for the block and one for each slice: with 2 children and 5 cut points the
        // reserve is 8.
        stepping->transform().ReserveChildren(static_cast<size_t>(stepping->childCount()) + 1 +
                                              cuts);
    }
    // The cut faces show the painted inside once the cutting is set up: their material has
    // the place of that texture from the start.
    if (const LevelManager* level = LevelManager::instance.GetLive()) {
        // The same choice by platform as in ChooseKnife, so the material prepared here is the one
        // the slicer puts on the cut faces.
        if (engine::Material* cutFace =
                (level->ios ? level->sandCuttingInIOS : level->sandCuttingIn).get()) {
            // Writes back the texture the material already has, which leaves its look alone.
            cutFace->SetMainTexture(cutFace->mainTexture());
        }
    }
}

// Dresses the level. For a presentation video it loads another skybox and recolours vessel and sky
// with the LevelManager's colours; otherwise it only shows one of the models under `kap`.
void PlayerManager::Decorate() {
    const LevelManager* level = LevelManager::instance.GetLive();
    ENGINE_ASSERT(level, "the LevelManager of scene 0 exists while a level runs");
    if (level->isMakingCreativeVideo) {
        // Stays null when there is no asset library or the material fails to load. The steps for
        // the sky are then skipped, while the vessel still takes its colour.
        engine::Material* sky = nullptr;
        if (engine::AssetLibrary* library = engine::AssetLibrary::CurrentOrNull()) {
            std::string error;
            sky = library->Get<engine::Material>(kCustomSkyboxPath, &error);
            if (!sky) {
                engine::LogDiagnostic("PlayerManager: " + error);
            }
        }
        if (sky) {
            engine::RenderSettings::Current().skybox = sky;
        }
        std::vector<engine::Renderer*> renderers;
        if (kap) {
            if (kap->childCount() > 0) {
                // A video shows the first model and does not look at `skyboxIndex`.
                kap->child(0).SetActive(true);
            }
            kap->GetAllInChildren(renderers, false);
        } else if (!glassMeshes.empty() && glassMeshes[0]) {
            // Without `kap` the vessel is found two parents above the first filling, so this
            // depends on how the template is nested. With fewer parents the list stays empty and
            // nothing is recoloured.
            engine::SceneObject* holder = glassMeshes[0]->object().parent();
            engine::SceneObject* vessel = holder ? holder->parent() : nullptr;
            if (vessel) {
                // Collected as plain mesh renderers, a narrower type than the list above takes,
                // and then copied into it.
                std::vector<engine::MeshRenderer*> meshes;
                vessel->GetAllInChildren(meshes, false);
                renderers.assign(meshes.begin(), meshes.end());
            }
        }
        for (engine::Renderer* r : renderers) {
            // The colour goes into each renderer's own material; a renderer without one is passed
            // over.
            if (engine::Material* own = r->material()) {
                own->SetColor(level->cupColor);
            }
        }
        if (sky) {
            sky->SetColor("_Color1", level->skyboxColor.bottomColor);
            sky->SetColor("_Color2", level->skyboxColor.topColor);
        }
    } else if (kap && kap->childCount() > 0) {
        // The index picks the model to show and falls back to 0 when out of range. With 3
        // children, index 2 shows child 2, while 3 and -1 both show child 0.
        const int shown = level->skyboxIndex >= 0 && level->skyboxIndex < kap->childCount()
                              ? level->skyboxIndex
                              : 0;
        // This only switches a model on. The others must be inactive in the template if one alone
        // is to show.
        kap->child(shown).SetActive(true);
    }
}

// Shows the knife for the platform and gives the block's slicer its cut-face material. A holder
// that lacks one of the groups ends the method at once, and then the material is not set either.
void PlayerManager::ChooseKnife() {
    const KnifeGroups groups = KnifeGroupsOf(katanaChildAS.Get());
    if (!groups.a || !groups.b) {
        return;
    }
    for (int i = 0; i < groups.a->childCount(); ++i) {
        groups.a->child(i).SetActive(false);
        // CheckLevel wants B to be no smaller than A; this test keeps the loop inside a shorter B
        // all the same.
        if (i < groups.b->childCount()) {
            groups.b->child(i).SetActive(false);
        }
    }
    const LevelManager* level = LevelManager::instance.GetLive();
    // Without a LevelManager the group off iOS and `activeKnifeIndex` are used.
    const bool ios = level && level->ios;
    if (level && finalPaintedSliceableMesh) {
        if (engine::Sliceable* slicer = finalPaintedSliceableMesh->Get<engine::Sliceable>()) {
            slicer->SetCutFaceMaterial(ios ? level->sandCuttingInIOS.get()
                                           : level->sandCuttingIn.get());
        }
    }
    // The two groups get opposite states, so one of them is active at a time.
    groups.a->SetActive(!ios);
    groups.b->SetActive(ios);
    engine::SceneObject& chosen = ios ? *groups.b : *groups.a;
    // A video takes its knife from the LevelManager, with the type's number used as a child index.
    // A normal level uses `activeKnifeIndex`, whose range CheckLevel has tested.
    const int k = level && level->isMakingCreativeVideo ? static_cast<int>(level->knifeType)
                                                        : activeKnifeIndex;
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
    // Needs the laser shown and moving. OnRelease clears `follow`, so no new jolt begins while the
    // player is not holding, and the wait left in `shakeDuration` is carried over to the next
    // hold.
    if (isShattering && laser && laser->object().activeSelf() && laser->follow) {
        Shake();
    }
}

// Called by the LevelManager's start event. From here on the player may choose a colour, which for
// tap and hold levels alike is the first thing to do.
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

// Shows the picture of the object asked for and tints the chips below it. An interface without
// chips still shows the picture.
void PlayerManager::ShowTarget() {
    engine::RectLayout* target = um ? um->finalObject.GetLive() : nullptr;
    if (!target) {
        return;
    }
    target->object().SetActive(true);
    // Under the picture, the colours asked for, first layer first, as the buttons show them.
    engine::SceneObject& picture = target->object();
    // Child 0 holds the image that OnStart filled in, so the chips are looked for under child 1.
    engine::SceneObject* chips = picture.childCount() > 1 ? &picture.child(1) : nullptr;
    // Stops at the shorter of chips and required colours; chips left over keep the colour they
    // have.
    for (int i = 0; chips && i < chips->childCount() && i < static_cast<int>(requiredColors.size());
         ++i) {
        const int c = requiredColors[static_cast<size_t>(i)];
        engine::Image* chip = chips->child(i).Get<engine::Image>();
        if (chip && c >= 0 && c < static_cast<int>(colors.size())) {
            // With requiredColors {2, 0, 1}, chip 0 shows colors[2] and chip 1 shows colors[0].
            chip->color = colors[static_cast<size_t>(c)];
        }
    }
}

// One handler for two gestures. Before the laser stage a press on the screen starts the routine
// that presses a layer; during the stage it sends the laser along its path until OnRelease stops
// it.
void PlayerManager::OnPress() {
    if (!isShattering) {
        // The layer press of a shattering level; it ends at once unless a press is allowed
        // and layers remain, so every kind of level may start it.
        StartRoutine(Press());
        return;
    }
    // Once the laser has reached the end of its path, further holds change nothing.
    if (isShattered || !laser) {
        return;
    }
    DismissHint(); // the player holds, as the laser stage's instruction asks
    // An inactive laser marks the start of the stage. The parts take their colours now, when the
    // layers' colours have been chosen, and before the laser is shown; later holds skip this block
    // while the laser stays active.
    if (!laser->object().activeSelf()) {
        for (size_t i = 0; i < shatteredObjectMaterials.size() && i < chosenColors.size(); ++i) {
            const int chosen = chosenColors[i];
            if (shatteredObjectMaterials[i] && chosen >= 0 &&
                chosen < static_cast<int>(lastObjectColors.size())) {
                // Material i goes with layer i: if chosenColors[1] is 2, material 1 takes
                // lastObjectColors[2]. A choice beyond the table leaves the material as it is.
                shatteredObjectMaterials[i]->SetColor(
                    lastObjectColors[static_cast<size_t>(chosen)]);
            }
        }
        laser->object().SetActive(true);
    }
    // Set at every hold and not just the first, since OnRelease clears it each time.
    laser->follow = true;
    OnLaserHeld(true);
}

// Does nothing outside the laser stage. After the end of the path it still clears `follow`, but
// OnLaserHeld is no longer told.
void PlayerManager::OnRelease() {
    if (isShattering && laser) {
        laser->follow = false;
        if (!isShattered) {
            OnLaserHeld(false);
        }
    }
}

// A countdown that restarts itself: when the wait runs out, the camera gets one jolt of random
// force and length and a new random wait is drawn. `shakeDuration` is this wait between jolts, not
// the length of a jolt.
void PlayerManager::Shake() {
    // With 0.05 s left and frames of 0.02 s, two frames pass quietly and the third brings the
    // jolt.
    shakeDuration -= world().time.deltaTime();
    if (shakeDuration > 0) {
        return;
    }
    engine::Random& random = world().random;
    shakeDuration = random.Range(0, 0.2f);
    const float force = random.Range(0.1f, 0.3f);
    // A jolt lasts 0.1 to 0.3 s while the wait is at most 0.2 s, so the next jolt can begin before
    // the last has ended.
    const float duration = random.Range(0.1f, 0.3f);
    if (CameraManager* rig = CameraManager::instance.GetLive()) {
        rig->Shake(force, duration);
    }
    // Each jolt of the camera is a knock of the laser on the block: a light tap with it.
    if (BriskTemplate::DataManager::VibrationOn()) {
        platform::Haptics::Current().Light();
    }
}

// Gives the verdict: each of the three layers must have the colour asked for at its own position.
// The first difference fails the level and ends the search. Chosen {1, 0, 2} against required {0,
// 1, 2} fails although the colours are the same.
void PlayerManager::CheckSuccess() {
    LevelManager* level = LevelManager::instance.GetLive();
    ENGINE_ASSERT(level, "the LevelManager of scene 0 exists while a level runs");
    for (size_t i = 0; i < 3; ++i) {
        // A missing entry becomes -1 on this side and -2 on the other, so two lists that are both
        // too short cannot pass as equal.
        const int required = i < requiredColors.size() ? requiredColors[i] : -1;
        const int chosen = i < chosenColors.size() ? chosenColors[i] : -2;
        if (required != chosen) {
            level->Fail();
            return;
        }
    }
    level->Success();
}

// Called by an object that has reached its place. Each object reports once, so the count equals
// the number of objects placed.
void PlayerManager::PlaceDraggableObject() {
    OnObjectPlaced();
    ++draggedObjectAmount;
    // True for one call only, the last object's: with three objects the first two calls just count
    // and the third gives the verdict.
    if (draggedObjectAmount == draggableObjectAmount) {
        CheckSuccess();
    }
}

void PlayerManager::EnterTrophyRoom() {
    // Ended before the scene changes, so that no tween goes on working on objects of the level
    // being left.
    engine::KillAllTweens();
    world().LoadScene(1);
}

// Asks for the template by its path at each call; the controller keeps no reference of its own.
engine::Template* PlayerManager::smoothCube() const {
    return engine::LoadTemplate(kSandPiecePath);
}

// Points the LevelManager's static hooks at whichever controller is live when a button is used.
// The functions capture nothing and look up `instance` at the call, so they need not be set again
// for another level, and with no level running they do nothing.
void PlayerManager::ConnectLevelButtons() {
    BriskTemplate::LevelManager::Hooks& hooks = BriskTemplate::LevelManager::hooks;
    hooks.chooseColor = [](int colorIndex) {
        if (PlayerManager* player = instance.GetLive()) {
            player->ChooseColor(colorIndex);
        }
    };
    hooks.stopChoosingColor = [] {
        // Looked up anew when the button is let go, because the level may have ended since it was
        // pressed.
        if (PlayerManager* player = instance.GetLive()) {
            player->StopPour();
        }
    };
    hooks.toggleSmashing = [](bool isHolding) {
        if (PlayerManager* player = instance.GetLive()) {
            player->ToggleSmashing(isHolding);
        }
    };
    hooks.crushOneBig = [] {
        if (PlayerManager* player = instance.GetLive()) {
            player->CrushOneBig();
        }
    };
    hooks.enterTrophyRoom = [] {
        PlayerManager* player = instance.GetLive();
        if (player) {
            player->EnterTrophyRoom();
        }
        // Only compares the pointer and does not follow it, since the scene load may take the
        // controller with it. True tells the caller that a level was there to take the request.
        return player != nullptr;
    };
}

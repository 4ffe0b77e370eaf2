// The sand-art level's controller. One lives in each level template of scene 0 and holds the
// whole level: the designer's references to its objects (vessels, pressers, layers, painters,
// knife, camera targets), the per-level tuning lists, the palette, the colours asked for and the
// colours chosen, and the counters and flags of the running stage. Every other component of the
// level reaches it through `instance`.
//
// One class serves three kinds of level, chosen by the template's values: a glass level (sand
// poured into a glass and pressed, two layers), a one-big-sand level (`isOneBigSand`: three
// layers dropped and crushed) and a shattering level (a `laser` path and layer presses allowed
// by `canBeProcessed`). Only a shattering level is judged here (`CheckSuccess`); the other two
// end in the trophy room.
//
// The template is checked when it loads: a glass level needs a positive pour quota for each
// layer, a one-big-sand level three layers, the cut points at least one child, and the knife
// holder two groups of models, the second at least as large as the first, with
// `activeKnifeIndex` naming one of them. A template that breaks these would leave the player
// stuck, so it is refused with a message naming the field.
#pragma once

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Routine.h"
#include "engine/geometry_components/BendDeformer.h"
#include "engine/geometry_components/SplineFollower.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Sprite.h"

namespace BriskTemplate {
class InputManager;
class UIManager;
} // namespace BriskTemplate

class GlassMesh;
class FlagPart;

class PlayerManager : public engine::Component {
public:
    /// The material colours of a sand layer of one palette colour.
    struct SubstanceColors {
        engine::Color initialBaseColor{0, 0, 0, 0};
        engine::Color initialAmbientColor{0, 0, 0, 0};
        engine::Color pressedInitialBaseColor{0, 0, 0, 0};
        engine::Color pressedInitialAmbientColor{0, 0, 0, 0};
        engine::Color pressedFinalAmbientColor{0, 0, 0, 0};
        static void Describe(engine::Schema<SubstanceColors>& s);
    };

    // The fields below are grouped by the stage that reads them. Within a group, the designer's
    // fields (the template sets them; most are references to the level's objects) come first,
    // then the run state: what a run changes as it goes. Most run state is in the template's
    // schema too (as its starting value), so every field stays a plain member under the name
    // the templates use: structs nested per stage would rename the content's fields or need a
    // mapping in the loader, and would touch every stage file for no change in behaviour.

    // ---- the whole level: its kind, palette, colours and shared objects --------------------
    // Designer fields.
    bool isOneBigSand = false;
    std::vector<engine::Color> colors;
    std::vector<SubstanceColors> substances;
    std::vector<int> requiredColors;
    std::vector<engine::AssetRef<engine::Material>> shatteredObjectMaterials;
    std::vector<engine::Color> lastObjectColors;
    /// The vessel's sand layers, which the stages pour, crush or shatter.
    std::vector<engine::Ref<FlagPart>> flagParts;
    engine::Ref<engine::SceneObject> presser;
    engine::Ref<engine::SceneObject> kap;
    engine::Ref<engine::SceneObject> realCameraTarget;
    engine::Ref<engine::SceneObject> substanceSpawnPoint;
    engine::Ref<BriskTemplate::InputManager> im;
    engine::Ref<BriskTemplate::UIManager> um;
    float shakeDuration = 0.1f;
    float shakeElapsedTime = 0;
    int smallPartsIndex = 0;
    // Run state.
    static engine::Ref<PlayerManager> instance;
    int currentSubstanceIndex = 0;
    int currentSandLayer = 0;
    std::vector<int> chosenColors;
    bool canPickColor = false;

    // ---- pouring (PlayerManagerPour.cpp) ----------------------------------------------------
    // Designer fields.
    std::vector<int> requiredPourAmounts;
    engine::Ref<engine::SceneObject> sandContainer;
    engine::Ref<engine::SceneObject> defaultPaintersOneBig;
    // Run state.
    int pouredAmount = 0;
    std::vector<int> pouredAmounts;
    float lastPourTime = 0;
    bool canPour = true;
    engine::RoutineHandle pourEnum;
    bool isPourOnCD = false;

    // ---- pressing a glass level (PlayerManagerPress.cpp) ------------------------------------
    // Designer fields.
    engine::Ref<engine::SceneObject> presserNew;
    std::vector<float> presserRadiuses;
    std::vector<float> presserSensitivity;
    std::vector<float> pressPointsY;
    float defaultPainterHeight = 3.5f;
    engine::Ref<engine::SceneObject> defaultPainter;
    engine::Ref<engine::ParticleSystem> pulseEffect;
    std::vector<engine::Ref<GlassMesh>> glassMeshes;
    std::vector<engine::Ref<engine::Animator>> glassMeshDissolveEffects;
    std::vector<engine::Ref<engine::Collider>> floorColliders;
    engine::Ref<engine::SceneObject> paintedSliceableMesh;
    engine::Vec3 paintedSliceableMeshFinalScale{0.2f, 0.2f, 0.2f};
    engine::Vec3 paintedSliceableMeshFinalRotation{0, 180, 0};
    engine::Ref<engine::MeshRenderer> insidePaintHelper;
    engine::Event onPressed;
    engine::Event onCrushedCompletely;
    engine::Event onStopPainting;
    // Run state.
    engine::Ref<GlassMesh> currentGlassMesh;
    bool isHolding = false;
    engine::Vec3 paintedSliceableMeshStartPos{0, 0, 0};

    // ---- crushing a one-big-sand level (layers/PlayerManagerCrush.cpp) ----------------------
    // Designer fields.
    engine::Ref<engine::MeshRenderer> oneBigSliceable;
    engine::Vec3 oneBigSliceableFinalScale{1, 1, 1};

    // ---- shattering (layers/PlayerManagerShatter.cpp) ---------------------------------------
    // Designer fields.
    engine::Ref<engine::SplineFollower> laser;
    engine::Ref<engine::SceneObject> fracturedSubstance;
    int totalProcessAmount = 3;
    engine::Ref<engine::SceneObject> draggableObjects;
    int draggableObjectAmount = 0;
    // Run state.
    /// A press on the screen may press the current layer. A shattering level clears it when it
    /// first runs; each layer's colour tap sets it, and the press clears it again.
    bool canBeProcessed = false;
    bool isShattering = false;
    bool isShattered = false;
    int draggedObjectAmount = 0;

    // ---- cutting (slicing/PlayerManagerCut.cpp) ---------------------------------------------
    // Designer fields.
    engine::Ref<engine::SceneObject> katana;
    engine::Ref<engine::AudioSource> katanaAS;
    /// Its object is the knife holder: child 0 holds the knife models shown off iOS, child 1
    /// those shown on iOS, one child per model.
    engine::Ref<engine::AudioSource> katanaChildAS;
    int activeKnifeIndex = 0;
    float katanaClampValue = 5;
    engine::Ref<engine::BendDeformer> sliceBendDeformer;
    engine::Ref<engine::SceneObject> sliceRayPoint;
    int secondSandLayerIndex = 4;
    /// Its children mark the heights of the successive cuts.
    engine::Ref<engine::SceneObject> cutPoints;
    engine::Ref<engine::SceneObject> lastCutPoint;
    engine::Ref<engine::SceneObject> cutObjects;
    engine::Ref<engine::SceneObject> cameraCutTarget;
    engine::Ref<engine::MeshRenderer> insidePaintHelper2;
    // Run state.
    bool isCutting = false;
    bool canCut = false;
    int cutIndex = 0;
    /// The knife holds still while the block travels to its next cut; the stages that move the
    /// block set it, and the knife reads it.
    static bool waitCutObjectMoveX;

    // ---- the finished object (shown, then taken to the trophy room) -------------------------
    // Designer fields.
    engine::Ref<engine::SceneObject> finalObject;
    engine::Ref<engine::SceneObject> finalObjects;
    engine::Ref<engine::SceneObject> finalPaintedSliceableMesh;
    engine::AssetRef<engine::Sprite> finalObjectImage;
    engine::Vec3 lastObjectPos{0, 0, 0};
    engine::Vec3 lastObjectEuler{0, 0, 0};

    // ---- the stage instructions (PlayerManagerHints.cpp) ------------------------------------
    // Designer fields.
    /// This template teaches its stages on its first pass: each stage's instruction shows
    /// when the stage begins (the first level of each kind sets it).
    bool showStageHints = false;

    static constexpr float kLevelTimeScale = 1.25f;
    static constexpr const char* kSandPiecePath = "prefabs/smooth-cube";
    static constexpr const char* kCustomSkyboxPath = "custom-skybox-material";

    static void Describe(engine::Schema<PlayerManager>& s);
    void OnCreate() override;
    void OnStart() override;
    void Update() override;
    void AfterUpdate() override { RefreshHints(); }

    void OnStartGame();
    /// Shows the picture of the object the level asks for, with the colours it asks for.
    void ShowTarget();
    void OnPress();
    void OnRelease();
    void Shake();
    void CheckSuccess();
    void PlaceDraggableObject();
    void EnterTrophyRoom();
    /// Gives the level's buttons their way to the controller (`LevelManager::hooks`).
    static void ConnectLevelButtons();
    /// The sand piece's template, loaded afresh each time it is asked for.
    engine::Template* smoothCube() const;

    // ---- colour choice and pouring (PlayerManagerPour.cpp) ----------------------------------
    void ChooseColor(int colorIndex);
    void StopPour();
    engine::Routine StartPour(int colorIndex);
    void Pour(int sandIndex, int sandColorIndex);
    engine::Routine ActivateSmashButton();
    engine::Routine ActivatePourCD();
    int GetMostPouredIndex() const;

    // ---- pressing and smashing of a glass level (PlayerManagerPress.cpp) --------------------
    void ToggleSmashing(bool _isHolding);
    engine::Routine StartPressing();
    engine::Routine PressNew();
    void PrearrangeGlassMeshColor();
    void CompleteSmashingStage();

    // ---- layer pressing and laser shattering (layers/PlayerManagerShatter.cpp) --------------
    engine::Routine Press();
    engine::Routine FixSpline();
    void FinishCurrentProcess();
    void OnShatterCompleted(double percent);
    /// The finger holds (true) or lets go of (false) the laser: its hum and a light tap.
    void OnLaserHeld(bool held);
    /// An object revealed by the shattering is in its place: a click and a medium tap.
    void OnObjectPlaced();

    // ---- one-piece crushing (layers/PlayerManagerCrush.cpp) ---------------------------------
    void ActivateOneBigCrushing();
    void CrushOneBig();
    void CompleteCrushingOneBig();
    /// Where the camera swings from and to while the crushed block travels to the cutting
    /// (set as the block sets off; the swing's tween reads it, as its callback has no room
    /// for all of it).
    struct CarrySwing {
        engine::Vec3 fromPosition{0, 0, 0};
        engine::Vec3 toPosition{0, 0, 0};
        engine::Vec3 lookEnd{0, 0, 0};
        engine::Quat fromRotation{1, 0, 0, 0};
    };
    CarrySwing carrySwing;

    // ---- the stage instructions (level/PlayerManagerHints.cpp) ------------------------------
    /// The instructions a level shows, one at a time, each while its stage runs.
    enum class StageHint {
        None,
        PickColor,
        HoldToPour,
        HoldToCrush,
        TapToSqueeze,
        HoldToShatter,
        SwerveToSlice,
        DragToPlace,
    };
    static const char* HintText(StageHint hint);
    /// The instruction on screen now.
    StageHint shownHint() const { return _shownHint; }
    /// Shows the instruction of the stage that runs now, if this level teaches it, and hides
    /// one whose stage is over. Runs after every frame's tweens and routines.
    void RefreshHints();
    /// The player has done what the instruction asked: it stays away until the next stage.
    void DismissHint();
    /// The block is on its way to the knife: the swerve hint may show (on level 1 of a
    /// one-big-sand level, or where the level teaches its stages).
    void ShowTutorial();

    // ---- the cutting stage (slicing/PlayerManagerCut.cpp) -----------------------------------
    void RearrangeKatana();
    void ArrangeMainInsideMaterial();

private:
    /// The pieces a shatter dresses, gathered into room made when the level loads.
    std::vector<engine::MeshRenderer*> _shatterPieces;
    void Decorate();
    void ChooseKnife();
    /// Makes, while the level loads, what the stages of play switch on, move or dress later.
    void PrepareStages();

    // Each stage's own working state, kept next to the stage that uses it.
    // ---- pouring (private) ----
    /// Every sand piece the layers' quotas call for, made while the level loads (a glass level
    /// only), each with its own copy of the sand of its place in its layer; a pour takes the
    /// next one.
    engine::ObjectPool _sandPieces;
    /// Which band of sand (0 to 2) each piece of the pool was given, in pool order.
    std::vector<int> _pieceBands;
    /// The three sands, loaded with the level.
    engine::Material* _sandMaterials[3] = {nullptr, nullptr, nullptr};
    void FillSandPieces();
    // ---- pressing (private) ----
    /// After the second layer's pressing: the painted block goes to the cutting position.
    void SetUpCutting();
    /// The block has turned into place: the block to cut takes over from it.
    void OnCuttingReady();
    // ---- shattering (private) ----
    /// The laser's hum while it moves, the burst when it is through and the click of a placed
    /// object: sources the controller makes for a shattering level, whose template brings none.
    engine::Ref<engine::AudioSource> _laserSound;
    engine::Ref<engine::AudioSource> _shatterSound;
    engine::Ref<engine::AudioSource> _placeSound;
    void MakeShatteringSounds();
    // ---- crushing (private) ----
    /// From a crush's start until the presser is back up: further crush calls are ignored.
    bool _oneBigCrushBusy = false;
    // ---- cutting (private) ----
    // ---- stage instructions (private) ----
    struct HintStage {
        int id = 0; ///< which stage (and layer) runs; 0: none that has an instruction
        StageHint hint = StageHint::None;
    };
    HintStage CurrentHintStage() const;
    bool Teaches(StageHint hint) const;
    void ShowHint(StageHint hint);
    void HideHint(StageHint hint);
    bool _cuttingBegun = false;
    bool _swerveHintAsked = false;
    int _hintStage = 0;
    bool _hintDismissed = false;
    StageHint _shownHint = StageHint::None;
};

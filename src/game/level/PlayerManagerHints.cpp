// The stage instructions of a sand-art level ("PICK A COLOR", "HOLD TO POUR", ...). At most
// one shows at a time: the instruction of the stage that runs now, from the moment its action
// becomes possible until the stage is over or the player has done what it asks. Which stages a
// level teaches: the colour pick on level 1, pouring and crushing on level 2 and the swerve on
// level 1 when it is a one-big-sand level, as the game always had, and every stage of a
// template that sets `showStageHints`, on its first pass (the first level of each kind sets
// it, so that each kind is taught once).
//
// The stage is read from the level's own state after every frame's tweens and routines, so an
// instruction can neither outlive its stage nor show before it.
#include "engine/tween/Tween.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/level/PlayerManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"

using Hint = PlayerManager::StageHint;

namespace {

// The instruction of the shared tutorial panel: bottom-anchored, above the controls; while
// the revealed objects are placed there are no controls, and it goes below the objects.
constexpr engine::Vec2 kInstructionAnchor{0.5f, 0};
constexpr engine::Vec2 kInstructionPosition{0, 540};
constexpr engine::Vec2 kPlacingInstructionPosition{0, 150};
constexpr engine::Vec2 kInstructionSize{700, 100};
// The swerve's hand sweeps down over the right of the play area, clear of the instruction
// below it on every screen from 3:4 to 9:19.5.
constexpr engine::Vec2 kSwerveHandAnchor{0.5f, 0.65f};
constexpr engine::Vec2 kSwerveHandStart{250, 0};
constexpr float kSwerveHandLowY = -400, kSwerveHandSeconds = 3;
constexpr int kSwerveHandSweeps = 4;
/// Levels up to this one show the swerve hint of a one-big-sand level.
constexpr int kLastSwerveHintLevel = 1;

bool Shown(const engine::RectLayout* rect) {
    return rect && rect->object().activeInHierarchy();
}

template <class T> bool ShownRef(const engine::Ref<T>& ref) {
    const T* c = ref.GetLive();
    return c && c->object().activeInHierarchy();
}

void SetActive(const engine::Ref<engine::RectLayout>& rect, bool active) {
    if (engine::RectLayout* r = rect.GetLive()) {
        r->object().SetActive(active);
    }
}

/// The label a hint shows on instead of the tutorial panel, or null.
engine::Ref<engine::RectLayout> LabelOf(const BriskTemplate::UIManager& ui, Hint hint) {
    switch (hint) {
    case Hint::PickColor:
        return ui.colorPick;
    case Hint::TapToSqueeze:
        return ui.tapToSqueeze;
    case Hint::HoldToShatter:
        return ui.holdToShatter;
    default:
        return {};
    }
}

void LayOutInstruction(engine::Text& instruction, Hint hint) {
    if (engine::RectLayout* rect = instruction.object().Get<engine::RectLayout>()) {
        rect->anchorMin = kInstructionAnchor;
        rect->anchorMax = kInstructionAnchor;
        rect->SetAnchoredPosition(hint == Hint::DragToPlace ? kPlacingInstructionPosition
                                                            : kInstructionPosition);
        rect->sizeDelta = kInstructionSize;
    }
}

void SweepHand(engine::Image& hand) {
    engine::RectLayout* rect = hand.object().Get<engine::RectLayout>();
    if (!rect) {
        return;
    }
    hand.object().SetActive(true);
    rect->anchorMin = kSwerveHandAnchor;
    rect->anchorMax = kSwerveHandAnchor;
    rect->pivot = {0.5f, 0};
    rect->SetAnchoredPosition(kSwerveHandStart);
    const engine::Ref<engine::SceneObject> handObject(&hand.object());
    engine::TweenAnchoredY(*rect, kSwerveHandLowY, kSwerveHandSeconds)
        .SetEase(engine::Ease::OutQuad)
        .SetLoops(kSwerveHandSweeps, engine::LoopKind::Restart)
        .OnComplete([handObject] {
            if (engine::SceneObject* h = handObject.GetLive()) {
                h->SetActive(false);
            }
        });
}

} // namespace

const char* PlayerManager::HintText(StageHint hint) {
    switch (hint) {
    case Hint::PickColor:
        return "PICK A COLOR";
    case Hint::HoldToPour:
        return "HOLD TO POUR";
    case Hint::HoldToCrush:
        return "HOLD TO CRUSH";
    case Hint::TapToSqueeze:
        return "TAP TO SQUEEZE";
    case Hint::HoldToShatter:
        return "HOLD TO SHATTER";
    case Hint::SwerveToSlice:
        return "SWERVE TO SLICE";
    case Hint::DragToPlace:
        return "DRAG TO PLACE";
    case Hint::None:
        break;
    }
    return "";
}

bool PlayerManager::Teaches(StageHint hint) const {
    const BriskTemplate::GameManager* game = BriskTemplate::GameManager::instance.GetLive();
    const int level = game ? game->level : 0;
    // Past the last template the templates come round again; their lessons do not.
    const bool taught = showStageHints && game && level <= game->levelCount;
    switch (hint) {
    case Hint::PickColor:
        return level == 1 || taught;
    case Hint::HoldToPour:
        return level == 2;
    case Hint::HoldToCrush:
        return level == 2 || taught;
    case Hint::SwerveToSlice:
        return _swerveHintAsked || taught;
    case Hint::TapToSqueeze:
    case Hint::HoldToShatter:
    case Hint::DragToPlace:
        return taught;
    case Hint::None:
        break;
    }
    return false;
}

PlayerManager::HintStage PlayerManager::CurrentHintStage() const {
    const BriskTemplate::UIManager* ui = um.GetLive();
    const BriskTemplate::LevelManager* level = BriskTemplate::LevelManager::instance.GetLive();
    // Before the start no stage can be played (the colour choice is closed and no button is
    // up), so nothing shows either.
    if (!ui || (level && level->isGameActive)) {
        return {};
    }
    const bool colourChoiceOpen = canPickColor && Shown(ui->colorsBG.Get());
    // Stage ids: the kind of stage in the tens, the layer in the units, so that each layer's
    // stage is a stage of its own.
    if (laser) {
        const int layer = currentSubstanceIndex;
        if (isShattered) {
            const engine::SceneObject* objects = draggableObjects.GetLive();
            const bool placing = objects && objects->activeInHierarchy() &&
                                 draggedObjectAmount < draggableObjectAmount;
            return placing ? HintStage{40, Hint::DragToPlace} : HintStage{};
        }
        if (isShattering) {
            return {30, Hint::HoldToShatter};
        }
        if (colourChoiceOpen) {
            return {10 + layer, Hint::PickColor};
        }
        if (canBeProcessed) {
            return {20 + layer, Hint::TapToSqueeze};
        }
        return {};
    }
    const engine::SceneObject* points = cutPoints.GetLive();
    const bool cutsLeft = !points || cutIndex < points->childCount();
    if (_cuttingBegun || isCutting) {
        return cutsLeft ? HintStage{50, Hint::SwerveToSlice} : HintStage{};
    }
    if (isOneBigSand) {
        const int layer = currentSubstanceIndex;
        if (colourChoiceOpen) {
            return {10 + layer, Hint::PickColor};
        }
        if (Shown(ui->smashOneBigBG.Get())) {
            return {20 + layer, Hint::TapToSqueeze};
        }
        return {};
    }
    const int layer = currentSandLayer;
    if (colourChoiceOpen) {
        const bool quotaIn = layer >= 0 &&
                             static_cast<size_t>(layer) < requiredPourAmounts.size() &&
                             pouredAmount >= requiredPourAmounts[static_cast<size_t>(layer)];
        if (!quotaIn) {
            return {10 + layer, Teaches(Hint::HoldToPour) ? Hint::HoldToPour : Hint::PickColor};
        }
        return {};
    }
    if (Shown(ui->smashBG.Get())) {
        return {20 + layer, Hint::HoldToCrush};
    }
    return {};
}

void PlayerManager::RefreshHints() {
    const HintStage stage = CurrentHintStage();
    if (stage.id != _hintStage) {
        _hintStage = stage.id;
        _hintDismissed = false;
    }
    const Hint wanted = _hintDismissed || !Teaches(stage.hint) ? Hint::None : stage.hint;
    if (wanted == _shownHint) {
        return;
    }
    HideHint(_shownHint);
    _shownHint = wanted;
    ShowHint(wanted);
}

void PlayerManager::DismissHint() {
    _hintDismissed = true;
    HideHint(_shownHint);
    _shownHint = Hint::None;
    // Whatever else the shared tutorial panel shows goes too.
    BriskTemplate::UIManager* ui = um.GetLive();
    if (BriskTemplate::TutorialPanel* tutorial = ui ? ui->tutorialPanel.GetLive() : nullptr;
        tutorial && tutorial->object().activeSelf()) {
        tutorial->Active(false);
    }
}

void PlayerManager::ShowHint(StageHint hint) {
    BriskTemplate::UIManager* ui = um.GetLive();
    if (!ui || hint == Hint::None) {
        return;
    }
    if (const engine::Ref<engine::RectLayout> label = LabelOf(*ui, hint)) {
        SetActive(label, true);
        return;
    }
    BriskTemplate::TutorialPanel* tutorial = ui->tutorialPanel.GetLive();
    if (!tutorial) {
        return;
    }
    tutorial->Active(true);
    if (engine::Text* instruction = tutorial->instruction.GetLive()) {
        instruction->SetText(HintText(hint));
        LayOutInstruction(*instruction, hint);
    }
    if (engine::Image* hand = tutorial->hand.GetLive()) {
        if (hint == Hint::SwerveToSlice) {
            SweepHand(*hand);
        } else {
            hand->object().SetActive(false);
        }
    }
}

void PlayerManager::HideHint(StageHint hint) {
    BriskTemplate::UIManager* ui = um.GetLive();
    if (!ui || hint == Hint::None) {
        return;
    }
    if (const engine::Ref<engine::RectLayout> label = LabelOf(*ui, hint)) {
        SetActive(label, false);
        return;
    }
    BriskTemplate::TutorialPanel* tutorial = ui->tutorialPanel.GetLive();
    if (!tutorial) {
        return;
    }
    if (engine::Image* hand = tutorial->hand.GetLive()) {
        engine::KillTweens(hand->object()); // the sweep would run on unseen
    }
    if (ShownRef(ui->tutorialPanel)) {
        tutorial->Active(false);
    }
}

void PlayerManager::ShowTutorial() {
    // The block is on its way to the knife. A one-big-sand level shows the swerve hint on the
    // first level; every level shows it when it teaches its stages.
    const BriskTemplate::GameManager* game = BriskTemplate::GameManager::instance.GetLive();
    _cuttingBegun = true;
    _swerveHintAsked = _swerveHintAsked || (game && game->level <= kLastSwerveHintLevel);
    RefreshHints();
}

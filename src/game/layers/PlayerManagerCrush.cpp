// The one-piece crushing of a one-big-sand level. For each of the three layers: the landed
// layer shows the crush button, a tap brings the presser down onto it, the layer is crushed
// while the presser sinks with it, and the presser goes back up; then the next colour may be
// chosen. After the third layer the vessel drops out of view and the block, painted with the
// three colours all along, is carried to the cutting position and takes the layers' place.
//
// Timeline of one crush from the tap: presser down 0..1 s (with its sound), crush and sink
// 1..2.5 s, presser up 2.5..3.5 s; after the third, the vessel drops 3.5..4.5 s and the block
// travels 4.5..5.5 s, the camera swinging round with it to where it follows the cutting from.
#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/tween/ValueTweens.h"
#include "engine/ui/RectLayout.h"
#include "game/level/FlagPart.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/UIManager.h"

namespace {

/// The stage always has three layers, whatever the template lists.
constexpr int kOneBigLayers = 3;
/// The presser's local heights: where the crush of layer i starts (first + i × step), how far
/// it sinks with the crushed sand, and where it waits between crushes.
constexpr float kPresserFirstHeight = 2, kPresserLayerStep = 3;
constexpr float kPresserSink = 1.7f;
constexpr float kPresserRestHeight = 23;
constexpr float kPresserDownSeconds = 1, kPresserUpSeconds = 1;
constexpr float kCrushSeconds = 1.5f;
/// The vessel drops this far (world units) out of view once the block is done.
constexpr float kVesselDrop = 50, kVesselDropSeconds = 1;
constexpr float kCarrySeconds = 1;
/// The camera's turn onto the block takes this inverse share of the carry.
constexpr float kSwingTurnShare = 4;

BriskTemplate::UIManager* Ui(const PlayerManager& level) {
    BriskTemplate::UIManager* ui = level.um.GetLive();
    return ui ? ui : BriskTemplate::UIManager::instance.GetLive();
}

void ShowPanel(const engine::Ref<engine::RectLayout>& panel, bool shown) {
    if (engine::RectLayout* p = panel.GetLive()) {
        p->object().SetActive(shown);
    }
}

/// The block is drawn from now on with the cutting materials: the outside one on its own
/// copy, keeping its painted layers, and the shared cut-face one showing the painted inside,
/// so every face a cut opens shows it too.
void DressBlockForCutting(PlayerManager& level, engine::MeshRenderer& block) {
    const BriskTemplate::LevelManager* lm = BriskTemplate::LevelManager::instance.GetLive();
    ENGINE_ASSERT(lm, "the LevelManager of scene 0 exists while a level runs");
    engine::Material* painted = block.material();
    engine::Texture* layers = painted ? painted->mainTexture() : nullptr;
    if (engine::Material* outside = (lm->ios ? lm->sandCuttingOutIOS : lm->sandCuttingOut).get()) {
        block.SetSharedMaterial(outside);
    }
    engine::Material* cutFaces = (lm->ios ? lm->sandCuttingInIOS : lm->sandCuttingIn).get();
    engine::MeshRenderer* inside = level.insidePaintHelper.GetLive();
    engine::Material* insideMaterial = inside ? inside->material() : nullptr;
    if (cutFaces && insideMaterial) {
        cutFaces->SetMainTexture(insideMaterial->mainTexture());
    }
    if (engine::Material* own = block.material()) {
        own->SetMainTexture(layers);
    }
}

/// True when `t` is `ancestor` or lies below it.
bool Within(const engine::Transform& t, const engine::Transform& ancestor) {
    for (const engine::Transform* p = &t; p; p = p->parent()) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
}

/// The camera swings round with the block, from where it watched the crushing to where it will
/// follow the cutting from (the camera target plus the rig's offset), keeping the block in the
/// middle of the picture on the way and looking at the target when it arrives, so that the
/// rig's follow has nothing left to do. Left to the follow alone, which starts only once the
/// block has arrived and turns the camera by 2 % a physics step, the camera would stand at its
/// new place looking the old way for over a second, the block out of the picture.
void SwingCameraWithBlock(PlayerManager& level, engine::MeshRenderer& block, float setShiftX) {
    BriskTemplate::CameraManager* rig = BriskTemplate::CameraManager::instance.GetLive();
    engine::SceneObject* target = level.realCameraTarget.GetLive();
    if (!rig || !target) {
        return;
    }
    engine::Vec3 targetEnd = target->transform().position();
    const engine::SceneObject* cutSet = level.cutObjects.GetLive();
    if (cutSet && Within(target->transform(), cutSet->transform())) {
        targetEnd.x += setShiftX; // it travels with the cutting set
    }
    level.carrySwing = {rig->transform().position(), targetEnd + rig->offset, targetEnd,
                        rig->transform().rotation()};
    // The default easing of the block's own tweens, so that the camera keeps pace with it.
    const engine::Ref<PlayerManager> carrier(&level);
    const engine::Ref<BriskTemplate::CameraManager> swung(rig);
    const engine::Ref<engine::MeshRenderer> watched(&block);
    engine::TweenFloat(0, 1, kCarrySeconds, [carrier, swung, watched](float v) {
        const PlayerManager* owner = carrier.GetLive();
        BriskTemplate::CameraManager* camera = swung.GetLive();
        engine::MeshRenderer* carried = watched.GetLive();
        if (!owner || !camera || !carried) {
            return;
        }
        const PlayerManager::CarrySwing& swing = owner->carrySwing;
        engine::Transform& t = camera->transform();
        const engine::Vec3 at = glm::mix(swing.fromPosition, swing.toPosition, v);
        const engine::Vec3 look = glm::mix(carried->worldBounds().center(), swing.lookEnd, v);
        t.SetPosition(at);
        if (glm::length(look - at) > 0) {
            // Turned onto the block within the first quarter, while the camera has hardly
            // moved; after that it keeps the block in the middle.
            t.SetRotation(engine::Slerp(swing.fromRotation,
                                        engine::LookRotation(look - at, engine::kUp),
                                        std::min(1.0f, kSwingTurnShare * v)));
        }
    }).SetLink(*rig);
}

/// The block travels with the cutting set to the cutting position and replaces the layers.
void CarryBlockToCutting(PlayerManager& level) {
    // The knife waits while the block travels: a swerve now would cut the block in mid-air,
    // where no bend can be anchored, and leave the cutting stuck.
    PlayerManager::waitCutObjectMoveX = true;
    level.ShowTutorial();
    float setShiftX = 0;
    if (engine::SceneObject* cutSet = level.cutObjects.GetLive()) {
        cutSet->SetActive(true);
        setShiftX = -cutSet->transform().position().x;
        engine::TweenMoveX(cutSet->transform(), 0, kCarrySeconds);
    }
    engine::MeshRenderer* block = level.oneBigSliceable.GetLive();
    engine::SceneObject* cutTarget = level.cameraCutTarget.GetLive();
    if (block && cutTarget) {
        SwingCameraWithBlock(level, *block, setShiftX);
        engine::Transform& t = block->transform();
        t.SetParent(&cutTarget->transform(), true);
        engine::TweenScale(t, level.oneBigSliceableFinalScale, kCarrySeconds);
        engine::TweenLocalRotate(t, {0, 0, 0}, kCarrySeconds, engine::RotateMode::Shortest);
        engine::TweenLocalMove(t, {0, 0, 0}, kCarrySeconds).SetLink(level).OnComplete([&level] {
            PlayerManager::waitCutObjectMoveX = false;
            level.canCut = true;
            if (engine::SceneObject* finished = level.finalObject.GetLive()) {
                finished->SetActive(true);
            }
            if (BriskTemplate::CameraManager* rig =
                    BriskTemplate::CameraManager::instance.GetLive()) {
                rig->FollowObj = level.realCameraTarget;
            }
            engine::MeshRenderer* arrived = level.oneBigSliceable.GetLive();
            engine::SceneObject* moving = level.finalObjects.GetLive();
            if (arrived && moving) {
                // From here on it moves with the objects that step between cuts.
                arrived->transform().SetParent(&moving->transform(), true);
            }
        });
    }
    if (!block || !cutTarget) {
        PlayerManager::waitCutObjectMoveX = false; // nothing travels
    }
    if (block) {
        DressBlockForCutting(level, *block);
        block->SetEnabled(true);
    }
    for (const engine::Ref<FlagPart>& layer : level.flagParts) {
        if (FlagPart* f = layer.GetLive()) {
            f->object().SetActive(false);
        }
    }
}

/// The third layer is done: the block leaves the vessel, which drops out of view.
void EndCrushingStage(PlayerManager& level) {
    if (engine::MeshRenderer* block = level.oneBigSliceable.GetLive()) {
        block->transform().SetParent(nullptr, true);
    }
    engine::SceneObject* vessel = level.kap.GetLive();
    if (!vessel) {
        // Nothing to wait for: the block may go on at once rather than strand the level.
        CarryBlockToCutting(level);
        return;
    }
    engine::Transform& t = vessel->transform();
    engine::TweenMoveY(t, t.position().y - kVesselDrop, kVesselDropSeconds)
        .SetLink(level)
        .OnComplete([&level] { CarryBlockToCutting(level); });
}

} // namespace

void PlayerManager::ActivateOneBigCrushing() {
    if (BriskTemplate::UIManager* ui = Ui(*this)) {
        ShowPanel(ui->smashOneBigBG, true);
    }
}

void PlayerManager::CrushOneBig() {
    engine::trace::Record("level_control", {{"call", "CrushOneBig"}});
    if (BriskTemplate::UIManager* ui = Ui(*this)) {
        ShowPanel(ui->smashOneBigBG, false);
    }
    // One crush at a time, and none once the three layers are done: a second call (a script,
    // a double binding) would otherwise send the presser down again over a crushed layer.
    const int i = currentSubstanceIndex;
    if (_oneBigCrushBusy || i < 0 || i >= kOneBigLayers ||
        static_cast<size_t>(i) >= flagParts.size()) {
        return;
    }
    engine::SceneObject* press = presser.GetLive();
    if (!press) {
        return;
    }
    _oneBigCrushBusy = true;
    const engine::Ref<FlagPart> layer = flagParts[static_cast<size_t>(i)];
    engine::TweenLocalMoveY(press->transform(),
                            kPresserLayerStep * static_cast<float>(i) + kPresserFirstHeight,
                            kPresserDownSeconds)
        .SetEase(engine::Ease::Linear)
        .SetLink(*this)
        .OnStart([this] {
            if (engine::SceneObject* p = presser.GetLive()) {
                if (engine::AudioSource* sound = p->Get<engine::AudioSource>()) {
                    sound->Play();
                }
            }
        })
        .OnComplete([this, layer] {
            if (FlagPart* f = layer.GetLive()) {
                f->Crush(kCrushSeconds);
            }
            if (engine::SceneObject* p = presser.GetLive()) {
                // The presser sinks with the sand it crushes.
                engine::Transform& t = p->transform();
                engine::TweenLocalMoveY(t, t.localPosition().y - kPresserSink, kCrushSeconds)
                    .SetEase(engine::Ease::OutCubic);
            }
        });
}

void PlayerManager::CompleteCrushingOneBig() {
    engine::trace::Record("level_control", {{"call", "CompleteCrushingOneBig"}});
    engine::SceneObject* press = presser.GetLive();
    if (!press) {
        return;
    }
    engine::TweenLocalMoveY(press->transform(), kPresserRestHeight, kPresserUpSeconds)
        .SetEase(engine::Ease::Linear)
        .SetLink(*this)
        .OnComplete([this] {
            currentSubstanceIndex += 1;
            _oneBigCrushBusy = false;
            if (currentSubstanceIndex == kOneBigLayers) {
                EndCrushingStage(*this);
                return;
            }
            canPickColor = true;
            if (BriskTemplate::UIManager* ui = Ui(*this)) {
                ShowPanel(ui->colorsBG, true);
            }
        });
}

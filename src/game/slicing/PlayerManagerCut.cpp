// The cutting stage's operations of the level controller: the hand-over at
// the end of every cut (the knife rewound and frozen, the block moved on to its next cut
// point, or the finished object shown with its accuracy and the trophy room entered), and the
// inside texture of the second sand layer on the block's cut faces.
#include <cstdio>

#include "engine/geometry_components/Sliceable.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"
#include "game/shell/DataManager.h"
#include "game/shell/GameManager.h"
#include "game/slicing/CubeSlicer.h"
#include "game/slicing/Katana.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"
#include "platform/device/Haptics.h"

using BriskTemplate::CameraManager;

namespace {

/// The block's move to the next cut point: a pause, then the slide.
constexpr float kMoveDelaySeconds = 0.5f, kMoveSeconds = 0.5f;
/// The finished object's flight to the camera, and the cutting set's slide out of view.
constexpr float kFinishSeconds = 1, kCutObjectsAwayX = -20;
constexpr float kTrophyRoomDelaySeconds = 3.5f;
/// The accuracy shown is for show: it does not depend on play.
constexpr int kAccuracyLow = 80, kAccuracyHigh = 95;
/// The block's cut faces and a cut-off part's own cut faces, in their material lists.
constexpr size_t kBlockInsideSlot = 1;

void ShowAccuracy(PlayerManager& level) {
    BriskTemplate::UIManager* ui = level.um.GetLive();
    if (!ui) {
        ui = BriskTemplate::UIManager::instance.GetLive();
    }
    if (!ui) {
        return;
    }
    if (engine::Text* text = ui->accuracyText.GetLive()) {
        text->transform().SetLocalScale({0, 0, 0});
        text->object().SetActive(true);
        char label[32];
        std::snprintf(label, sizeof label, "%d%% ACCURATE",
                      level.world().random.RangeInclusive(kAccuracyLow, kAccuracyHigh));
        text->SetText(label);
        engine::TweenScale(text->transform(), engine::Vec3(1, 1, 1), 1)
            .SetEase(engine::Ease::OutBack);
    }
    if (CameraManager* rig = CameraManager::instance.GetLive()) {
        if (rig->object().childCount() > 0) {
            if (engine::ParticleSystem* burst =
                    rig->object().child(0).Get<engine::ParticleSystem>()) {
                burst->Play();
            }
        }
    }
    if (BriskTemplate::TutorialPanel* tutorial = ui->tutorialPanel.GetLive()) {
        tutorial->Active(false);
    }
}

} // namespace

void PlayerManager::RearrangeKatana() {
    PlayerManager::waitCutObjectMoveX = true;
    ++cutIndex;
    if (engine::SceneObject* knifeObject = katana.GetLive()) {
        if (Katana* knife = knifeObject->Get<Katana>()) {
            if (CubeSlicer* cube = knife->cubeSlicer.GetLive()) {
                cube->canBeSliced = true;
            }
            knife->Rewind();
        }
    }
    if (engine::AudioSource* cutSound = katanaChildAS.GetLive()) {
        cutSound->Play();
    }
    if (engine::AudioSource* knifeSound = katanaAS.GetLive()) {
        knifeSound->mute = true;
    }
    if (BriskTemplate::DataManager::VibrationOn()) {
        platform::Haptics::Current().Medium();
    }
    engine::SceneObject* points = cutPoints.GetLive();
    ENGINE_ASSERT(points, "a level that cuts has its cut points (checked when it loads)");
    const int cuts = points->childCount();
    if (cutIndex == cuts) {
        if (CameraManager* rig = CameraManager::instance.GetLive()) {
            rig->FollowObj.Reset();
            if (engine::SceneObject* shown = finalObject.GetLive()) {
                shown->transform().SetParent(&rig->transform(), true);
            }
        }
        if (engine::SceneObject* shown = finalObject.GetLive()) {
            engine::TweenLocalRotate(shown->transform(), lastObjectEuler, kFinishSeconds);
        }
        if (engine::SceneObject* set = cutObjects.GetLive()) {
            engine::TweenMoveX(set->transform(), kCutObjectsAwayX, kFinishSeconds);
        }
        if (engine::SceneObject* shown = finalObject.GetLive()) {
            engine::TweenLocalMove(shown->transform(), lastObjectPos, kFinishSeconds)
                .SetLink(object())
                .OnComplete([this] { ShowAccuracy(*this); });
        }
        CallLater("EnterTrophyRoom", kTrophyRoomDelaySeconds);
        return;
    }
    // A cut counted past the last cut point (the stage has finished already) has nowhere
    // to move the block to.
    if (cutIndex > cuts || cutIndex < 0) {
        return;
    }
    const engine::Transform& next = points->child(cutIndex).transform();
    if (engine::SceneObject* marker = lastCutPoint.GetLive()) {
        engine::Vec3 at = marker->transform().position();
        at.y = next.position().y;
        marker->transform().SetPosition(at);
    }
    canCut = false;
    engine::SceneObject* block = finalObjects.GetLive();
    if (!block) {
        return;
    }
    engine::TweenMoveX(block->transform(), next.position().x, kMoveSeconds)
        .SetEase(engine::Ease::Linear)
        .SetDelay(kMoveDelaySeconds)
        .SetLink(object())
        .OnComplete([this] {
            canCut = true;
            PlayerManager::waitCutObjectMoveX = false;
        });
}

void PlayerManager::ArrangeMainInsideMaterial() {
    if (isOneBigSand || cutIndex < secondSandLayerIndex) {
        return;
    }
    engine::SceneObject* block = finalPaintedSliceableMesh.GetLive();
    engine::MeshRenderer* renderer = block ? block->Get<engine::MeshRenderer>() : nullptr;
    const engine::MeshRenderer* helper = insidePaintHelper2.GetLive();
    const engine::Material* inside = helper ? helper->sharedMaterial() : nullptr;
    if (!renderer || !inside) {
        return;
    }
    // The renderer's own list: a change to its copies is written back as it is made.
    const std::vector<engine::Material*>& materials = renderer->ownMaterials();
    if (materials.size() <= kBlockInsideSlot || !materials[kBlockInsideSlot]) {
        return;
    }
    materials[kBlockInsideSlot]->SetMainTexture(inside->mainTexture());
}

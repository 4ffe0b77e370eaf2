#include "game/trophy_room/CameraManager.h"

#include "engine/tween/TransformTweens.h"
#include "game/shell/GameManager.h"
#include "game/trophy_room/TrophyNumber.h"

namespace DragAndDrop {

engine::Ref<CameraManager> CameraManager::instance;

void CameraManager::Describe(engine::Schema<CameraManager>&) {}

void CameraManager::OnCreate() {
    instance = this;
    cam = object().Get<engine::Camera>();
}

void CameraManager::OnStart() {
    const BriskTemplate::GameManager* game = BriskTemplate::GameManager::instance.GetLive();
    if (!game || !OnMirroredSide(TrophyNumber(game->level))) {
        return;
    }
    // The room is laid out symmetrically about x = 0: the mirrored x looks at the other half.
    engine::TweenMoveX(transform(), -transform().position().x, kSwingSeconds).SetDelay(kSwingDelay);
}

void CameraManager::OnDestroy() {
    // A reloaded room's new camera may already have taken over.
    if (instance.Get() == this) {
        instance.Reset();
    }
}

} // namespace DragAndDrop

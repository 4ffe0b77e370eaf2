// The pressing and smashing stage of a glass level. Once a layer's quota of sand is poured, the
// layer is prepared: its filling is painted in the colour poured most, the filling and the
// painted block make two quick straight runs (so the sand paints the block from the side) and
// go back in place, the sand stops painting and the glass presser comes down. Then, only while
// the player holds the smash button, the presser stamps ten times, one stamp every 0.3 s of a
// continuous hold; after the tenth it rises and the stage ends: the colour choice opens for the
// second layer, or, after the second layer, the painted block goes to the cutting position.
//
// The press sequence runs at time scale 1 (the rest of the level runs at 1.25), so a stamp's
// rhythm is the same whatever the level's pace.
#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/geometry_components/PaintSphere.h"
#include "engine/geometry_components/PaintSystem.h"
#include "engine/geometry_components/PaintableTexture.h"
#include "engine/physics/RigidBody.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "game/level/GlassMesh.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"

using BriskTemplate::UIManager;

namespace {

// The press rhythm, in seconds of game time: a stamp goes down and back up in one cycle.
constexpr float kPressCycleSeconds = 0.3f;
constexpr float kStampSeconds = 0.15f;
constexpr int kPressesPerLayer = 10;
// From this press on the sand is gone, and the stamps follow the presser where it stands.
constexpr int kCrushedAfterPresses = 8;
constexpr float kDissolveSpeedWhileHeld = 0.55f;
constexpr float kPresserOutOfSightY = 25.0f;
constexpr float kPresserDescentSeconds = 0.8f;
// The base-colour painter passes the filling from one side to the other and back.
constexpr float kPainterSweepZ = 8.0f;
constexpr float kPainterSweepSeconds = 0.3f;
constexpr float kPainterBaseHeight = 1.2f;
// The two straight runs of the filling and the painted block.
constexpr float kRunSpeed = 50.0f;
constexpr float kRunSeconds = 0.4f;
constexpr float kBeforeRunsSeconds = 0.6f;
constexpr float kCutSetUpSeconds = 1.0f;
const engine::Vec3 kVesselAwayPosition{20, -20, 20};

template <class T> bool Has(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

void SetActiveIf(engine::SceneObject* o, bool active) {
    if (o) {
        o->SetActive(active);
    }
}

template <class T> void SetObjectActive(const engine::Ref<T>& ref, bool active) {
    if (T* c = ref.GetLive()) {
        c->object().SetActive(active);
    }
}

void SetWorldY(engine::Transform& t, float y) {
    const engine::Vec3 p = t.position();
    t.SetPosition({p.x, y, p.z});
}

engine::RigidBody* BodyOf(const engine::Ref<engine::RigidBody>& body) {
    return body.GetLive();
}

} // namespace

void PlayerManager::ToggleSmashing(bool holding) {
    engine::trace::Record("level_control", {{"call", "ToggleSmashing"}, {"holding", holding}});
    isHolding = holding;
    DismissHint(); // holding or letting go of the smash button: its instruction has done its job
}

void PlayerManager::PrearrangeGlassMeshColor() {
    GlassMesh* glass = currentGlassMesh.GetLive();
    const int most = GetMostPouredIndex();
    if (!glass || !Has(colors, most)) {
        return;
    }
    const engine::Color base = colors[static_cast<size_t>(most)];
    engine::PaintableTexture* texture = glass->object().Get<engine::PaintableTexture>();
    if (!texture) {
        return;
    }
    texture->SetFillColor(base);
    texture->Clear();

    engine::SceneObject* painter = defaultPainter.GetLive();
    if (!painter) {
        return;
    }
    painter->SetActive(true);
    engine::PaintSphere* sphere = painter->Get<engine::PaintSphere>();
    if (!sphere) {
        return;
    }
    sphere->SetColor(base);
    engine::Transform& t = painter->transform();
    t.SetLocalPosition(
        {0, defaultPainterHeight * static_cast<float>(currentSandLayer) + kPainterBaseHeight,
         -kPainterSweepZ});
    engine::TweenLocalMoveZ(t, kPainterSweepZ, kPainterSweepSeconds)
        .SetLink(object())
        .OnComplete([this] {
            engine::SceneObject* back = defaultPainter.GetLive();
            if (!back) {
                return;
            }
            engine::TweenLocalMoveZ(back->transform(), -kPainterSweepZ, kPainterSweepSeconds)
                .SetLink(object())
                .OnComplete([this] { SetActiveIf(defaultPainter.GetLive(), false); });
        });
}

engine::Routine PlayerManager::StartPressing() {
    const int layer = currentSandLayer;
    canPickColor = false;
    engine::SceneObject* block = paintedSliceableMesh.GetLive();
    GlassMesh* glass = currentGlassMesh.GetLive();
    engine::SceneObject* presserObject = presserNew.GetLive();
    if (!block || !glass || !presserObject || !Has(presserRadiuses, layer) ||
        !Has(pressPointsY, layer)) {
        co_return; // a template without the stage's pieces stays where it is
    }

    block->transform().SetPosition(paintedSliceableMeshStartPos);
    // A body switched off earlier (a press before this one) is switched on again.
    engine::RigidBody* blockBody = block->Get<engine::RigidBody>();
    if (!blockBody) {
        blockBody = &block->Add<engine::RigidBody>();
    }
    blockBody->SetEnabled(true);
    blockBody->useGravity = false;
    blockBody->isKinematic = false;

    PrearrangeGlassMeshColor();
    presserObject->transform().SetLocalPosition(
        {presserRadiuses[static_cast<size_t>(layer)], 0, 0});

    const float fillingY = glass->transform().position().y;
    // A filling is expected to come without a body; one that has one is reused rather than
    // doubled, so the runs move it the same either way.
    engine::RigidBody* glassBody = glass->object().Get<engine::RigidBody>();
    if (!glassBody) {
        glassBody = &glass->object().Add<engine::RigidBody>();
    }
    glassBody->SetEnabled(true);
    glassBody->useGravity = false;
    const engine::Ref<engine::RigidBody> blockBodyRef(blockBody);
    const engine::Ref<engine::RigidBody> glassBodyRef(glassBody);

    co_await engine::Wait(kBeforeRunsSeconds);
    co_await engine::NextPhysicsStep();
    for (engine::RigidBody* body : {BodyOf(blockBodyRef), BodyOf(glassBodyRef)}) {
        if (body) {
            body->SetVelocity({0, 0, -kRunSpeed});
        }
    }
    co_await engine::Wait(kRunSeconds);
    co_await engine::NextPhysicsStep();

    glass = currentGlassMesh.GetLive();
    block = paintedSliceableMesh.GetLive();
    if (!glass || !block) {
        co_return;
    }
    glass->transform().SetLocalPosition({-5, fillingY, 10});
    block->transform().SetPosition({-5, paintedSliceableMeshStartPos.y, 10});
    // Put there, not moved there: the sand must not paint a streak across the jump.
    if (engine::PaintSystem* paint = engine::PaintSystem::CurrentOrNull()) {
        paint->Lift(glass->object());
        paint->Lift(*block);
    }
    for (engine::RigidBody* body : {BodyOf(blockBodyRef), BodyOf(glassBodyRef)}) {
        if (body) {
            body->SetVelocity({kRunSpeed, 0, 0});
        }
    }
    co_await engine::Wait(kRunSeconds);
    co_await engine::NextPhysicsStep();

    for (engine::RigidBody* body : {BodyOf(blockBodyRef), BodyOf(glassBodyRef)}) {
        if (body) {
            body->isKinematic = true;
        }
    }
    onStopPainting.Invoke();

    glass = currentGlassMesh.GetLive();
    block = paintedSliceableMesh.GetLive();
    presserObject = presserNew.GetLive();
    if (!glass || !block || !presserObject) {
        co_return;
    }
    glass->transform().SetLocalPosition({0, 0, -0.2f});
    block->transform().SetParent(nullptr, true);
    block->transform().SetPosition(paintedSliceableMeshStartPos);
    glass->Disappear();

    const engine::Ref<engine::MeshRenderer>& inside =
        layer == 0 ? insidePaintHelper : insidePaintHelper2;
    if (engine::MeshRenderer* helper = inside.GetLive(); helper && layer <= 1) {
        helper->object().SetActive(false);
        helper->transform().SetParent(nullptr, true);
    }

    world().time.SetTimeScale(1);
    if (Has(glassMeshDissolveEffects, layer)) {
        if (engine::Animator* dissolve =
                glassMeshDissolveEffects[static_cast<size_t>(layer)].GetLive()) {
            dissolve->speed = 0;
            dissolve->object().SetActive(true);
        }
    }

    engine::TweenMoveY(presserObject->transform(), pressPointsY[static_cast<size_t>(layer)],
                       kPresserDescentSeconds)
        .SetLink(object())
        .OnComplete([this] {
            if (um) {
                SetObjectActive(um->smashBG, true);
            }
            StartRoutine(PressNew());
            RefreshHints();
        });
}

engine::Routine PlayerManager::PressNew() {
    engine::SceneObject* presserObject = presserNew.GetLive();
    if (!presserObject) {
        co_return;
    }
    int presses = 0;
    const float startY = presserObject->transform().position().y;
    engine::Tween spin;
    if (engine::SceneObject* pivot = presserObject->parent()) {
        engine::Transform& t = pivot->transform();
        spin = engine::TweenRotate(t, t.eulerAngles() + engine::Vec3(0, 360, 0), 1,
                                   engine::RotateMode::FullTurn)
                   .SetLoops(3, engine::LoopKind::Restart);
    }

    for (;;) {
        // The presser's pivot turns only between a stamp's landing and the next cycle, and the
        // dissolve only advances while the button is held.
        spin.Pause();
        const int layer = currentSandLayer;
        const auto dissolve = [this, layer]() -> engine::Animator* {
            return Has(glassMeshDissolveEffects, layer)
                       ? glassMeshDissolveEffects[static_cast<size_t>(layer)].GetLive()
                       : nullptr;
        };
        if (engine::Animator* a = dissolve()) {
            a->speed = 0;
        }
        while (!isHolding) {
            co_await engine::NextFrame();
        }
        if (engine::Animator* a = dissolve()) {
            a->speed = kDissolveSpeedWhileHeld;
        }

        presserObject = presserNew.GetLive();
        if (!presserObject) {
            co_return;
        }
        // Each of the first presses lands a tenth lower than the one before; the last ones
        // stamp from wherever the presser is.
        const float down = presses >= kCrushedAfterPresses
                               ? presserObject->transform().position().y - 1
                               : startY - 0.1f * static_cast<float>(presses) - 1;
        engine::TweenMoveY(presserObject->transform(), down, kStampSeconds)
            .SetLink(object())
            .OnComplete([this, spin, startY, presses] {
                if (pulseEffect) {
                    pulseEffect->Play();
                }
                onPressed.Invoke();
                engine::Tween turning = spin;
                turning.Play();
                engine::SceneObject* landed = presserNew.GetLive();
                if (!landed) {
                    return;
                }
                float up = landed->transform().position().y + 1;
                if (presses >= kCrushedAfterPresses) {
                    up = std::max(up, startY - 0.5f);
                }
                engine::TweenMoveY(landed->transform(), up, kStampSeconds).SetLink(object());
            });
        co_await engine::Wait(kPressCycleSeconds);

        ++presses;
        if (presses == kCrushedAfterPresses) {
            onCrushedCompletely.Invoke();
        }
        if (presses == kPressesPerLayer) {
            spin.Kill();
            if (engine::SceneObject* rising = presserNew.GetLive()) {
                engine::TweenMoveY(rising->transform(), kPresserOutOfSightY, 1)
                    .SetDelay(0.2f)
                    .SetLink(object())
                    .OnComplete([this] { CompleteSmashingStage(); });
            }
            co_return;
        }
    }
}

void PlayerManager::CompleteSmashingStage() {
    isHolding = false;
    const int layer = currentSandLayer;
    if (layer != 0 && layer != 1) {
        return; // both layers are done; a late call changes nothing
    }
    currentSandLayer = layer + 1;
    if (layer == 1) {
        SetUpCutting();
        return;
    }

    world().time.SetTimeScale(kLevelTimeScale);
    std::fill(pouredAmounts.begin(), pouredAmounts.end(), 0);
    if (Has(floorColliders, currentSandLayer)) {
        if (engine::Collider* floor =
                floorColliders[static_cast<size_t>(currentSandLayer)].GetLive()) {
            floor->SetEnabled(true);
        }
    }
    if (Has(glassMeshes, currentSandLayer)) {
        currentGlassMesh = glassMeshes[static_cast<size_t>(currentSandLayer)];
        if (GlassMesh* next = currentGlassMesh.GetLive()) {
            next->SetEnabled(true); // it starts now and listens to the presses from here on
        }
    }
    pouredAmount = 0;
    if (um) {
        SetObjectActive(um->colorsBG, true);
        SetObjectActive(um->smashBG, false);
    }
    canPickColor = true;
    RefreshHints();
}

void PlayerManager::SetUpCutting() {
    if (um) {
        SetObjectActive(um->smashBG, false);
    }
    engine::SceneObject* block = paintedSliceableMesh.GetLive();
    if (!block) {
        return;
    }
    // The knife waits while the block comes: the block it cuts appears only when the move ends,
    // and a blade already sunk there would start the first cut halfway down, where too little
    // depth is left to bend the slice.
    PlayerManager::waitCutObjectMoveX = true;
    block->layer = engine::kIgnoreRaycastLayer;
    SetActiveIf(finalPaintedSliceableMesh.GetLive(), false);
    SetActiveIf(finalObject.GetLive(), false);
    if (BriskTemplate::CameraManager* rig = BriskTemplate::CameraManager::instance.GetLive()) {
        rig->FollowObj = realCameraTarget;
    }
    SetActiveIf(cutObjects.GetLive(), true);
    engine::Transform& t = block->transform();
    if (engine::SceneObject* target = cameraCutTarget.GetLive()) {
        t.SetParent(&target->transform(), true);
    }
    engine::TweenScale(t, paintedSliceableMeshFinalScale, kCutSetUpSeconds);
    if (engine::SceneObject* knife = katana.GetLive()) {
        SetWorldY(knife->transform(), katanaClampValue);
    }
    if (!glassMeshes.empty()) {
        if (GlassMesh* first = glassMeshes[0].GetLive()) {
            engine::SceneObject* holder = first->object().parent();
            if (engine::SceneObject* vessel = holder ? holder->parent() : nullptr) {
                engine::TweenMove(vessel->transform(), kVesselAwayPosition, kCutSetUpSeconds);
            }
        }
    }
    engine::TweenLocalMove(t, {0, 0, 0}, kCutSetUpSeconds);
    engine::TweenLocalRotate(t, paintedSliceableMeshFinalRotation, kCutSetUpSeconds)
        .SetLink(object())
        .OnComplete([this] { OnCuttingReady(); });

    // The block shows the sand-cutting material with its own painted texture; the faces a cut
    // opens show the painted inside. That is the second layer's inside when there is one: the
    // first layer's was put away before the second layer was poured, so only the second shows
    // both layers' bands across the whole face.
    if (engine::MeshRenderer* renderer = block->Get<engine::MeshRenderer>()) {
        engine::Material* painted = renderer->material();
        engine::Texture* texture = painted ? painted->mainTexture() : nullptr;
        if (const BriskTemplate::LevelManager* level =
                BriskTemplate::LevelManager::instance.GetLive()) {
            engine::Material* outside =
                level->ios ? level->sandCuttingOutIOS.get() : level->sandCuttingOut.get();
            engine::Material* cutFace =
                level->ios ? level->sandCuttingInIOS.get() : level->sandCuttingIn.get();
            if (outside) {
                renderer->SetSharedMaterial(outside);
            }
            engine::MeshRenderer* inside =
                insidePaintHelper2 ? insidePaintHelper2.GetLive() : insidePaintHelper.GetLive();
            engine::Material* insideMaterial = inside ? inside->material() : nullptr;
            if (cutFace && insideMaterial) {
                cutFace->SetMainTexture(insideMaterial->mainTexture());
            }
        }
        if (engine::Material* own = renderer->material()) {
            own->SetMainTexture(texture);
        }
    }

    for (const engine::Ref<engine::Animator>& dissolve : glassMeshDissolveEffects) {
        SetObjectActive(dissolve, false);
    }
    for (const engine::Ref<GlassMesh>& glass : glassMeshes) {
        SetObjectActive(glass, false);
    }
    if (engine::MeshRenderer* renderer = block->Get<engine::MeshRenderer>()) {
        renderer->SetEnabled(true);
    }
    block->SetActive(true);
}

void PlayerManager::OnCuttingReady() {
    isCutting = true;
    canCut = true;
    PlayerManager::waitCutObjectMoveX = false;
    engine::SceneObject* marker = lastCutPoint.GetLive();
    engine::SceneObject* points = cutPoints.GetLive();
    if (marker && points && cutIndex >= 0 && cutIndex < points->childCount()) {
        SetWorldY(marker->transform(), points->child(cutIndex).transform().position().y);
    }
    engine::SceneObject* block = paintedSliceableMesh.GetLive();
    engine::MeshRenderer* painted = block ? block->Get<engine::MeshRenderer>() : nullptr;
    SetActiveIf(block, false);
    engine::SceneObject* finalBlock = finalPaintedSliceableMesh.GetLive();
    if (finalBlock && painted) {
        if (engine::MeshRenderer* renderer = finalBlock->Get<engine::MeshRenderer>()) {
            renderer->SetSharedMaterial(painted->material());
        }
    }
    SetActiveIf(finalBlock, true);
    SetActiveIf(finalObject.GetLive(), true);
}

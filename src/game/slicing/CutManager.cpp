#include "game/slicing/CutManager.h"

#include "engine/geometry_components/BendBinding.h"
#include "engine/geometry_components/Sliceable.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"
#include "game/shell/LevelManager.h"
#include "game/slicing/CubeSlicer.h"
#include "game/slicing/Katana.h"

using BriskTemplate::LevelManager;

engine::Ref<CutManager> CutManager::instance;

namespace {

// The block is always cut at world x = 0; between cuts the block moves along x instead.
const engine::Plane kCutPlane{{1, 0, 0}, 0};

/// A mesh slice bends within a bottom limit of 0..3 and turns at 8 at full bend.
slice_bend::BendValues MeshBend(float cutSlowly) {
    return {0, 3, 8, cutSlowly};
}

/// The slot of a cut-off part's own new faces, from the second layer's cuts on.
constexpr size_t kSliceInsideSlot = 2;

} // namespace

void CutManager::Describe(engine::Schema<CutManager>& s) {
    s.Field("mainKatanaAS", &CutManager::mainKatanaAS).Doc("Knife sound driven during a cut");
    s.Field("_katanaCutPoint", &CutManager::_katanaCutPoint)
        .Doc("Point on the knife whose depth drives the bend of the slice");
    s.Field("_CutSlowly", &CutManager::_CutSlowly)
        .Doc("Knife speed factor while the cut goes deeper");
}

void CutManager::OnCreate() {
    if (!instance.IsLive()) {
        instance = this;
    }
}

void CutManager::OnStart() {
    Split = false;
    lm = LevelManager::instance.GetLive();
    pm = PlayerManager::instance.GetLive();
    // Reserved once: a block's slice carries a few material slots at most.
    _materials.reserve(8);
    PrepareCuts();
}

void CutManager::PrepareCuts() {
    const PlayerManager* level = pm.GetLive();
    const size_t cuts = slice_bend::CutCount();
    if (!level || cuts == 0) {
        return;
    }
    slice_bend::FillPivots(_pivots, kSliceBendDeformerPath, cuts);
    // The finished object goes under the camera rig at the last cut.
    if (BriskTemplate::CameraManager* rig = BriskTemplate::CameraManager::instance.GetLive()) {
        rig->transform().ReserveChildren(static_cast<size_t>(rig->object().childCount()) + 2);
    }
    // The block to cut (a glass level's or a one-big-sand level's): its parts are made now,
    // each with the binding that bends it, switched off until its cut.
    for (engine::SceneObject* block :
         {level->finalPaintedSliceableMesh.Get(),
          level->oneBigSliceable ? &level->oneBigSliceable->object() : nullptr}) {
        engine::Sliceable* sliceable = block ? block->Get<engine::Sliceable>() : nullptr;
        if (!sliceable || sliceable->reservedParts() > 0) {
            continue;
        }
        if (!block->Get<engine::BendBinding>()) {
            block->Add<engine::BendBinding>(false);
        }
        sliceable->ReserveParts(cuts);
    }
}

void CutManager::Cut(engine::SceneObject& target) {
    // One cut at a time: touching the block again while a slice still bends must not cut
    // it a second time (the slicer would hand back a sliver and orphan the bending slice).
    if (_inProgress) {
        return;
    }
    engine::Sliceable* sliceable = target.Get<engine::Sliceable>();
    if (!sliceable) {
        return;
    }
    sliceable->Slice(kCutPlane, [this](const engine::Sliceable::SliceResult& result) {
        if (result.cut && result.positive) {
            OnSliced(*result.positive);
        }
    });
}

void CutManager::OnSliced(engine::SceneObject& positive) {
    _inProgress = true;
    _pointY = slice_bend::kNoPoint;
    _turned = 0;
    _slice = &positive;
    _pivot.Reset();
    positive.layer = kBendingLayer;

    PlayerManager* level = PlayerManager::instance.GetLive();
    if (level) {
        level->ArrangeMainInsideMaterial();
    }
    engine::MeshRenderer* renderer = positive.Get<engine::MeshRenderer>();
    if (level && renderer && !level->isOneBigSand &&
        level->cutIndex >= level->secondSandLayerIndex && level->insidePaintHelper2) {
        // The renderer's own list: a change to its copies is written back as it is made.
        const std::vector<engine::Material*>& materials = renderer->ownMaterials();
        const engine::Material* inside = level->insidePaintHelper2->sharedMaterial();
        if (materials.size() > kSliceInsideSlot && inside) {
            materials[kSliceInsideSlot]->SetMainTexture(inside->mainTexture());
        }
    }
    if (level && level->sliceRayPoint) {
        engine::BendDeformer* deformer = slice_bend::PlacePivot(positive, *level->sliceRayPoint,
                                                                kSliceBendDeformerPath, &_pivots);
        level->sliceBendDeformer = deformer;
        if (deformer) {
            _pivot = &deformer->object();
        }
    }
    // A cut-off part is never cut again.
    if (engine::Sliceable* copied = positive.Get<engine::Sliceable>()) {
        engine::Destroy(copied);
    }
    const engine::MeshFilter* filter = positive.Get<engine::MeshFilter>();
    const float cx = filter ? filter->mesh().bounds().center().x : 0.0f;
    _materials.clear();
    if (renderer) {
        for (engine::Material* m : renderer->ownMaterials()) {
            _materials.push_back(m);
        }
    }
    for (engine::Material* m : _materials) {
        if (m) {
            m->SetFloat("_PointX", cx);
        }
    }
}

void CutManager::Update() {
    if (!_inProgress) {
        return;
    }
    engine::SceneObject* slice = _slice.GetLive();
    PlayerManager* level = PlayerManager::instance.GetLive();
    const LevelManager* levelManager = lm.GetLive();
    engine::BendDeformer* deformer = level ? level->sliceBendDeformer.GetLive() : nullptr;
    engine::SceneObject* cutPoint = _katanaCutPoint.GetLive();
    if (slice && deformer && cutPoint && levelManager) {
        slice_bend::Step(*this, *slice, _pivot.GetLive(), *deformer,
                         cutPoint->transform().position(), levelManager->cutSpeedFactor,
                         MeshBend(_CutSlowly), _pointY, _turned, _soundVolume, _soundFade,
                         mainKatanaAS.GetLive());
    }
    if (Split) {
        EndCut();
    }
}

void CutManager::EndCut() {
    Split = false;
    _inProgress = false;
    PlayerManager* level = PlayerManager::instance.GetLive();
    if (engine::SceneObject* slice = _slice.GetLive()) {
        engine::SceneObject* pivot = _pivot.GetLive();
        slice_bend::FallAway(
            *slice, pivot ? *pivot : *slice,
            slice_bend::Measure("mesh", level ? level->cutIndex : -1,
                                level ? level->sliceBendDeformer.GetLive() : nullptr, _turned));
    }
    if (level) {
        level->sliceBendDeformer.Reset();
        level->RearrangeKatana();
    }
    slice_bend::FadeKnifeSound(*this, _soundVolume, _soundFade, mainKatanaAS.GetLive(), 0, 0.25f);
    Katana::_Slowly = 1;
}

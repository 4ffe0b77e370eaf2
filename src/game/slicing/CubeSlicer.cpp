/*
 * Cuts a box of sand by rescaling it and bends the cut-off part away as the knife sinks. Slice
 * splits the width between cube and part, then starts a routine that hangs the part under a pivot
 * and stores the pivot's deformer in the level controller. Until that deformer is there, Update
 * does nothing; from then on it feeds the cut point's depth to Step each frame. CompleteSlicing
 * lets the part fall and clears the state for the next cut. Parts and pivots come from pools
 * filled ahead, with the templates as fallback once a pool runs out.
 */
#include "game/slicing/CubeSlicer.h"

#include <algorithm>

#include "engine/content/Template.h"
#include "engine/geometry_components/BendBinding.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/ValueTweens.h"
#include "game/level/PlayerManager.h"
#include "game/shell/DataManager.h"
#include "game/shell/LevelManager.h"
#include "game/slicing/CutManager.h"
#include "game/slicing/Katana.h"
#include "platform/device/Haptics.h"

using BriskTemplate::LevelManager;

namespace {

/// How far up from the ray point the pivot is looked for.
constexpr float kPivotRayUnits = 100;
/// A drop of the cut point larger than this in one frame is the first frame of a cut (the
/// lowest point still holds "none"), which bends nothing.
constexpr float kLargestDepthStep = 100;
/// The bend factor grows by this share of each unit of depth (the bottom limit by a whole one).
constexpr float kFactorPerUnit = 0.33f;
/// `Katana::_Slowly` while the knife holds still or rises, and once a cut has ended.
constexpr float kKnifeFree = 2, kKnifeAfterCut = 1;

// The bottom limit stays between 0.5 and 3.5, and the pivot turns at a rate of 15 once the bend is
// full.
slice_bend::BendValues CubeBend(float slowly) {
    return {0.5f, 3.5f, 15, slowly};
}

} // namespace

// ---- shared procedures --------------------------------------------------------------------

namespace slice_bend {

engine::BendDeformer* PlacePivot(engine::SceneObject& part, const engine::SceneObject& rayPoint,
                                 const char* pivotTemplate, engine::ObjectPool* pivots) {
    const engine::Ray up{rayPoint.transform().position(), engine::kUp};
    // The ray sees only the bending layer, so the part must have been put on that layer before
    // this is called.
    const std::optional<engine::RaycastHit> hit =
        engine::Physics::Raycast(up, kPivotRayUnits, 1u << CutManager::kBendingLayer);
    if (!hit) {
        return nullptr;
    }
    // One made with the level when there is one left, as the template makes it.
    engine::SceneObject* pivot = pivots ? pivots->Take() : nullptr;
    if (!pivot) {
        const engine::Template* t = engine::LoadTemplate(pivotTemplate);
        pivot = t ? engine::Instantiate(*t) : nullptr;
    }
    engine::BendDeformer* deformer =
        pivot ? pivot->GetInChildren<engine::BendDeformer>(true) : nullptr;
    // A pivot without a deformer can bend nothing, so it is destroyed rather than left behind in
    // the scene, and the part keeps its old parent.
    if (!deformer) {
        if (pivot) {
            engine::Destroy(pivot);
        }
        return nullptr;
    }
    // The pivot moves to the hit point before it gets its child; moved afterwards, it would drag
    // the part along with it.
    pivot->transform().SetPosition(hit->point);
    part.transform().SetParent(&pivot->transform(), true);
    // A part made ahead brings its binding, switched off until now.
    engine::BendBinding* binding = part.Get<engine::BendBinding>();
    if (!binding) {
        binding = &part.Add<engine::BendBinding>();
    }
    binding->Attach(deformer);
    return deformer;
}

size_t FillPivots(engine::ObjectPool& pool, const char* pivotTemplate, size_t count) {
    const engine::Template* t = engine::LoadTemplate(pivotTemplate);
    // A count of zero, as in a level without cut points, or a missing template leaves the pool
    // empty, and PlacePivot then falls back to loading the template itself.
    if (!t || count == 0) {
        return 0;
    }
    return pool.Fill(engine::World::Current(), std::string("pool: ") + pivotTemplate, count,
                     [t](engine::SceneObject& holder) {
                         engine::SceneObject* pivot = engine::Instantiate(*t, &holder);
                         if (pivot) {
                             // The part it will hold.
                             pivot->transform().ReserveChildren(pivot->childCount() + 2);
                         }
                         return pivot;
                     });
}

// Gives 0 while the level controller or its cut points are missing, which callers take as nothing
// to prepare.
size_t CutCount() {
    const PlayerManager* level = PlayerManager::instance.GetLive();
    const engine::SceneObject* points = level ? level->cutPoints.GetLive() : nullptr;
    return points ? static_cast<size_t>(points->childCount()) : 0;
}

void FadeKnifeSound(engine::Component& owner, float& soundVolume, SoundFade& fade,
                    engine::AudioSource* knifeSound, float to, float seconds) {
    // Only a running tween counts: once it has finished, a call with the same target starts a new
    // one from the volume reached.
    if (fade.tween.IsActive() && fade.target == to) {
        return;
    }
    // The old tween is stopped first, as two running at once would both write the same volume.
    fade.tween.Kill();
    fade.target = to;
    const engine::Ref<engine::AudioSource> sound(knifeSound);
    // The tween keeps a pointer to the caller's float, so `soundVolume` must be a field that lives
    // as long as the tween, not a local. The source is held by a Ref instead and checked on each
    // update.
    float* volume = &soundVolume;
    fade.tween = engine::TweenField(owner, soundVolume, to, seconds).OnUpdate([sound, volume] {
        if (engine::AudioSource* s = sound.GetLive()) {
            s->volume = *volume;
        }
    });
}

void Step(engine::Component& owner, engine::SceneObject& part, engine::SceneObject* pivot,
          engine::BendDeformer& deformer, engine::Vec3 cutPointWorld, float cutSpeedFactor,
          const BendValues& values, float& pointY, float& turnedDegrees, float& soundVolume,
          SoundFade& fade, engine::AudioSource* knifeSound) {
    // The depth is taken in the part's own frame, so it follows the part as its pivot turns.
    const float a = part.transform().InverseTransformPoint(cutPointWorld).y;
    // Equal height counts as not cutting. The lowest point is kept, so a knife that rises and
    // comes down again bends nothing more until it passes its former depth.
    if (!(a < pointY)) {
        FadeKnifeSound(owner, soundVolume, fade, knifeSound, 0, 0.25f);
        Katana::_Slowly = kKnifeFree;
        return;
    }
    float d = pointY - a;
    // With `pointY` at kNoPoint the difference is enormous and would bend the part fully at once.
    // Taken as 0, it leaves the bend factor alone while `pointY` still gets its first real height
    // below.
    if (d > kLargestDepthStep) {
        d = 0;
    }
    const float dt = owner.world().time.deltaTime();
    // Growth depends on both depth and frame time. With a drop of 0.1, a frame of 0.02 s and a
    // speed factor of 25, the bend factor gains 0.1 * 0.02 * 0.33 * 25 = 0.0165, and the bottom
    // limit sinks by 0.05.
    const float factor =
        std::clamp(deformer.factor() + d * dt * kFactorPerUnit * cutSpeedFactor, 0.0f, 1.0f);
    // The clamp also works on a cut's first frame, when `d` is 0, and so brings the template's own
    // limit into the range of `values`.
    const float bottom = std::clamp(deformer.bottomLimit() - d * dt * cutSpeedFactor,
                                    values.bottomMin, values.bottomMax);
    deformer.SetFactor(factor);
    deformer.SetBottomLimit(bottom);
    // The exact comparison holds because the clamp returns 1.0f itself at the top. Only a fully
    // bent part starts to turn: with the numbers above and a rate of 15, by 0.75 degrees in that
    // frame.
    if (factor == 1.0f && pivot) {
        const float turn = d * dt * values.turnRate * cutSpeedFactor;
        engine::Vec3 euler = pivot->transform().eulerAngles();
        euler.z -= turn;
        pivot->transform().SetEulerAngles(euler);
        turnedDegrees += turn;
    }
    pointY = a;
    Katana::_Slowly = values.slowly;
    if (BriskTemplate::DataManager::VibrationOn()) {
        platform::Haptics::Current().Light();
    }
    // A muted source would stay silent however far the tween raises its volume.
    if (knifeSound) {
        knifeSound->mute = false;
    }
    FadeKnifeSound(owner, soundVolume, fade, knifeSound, 1, 0.5f);
}

// Without a deformer the factor and limit read 0, so a cut that never got its pivot can still be
// traced.
Reached Measure(const char* kind, int cut, const engine::BendDeformer* deformer,
                float turnedDegrees) {
    return {kind, cut, deformer ? deformer->factor() : 0.0f,
            deformer ? deformer->bottomLimit() : 0.0f, turnedDegrees};
}

void FallAway(engine::SceneObject& part, engine::SceneObject& mover, const Reached& reached) {
    engine::trace::Record("slice_fell", {{"kind", reached.kind},
                                         {"cut", reached.cut},
                                         {"factor", reached.factor},
                                         {"bottom_limit", reached.bottomLimit},
                                         {"turn_degrees", reached.turnDegrees}});
    part.tag = "Untagged";
    if (engine::Collider* collider = part.Get<engine::Collider>()) {
        collider->isTrigger = true;
    }
    engine::Transform& t = mover.transform();
    engine::TweenMoveY(t, t.position().y - kDropUnits, kDropSeconds).SetEase(engine::Ease::InQuad);
    // The turn ends in the orientation it began with, so each restart carries on without a jump.
    // Five turns of 4 s last 20 s, well beyond the 6 s drop.
    engine::TweenRotate(t, t.eulerAngles() - engine::Vec3(0, 0, 360), kTurnSeconds,
                        engine::RotateMode::FullTurn)
        .SetLoops(kTurnLoops, engine::LoopKind::Restart)
        .SetLink(mover);
    // Off the bending layer, the falling part can no longer be met by the ray that places the next
    // cut's pivot.
    part.layer = 0;
}

} // namespace slice_bend

// ---- the cube -----------------------------------------------------------------------------

void CubeSlicer::Describe(engine::Schema<CubeSlicer>& s) {
    s.Field("canBeSliced", &CubeSlicer::canBeSliced)
        .Doc("The cube accepts a cut; each cut clears it until the knife is ready again");
    s.Field("_OnePieceCutSlowly", &CubeSlicer::_OnePieceCutSlowly)
        .Doc("Knife speed factor while it cuts deeper into the cube");
}

void CubeSlicer::OnStart() {
    _pointY = slice_bend::kNoPoint;
    canBeSliced = true;
    PlayerManager* level = PlayerManager::instance.GetLive();
    if (level && level->katanaAS) {
        if (Katana* knife = level->katanaAS->object().Get<Katana>()) {
            // The knife gets its reference to this cube here, so it has none before the cube has
            // started.
            knife->cubeSlicer = this;
        }
    }
    rend = object().Get<engine::MeshRenderer>();
    pm = level;
    lm = LevelManager::instance.GetLive();
    if (LevelManager* levelManager = lm.GetLive()) {
        levelManager->cutSpeedFactor = kCubeCutSpeedFactor;
    }
    PrepareCuts(); // a cube shown from the start
    // The cube's own material, which each part shows, is taken as it is when the cube is shown.
    if (engine::MeshRenderer* cubeRenderer = rend.GetLive();
        cubeRenderer && slice_bend::CutCount() > 0) {
        cubeRenderer->material();
    }
}

void CubeSlicer::OnPrepare() {
    PrepareCuts();
}

void CubeSlicer::PrepareCuts() {
    // With no live controller the flag stays false, so the call from OnStart can still do the work
    // that OnPrepare could not.
    if (_cutsPrepared || !PlayerManager::instance.IsLive()) {
        return;
    }
    _cutsPrepared = true;
    const size_t cuts = slice_bend::CutCount();
    if (const engine::Template* t = cuts ? engine::LoadTemplate(kSlicedCubePath) : nullptr) {
        _parts.Fill(world(), "pool: sliced-cube", cuts, [t](engine::SceneObject& holder) {
            engine::SceneObject* part = engine::Instantiate(*t, &holder);
            if (part && !part->Get<engine::BendBinding>()) {
                // The binding is added switched off and has no deformer yet; PlacePivot finds it
                // on the part and attaches one.
                part->Add<engine::BendBinding>(false);
            }
            return part;
        });
    }
    slice_bend::FillPivots(_pivots, kSlicedCubeBendDeformerPath, cuts);
}

void CubeSlicer::Slice(engine::Vec3 knifePos) {
    if (!canBeSliced) {
        return;
    }
    engine::Transform& cube = transform();
    const float k = knifePos.x;
    const float p = cube.position().x;
    // The span is worked out in world units, since the cube may still sit under a scaled parent
    // here.
    const float s = cube.lossyScale().x;
    const float left = p - kMeshWidth / 2 * s;
    const float right = p + kMeshWidth / 2 * s;
    // A knife outside the cube's span would leave a part of no or negative width.
    if (!(k > left && k < right)) {
        return;
    }
    // A part made with the level, or one made now once they are used up.
    engine::SceneObject* part = _parts.Peek();
    const engine::Template* slicedTemplate = part ? nullptr : engine::LoadTemplate(kSlicedCubePath);
    // Nothing has been changed up to this point, so a missing template leaves the cube whole and
    // ready for another try.
    if (!part && !slicedTemplate) {
        return;
    }
    engine::Transform* parent = cube.parent();
    canBeSliced = false;
    if (CutManager* cuts = CutManager::instance.GetLive()) {
        _katanaCutPoint = cuts->_katanaCutPoint;
    }
    // The parent is taken off so that local scale equals world scale for the split below; it is
    // put back with the world pose kept.
    cube.SetParent(nullptr, true);

    part = part ? _parts.Take() : engine::Instantiate(*slicedTemplate);
    // When no part could be made, the parent and the flag are restored, and the cube is as it was
    // before the call.
    if (!part) {
        cube.SetParent(parent, true);
        canBeSliced = true;
        return;
    }
    slicedPart = part;
    // `_pointY` needs no reset here: OnStart and CompleteSlicing both leave it at kNoPoint.
    _turned = 0;
    engine::MeshRenderer* cubeRenderer = rend.GetLive();
    engine::MeshRenderer* partRenderer = part->Get<engine::MeshRenderer>();
    if (cubeRenderer && partRenderer) {
        if (engine::Material* own = cubeRenderer->material()) {
            partRenderer->SetSharedMaterial(own);
        }
    }
    // Scales from here are world scales: the cube is at the roots.
    const engine::Vec3 cubePos = cube.position();
    const engine::Vec3 cubeScale = cube.localScale();
    // For a cube at x 0 with scale 1 and the knife at 2, the part gets scale (6 - 2) / 12 = 1/3
    // and centre 4, so it spans 2 to 6. The cube keeps scale 2/3 and moves to -2, spanning -6 to
    // 2, and the two meet at the knife.
    const float partScaleX = (right - k) / kMeshWidth;
    part->transform().SetPosition({(k + right) / 2, cubePos.y, cubePos.z});
    part->transform().SetLocalScale({partScaleX, cubeScale.y, cubeScale.z});
    cube.SetLocalScale({s - partScaleX, cubeScale.y, cubeScale.z});
    cube.SetPosition({p - kMeshWidth / 2 * partScaleX, cubePos.y, cubePos.z});
    cube.SetParent(parent, true);
    // The layer must be set before the routine runs, because its ray looks for the part there.
    part->layer = CutManager::kBendingLayer;
    StartRoutine(PlacePivot(slicedPart));
}

engine::Routine CubeSlicer::PlacePivot(engine::Ref<engine::SceneObject> part) {
    PlayerManager::waitCutObjectMoveX = true;
    co_await engine::EndOfFrame();
    co_await engine::EndOfFrame();
    // The cut may have ended in the meantime; then the level controller owns the knife's
    // freeze and there is nothing left to hang.
    if (!part.IsLive() || slicedPart != part.Get()) {
        co_return;
    }
    // The freeze is lifted before the checks below, so the knife moves on even when no pivot can
    // be placed.
    PlayerManager::waitCutObjectMoveX = false;
    PlayerManager* level = PlayerManager::instance.GetLive();
    if (!level || !level->sliceRayPoint) {
        co_return;
    }
    // A null result is stored as well: Update then bends nothing, and the part hangs straight
    // until CompleteSlicing drops it.
    level->sliceBendDeformer = slice_bend::PlacePivot(*part.Get(), *level->sliceRayPoint,
                                                      kSlicedCubeBendDeformerPath, &_pivots);
}

void CubeSlicer::Update() {
    engine::SceneObject* part = slicedPart.GetLive();
    PlayerManager* level = pm.GetLive();
    engine::BendDeformer* deformer = level ? level->sliceBendDeformer.GetLive() : nullptr;
    engine::SceneObject* cutPoint = _katanaCutPoint.GetLive();
    const LevelManager* levelManager = lm.GetLive();
    if (!part || !deformer || !cutPoint || !levelManager) {
        return;
    }
    slice_bend::Step(*this, *part, part->parent(), *deformer, cutPoint->transform().position(),
                     levelManager->cutSpeedFactor, CubeBend(_OnePieceCutSlowly), _pointY, _turned,
                     _soundVolume, _soundFade, level->katanaAS.GetLive());
}

void CubeSlicer::CompleteSlicing() {
    // Reset before the early return, so the next cut starts unmeasured even when there is no part
    // to drop.
    _pointY = slice_bend::kNoPoint;
    engine::SceneObject* part = slicedPart.GetLive();
    if (!part) {
        return;
    }
    // The parent is the pivot once one was placed; a part without a parent is itself moved and
    // spun.
    engine::SceneObject* pivot = part->parent();
    PlayerManager* level = PlayerManager::instance.GetLive();
    // The bend is measured before the deformer reference is cleared and the controller moves on,
    // as both the deformer and the cut's index are read from the level.
    slice_bend::FallAway(*part, pivot ? *pivot : *part,
                         slice_bend::Measure("cube", level ? level->cutIndex : -1,
                                             level ? level->sliceBendDeformer.GetLive() : nullptr,
                                             _turned));
    if (level) {
        level->sliceBendDeformer.Reset();
        level->RearrangeKatana();
    }
    slice_bend::FadeKnifeSound(*this, _soundVolume, _soundFade,
                               level ? level->katanaAS.GetLive() : nullptr, 0, 0.25f);
    Katana::_Slowly = kKnifeAfterCut;
    // Clearing the part stops Update and tells a PlacePivot routine still waiting that its cut is
    // over.
    slicedPart.Reset();
}

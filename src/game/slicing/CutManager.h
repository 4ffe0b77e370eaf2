// The cut control of the cutting stage. When the knife touches the block, Cut() slices it at
// world x = 0 with the mesh slicer; the part cut off (the slice) is hung on a bend pivot found
// by a ray from below, and every frame while the cut is open the slice bends further the
// deeper the knife's cut point has gone into it. When the knife reaches the last-cut marker
// it sets `Split`, and the next frame drops the slice and hands over to the level controller,
// which moves the block on to its next cut point (or finishes the stage).
//
// A level with a slicing cube (CubeSlicer) cuts the cube by scaling instead; that path shares
// the knife's cut point kept here.
#pragma once

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "game/slicing/CubeSlicer.h"

namespace BriskTemplate {
class LevelManager;
}
class PlayerManager;

class CutManager : public engine::Component {
public:
    static engine::Ref<CutManager> instance;

    engine::Ref<engine::AudioSource> mainKatanaAS;
    /// The knife's cut point: its depth inside the slice drives the bend.
    engine::Ref<engine::SceneObject> _katanaCutPoint;
    /// Set by the knife at the last-cut marker; ends the open cut on the next frame.
    bool Split = false;
    engine::Ref<BriskTemplate::LevelManager> lm;
    engine::Ref<PlayerManager> pm;
    /// The knife's speed factor while the cut goes deeper.
    float _CutSlowly = 1;

    static constexpr const char* kSliceBendDeformerPath = "slice-bend-deformer";
    /// The layer a freshly cut slice is put on while it bends, named "Slice" (the pivot ray
    /// looks for it).
    static constexpr int kBendingLayer = 9;

    static void Describe(engine::Schema<CutManager>& s);
    void OnCreate() override;
    void OnStart() override;
    void Update() override;

    /// Offered every object the knife's trigger meets; only a sliceable one is cut.
    void Cut(engine::SceneObject& target);

    bool inProgress() const { return _inProgress; }
    engine::SceneObject* slice() const { return _slice.Get(); }
    float pointY() const { return _pointY; }

private:
    void OnSliced(engine::SceneObject& positive);
    void EndCut();

    float _soundVolume = 0;
    slice_bend::SoundFade _soundFade;
    bool _inProgress = false;
    engine::Ref<engine::SceneObject> _slice;
    std::vector<engine::Material*> _materials;
    float _pointY = 0;
    /// Degrees the pivot of the open cut has turned.
    float _turned = 0;
    /// The object the slice hangs from while it bends; none when the ray found nothing.
    engine::Ref<engine::SceneObject> _pivot;
    /// The pivots of the cuts to come, made while the level loads.
    engine::ObjectPool _pivots;
    /// Makes the stage's parts and pivots ahead, so that a cut in play allocates nothing.
    void PrepareCuts();
};

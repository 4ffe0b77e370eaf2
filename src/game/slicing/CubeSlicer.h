// A slicing cube: a plain box of sand that the knife cuts by scaling instead of cutting a
// mesh. Slice() shrinks the cube to the part left of the knife and fills the part right of it
// with a new "sliced part" made from a template; once its bend pivot is placed (two frame ends
// later, the knife frozen meanwhile) the sliced part bends away the deeper the knife goes, and
// CompleteSlicing() drops it and hands over to the level controller.
//
// The cube's mesh spans 12 units along its local x, centred on its origin, and its x axis runs
// along the world x axis; the sliced part's template has the same extent.
//
// The pivot placement, the bend step and the falling away are shared with the mesh cut
// (CutManager), which runs them with its own values; they live in `slice_bend` below.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/ObjectPool.h"
#include "engine/geometry_components/BendDeformer.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

namespace BriskTemplate {
class LevelManager;
}
class PlayerManager;

namespace slice_bend {
/// The knife sound's volume swell or fade in progress. A frame that asks for the way the
/// sound is already going lets that tween run on: restarting it every frame from where it
/// stands would only ever close part of the gap, so the sound would never die away.
struct SoundFade {
    engine::Tween tween;
    float target = -1;
};
} // namespace slice_bend

class CubeSlicer : public engine::Component {
public:
    /// The cube accepts a cut; cleared by each cut, set again when the knife is ready.
    bool canBeSliced = true;
    /// The knife's cut point, taken at each cut from the cut manager.
    engine::Ref<engine::SceneObject> _katanaCutPoint;
    /// The part cut off by the cut in progress; none between cuts.
    engine::Ref<engine::SceneObject> slicedPart;
    engine::Ref<engine::MeshRenderer> rend;
    engine::Ref<PlayerManager> pm;
    engine::Ref<BriskTemplate::LevelManager> lm;
    /// The knife's speed factor while the knife cuts deeper.
    float _OnePieceCutSlowly = 1;

    static constexpr const char* kSlicedCubePath = "sliced-cube";
    static constexpr const char* kSlicedCubeBendDeformerPath = "sliced-cube-bend-deformer";
    /// Extent of the cube's and the sliced part's meshes along their local x.
    static constexpr float kMeshWidth = 12;
    /// The bend speed factor of a level with a cube (the level manager's own default is 2).
    static constexpr float kCubeCutSpeedFactor = 25;

    static void Describe(engine::Schema<CubeSlicer>& s);
    void OnStart() override;
    /// The cube waits hidden until the cutting stage: its cuts' parts are made with the level.
    void OnPrepare() override;
    void Update() override;

    /// Cuts at the knife's world position (only its x counts).
    void Slice(engine::Vec3 knifePos);
    /// Ends the cut in progress: the sliced part drops away.
    void CompleteSlicing();

    /// The lowest height of the cut point seen in this cut, in the sliced part's frame.
    float pointY() const { return _pointY; }

private:
    /// The parts and pivots of the cuts to come, made while the level loads.
    engine::ObjectPool _parts;
    engine::ObjectPool _pivots;
    bool _cutsPrepared = false;
    /// Makes every cut's part and pivot (once; false while the level's controller is missing).
    void PrepareCuts();
    engine::Routine PlacePivot(engine::Ref<engine::SceneObject> part);

    float _pointY = 3.4028235e38f;
    /// Degrees the pivot of the cut in progress has turned.
    float _turned = 0;
    float _soundVolume = 0;
    slice_bend::SoundFade _soundFade;
};

/// The three procedures a freshly cut part goes through, whichever way it was cut.
namespace slice_bend {

/// "No cut measured yet": the first frame of a cut then counts as deeper, with no bend.
inline constexpr float kNoPoint = 3.4028235e38f;
/// How far the pivot drops, and how long that and each of its full turns take.
inline constexpr float kDropUnits = 40, kDropSeconds = 6, kTurnSeconds = 4;
inline constexpr int kTurnLoops = 5;

/// What tells the mesh cut's bend from the cube's.
struct BendValues {
    float bottomMin = 0;
    float bottomMax = 3;
    /// Degrees the pivot turns per unit of depth, per second, at full bend (before the speed
    /// factor).
    float turnRate = 8;
    /// `Katana::_Slowly` while the knife goes deeper.
    float slowly = 1;
};

/// Casts up from `rayPoint` against the "Slice" layer; on a hit, hangs `part` under a new pivot
/// from `pivotTemplate` at the hit point and binds its mesh to the pivot's deformer. Returns
/// the deformer, or null when the ray met nothing or the template is missing.
/// The pivot is the next of `pivots` when it has one left (made with the level).
engine::BendDeformer* PlacePivot(engine::SceneObject& part, const engine::SceneObject& rayPoint,
                                 const char* pivotTemplate, engine::ObjectPool* pivots = nullptr);

/// Makes `count` pivots from `pivotTemplate` into `pool`, while the level loads.
size_t FillPivots(engine::ObjectPool& pool, const char* pivotTemplate, size_t count);
/// The cuts the level's stage makes: the children of the controller's cut points.
size_t CutCount();

/// One frame of the bend: deepens it when the cut point went lower in `part`'s frame than
/// `pointY`, and drives the knife's speed, sound and haptics. `pivot` may be null.
/// `turnedDegrees` adds up how far the pivot has turned in this cut.
void Step(engine::Component& owner, engine::SceneObject& part, engine::SceneObject* pivot,
          engine::BendDeformer& deformer, engine::Vec3 cutPointWorld, float cutSpeedFactor,
          const BendValues& values, float& pointY, float& turnedDegrees, float& soundVolume,
          SoundFade& fade, engine::AudioSource* knifeSound);

/// How far a cut's bend went, for the trace of its fall.
struct Reached {
    const char* kind;  ///< "mesh" or "cube"
    int cut;           ///< the cut's index in the stage
    float factor;      ///< the bend factor at the end of the cut (0 without a deformer)
    float bottomLimit; ///< the deformer's bottom limit then
    float turnDegrees; ///< how far the pivot turned during the cut
};
/// What `deformer` (may be null) and `turnedDegrees` say of the cut `cut` of `kind`.
Reached Measure(const char* kind, int cut, const engine::BendDeformer* deformer,
                float turnedDegrees);

/// Sends the part away: untagged, a trigger, on the default layer; `mover` (its pivot, or the
/// part itself when it has none) drops while it spins. The fall is traced as "slice_fell".
void FallAway(engine::SceneObject& part, engine::SceneObject& mover, const Reached& reached);

/// Tweens `soundVolume` to `to` (unless `fade` already heads there) and writes it to the
/// knife's sound on every update.
void FadeKnifeSound(engine::Component& owner, float& soundVolume, SoundFade& fade,
                    engine::AudioSource* knifeSound, float to, float seconds);

} // namespace slice_bend

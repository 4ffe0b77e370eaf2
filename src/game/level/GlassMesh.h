// The filling of one sand layer inside a glass vessel: a skinned mesh with a paintable texture
// that the pressing stage paints in the layer's base colour. It is made small and hidden when
// the pressing begins (`Disappear`) and grows at every press of the glass presser (`Fill`):
// its fill level (blend shape 0) rises by an eighth per press, and its scale follows three
// designer curves until it reaches full size (`scaleFactor` on every axis).
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/geometry/AnimationCurve.h"
#include "engine/geometry_components/PaintableTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"

class GlassMesh : public engine::Component {
public:
    float scaleFactor = 1;
    float scaleAmount = 0.1f;
    float maxScale = 1;
    engine::AnimationCurve xScale;
    engine::AnimationCurve yScale;
    engine::AnimationCurve zScale;
    /// Growth steps taken so far; the growth progress is crushAmount × kGrowthPerStep.
    int crushAmount = 0;
    engine::Ref<engine::AudioSource> _hitSound;
    engine::Ref<engine::SkinnedMeshRenderer> smr;
    float startY = 0;
    engine::Ref<engine::PaintableTexture> paintableTexture;
    engine::Ref<engine::AudioSource> _smashSound;

    static constexpr float kGrowthPerStep = 0.175f;
    static constexpr float kFillPerPress = 12.5f;
    static constexpr float kFillSeconds = 0.3f;
    static constexpr float kHiddenScale = 0.05f;

    static void Describe(engine::Schema<GlassMesh>& s);
    void OnCreate() override;
    void OnStart() override;

    void Disappear();
    void Fill();
    void OnPressed();
};

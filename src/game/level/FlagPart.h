// One coloured slab of sand in the vessel of a one-big-sand or shattering level; the level
// controller lists them bottom first in `flagParts`. A skinned-mesh layer (blend shape 0 the
// landed form, 1 the crushed form) drops into place when its colour is picked (`StartFalling`)
// and is crushed flat later (`Crush`); a plain-mesh layer is pressed flat while its pressed
// substance, a separate object, takes its place (`Press`). Its colours come from the
// controller's substance table, not from the colour fields below, which are designer notes.
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

class PlayerManager;

class FlagPart : public engine::Component {
public:
    engine::Vec3 targetScale{0, 0, 0};
    float destY = -3;
    engine::Ref<FlagPart> target;
    std::vector<engine::Vec3> basePoints;
    std::vector<engine::Vec3> pouredPoints;
    /// Must not be a child of the layer: the layer is deactivated while it stays in view.
    engine::Ref<engine::SceneObject> pressedSubstance;
    engine::Color initialBaseColor{0, 0, 0, 0};
    engine::Color initialAmbientColor{0, 0, 0, 0};
    engine::Color pressedInitialBaseColor{0, 0, 0, 0};
    engine::Color pressedInitialAmbientColor{0, 0, 0, 0};
    engine::Color pressedFinalAmbientColor{0, 0, 0, 0};
    engine::Ref<PlayerManager> pm;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Ref<engine::MeshRenderer> pressedMeshRenderer;
    engine::Ref<engine::SkinnedMeshRenderer> smr;
    engine::AssetRef<engine::AudioClip> CrushSound;
    engine::AssetRef<engine::AudioClip> FallSound;
    bool isCrushing = false;

    /// Rest height of layer i is i × kLayerHeight + kFirstRestHeight (the presser's steps).
    static constexpr float kLayerHeight = 2.4f;
    static constexpr float kFirstRestHeight = -0.96f;

    static void Describe(engine::Schema<FlagPart>& s);
    void OnCreate() override;
    void OnStart() override;

    void ArrangeColors();
    void StartFallingOld();
    void StartFalling(engine::Color color);
    void Press();
    void Crush(float crushDuration);

    /// Shown and not on its way down: a presser may come down on it.
    bool Standing() const;

private:
    /// `pm`, or the live controller when the layer has not run yet.
    PlayerManager* Controller() const;
    /// Hides the layer at the end of the frame it first ran in.
    engine::Routine Deactivate();
    /// The layer's own plain renderer, before its first run too (a layer shown and coloured
    /// in the same frame).
    engine::MeshRenderer* OwnRenderer() const;

    bool _falling = false; // StartFallingOld's drop is under way
};

// The layer pressing and laser shattering of a shattering level. Each press on the screen that
// the press-ready flag allows brings the presser down on the current layer, presses the layer
// flat and swaps it for its fractured pieces; after the set number of layers the vessel drops
// away and the laser stage begins (the holding and the camera shake live in PlayerManager.cpp).
// When the laser reaches the end of its path every piece falls free and the revealed objects
// are offered for placing, or the level is judged at once.
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/Assets.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "game/level/DraggableObject.h"
#include "game/level/FlagPart.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"
#include "game/shell/DataManager.h"
#include "game/ui/UIManager.h"
#include "platform/device/Haptics.h"

namespace {

// Presser heights (local y): layer i is met at i × kLayerStep + kTouchHeight and pressed on
// down to i × kLayerStep + kPressedHeight; between layers the presser waits at kRestHeight.
constexpr float kLayerStep = 2.4f;
constexpr float kTouchHeight = 0.65f;
constexpr float kPressedHeight = -0.35f;
constexpr float kRestHeight = 23;
constexpr float kDescendSeconds = 1;
constexpr float kSinkSeconds = 1.5f;
/// From the press reaching the layer until the presser starts back up.
constexpr float kHoldSeconds = 1.25f;
constexpr float kRiseSeconds = 1;

/// The fractured form: child i per layer, then the shatter group.
constexpr int kShatterGroup = 3;
/// How far the vessel drops out of view, and how long it takes.
constexpr float kVesselDrop = 30;
constexpr float kVesselDropSeconds = 1;
/// The laser's path is hidden this long so that it is rebuilt from its settled nodes.
constexpr float kPathRefreshSeconds = 0.1f;

/// Where the camera rig settles to look at what the shattering left.
constexpr engine::Vec3 kShatteredCameraPosition{0, 1.9f, 1.3f};
constexpr float kCameraMoveSeconds = 1;

engine::SceneObject* ChildOrNull(const engine::SceneObject* parent, int index) {
    return parent && index >= 0 && index < parent->childCount() ? &parent->child(index) : nullptr;
}

// The stage's sounds, as the other stages have theirs: a hum while the laser moves, a burst
// when it is through, a click for each object put in its place.
constexpr const char* kLaserSoundPath = "sounds/laser-loop";
constexpr const char* kShatterSoundPath = "sounds/crush";
constexpr const char* kPlaceSoundPath = "sounds/place";

void Play(const engine::Ref<engine::AudioSource>& sound) {
    if (engine::AudioSource* s = sound.GetLive()) {
        s->Play();
    }
}

} // namespace

void PlayerManager::MakeShatteringSounds() {
    engine::AssetLibrary* library = engine::AssetLibrary::CurrentOrNull();
    const auto make = [&](const char* path, bool loop) -> engine::Ref<engine::AudioSource> {
        std::string error;
        engine::AudioClip* clip = library ? library->Get<engine::AudioClip>(path, &error) : nullptr;
        if (!clip) {
            engine::LogDiagnostic("PlayerManager: " + (library ? error : std::string(path)) +
                                  "; the shattering plays without it");
            return {};
        }
        engine::AudioSource& source = object().Add<engine::AudioSource>();
        source.clip = engine::AssetRef<engine::AudioClip>(clip);
        source.playOnAwake = false;
        source.loop = loop;
        return source;
    };
    _laserSound = make(kLaserSoundPath, true);
    _shatterSound = make(kShatterSoundPath, false);
    _placeSound = make(kPlaceSoundPath, false);
}

void PlayerManager::OnLaserHeld(bool held) {
    engine::AudioSource* hum = _laserSound.GetLive();
    if (held) {
        if (hum && !hum->isPlaying()) {
            hum->Play();
        }
        if (BriskTemplate::DataManager::VibrationOn()) {
            platform::Haptics::Current().Light();
        }
    } else if (hum) {
        hum->Stop();
    }
}

void PlayerManager::OnObjectPlaced() {
    Play(_placeSound);
    if (BriskTemplate::DataManager::VibrationOn()) {
        platform::Haptics::Current().Medium();
    }
}

engine::Routine PlayerManager::Press() {
    const int i = currentSubstanceIndex;
    // Every press on the screen lands here before the laser stage; only one that the flag
    // allows, with a layer left to press, does anything.
    if (!canBeProcessed || i >= totalProcessAmount || i < 0 ||
        i >= static_cast<int>(flagParts.size())) {
        co_return;
    }
    FlagPart* layer = flagParts[static_cast<size_t>(i)].GetLive();
    engine::SceneObject* press = presser.GetLive();
    if (!layer || !press) {
        co_return; // the level stays ready for the press it cannot make
    }
    canBeProcessed = false;

    // The presser comes down only on a layer standing in its place: one still waiting for its
    // colour, or on its way down, would meet the presser half-way.
    engine::Ref<FlagPart> layerRef(layer);
    while ((layer = layerRef.GetLive()) && !layer->Standing()) {
        co_await engine::NextFrame();
    }
    press = presser.GetLive();
    if (!layer || !press) {
        co_return;
    }

    const float step = kLayerStep * static_cast<float>(i);
    engine::Ref<engine::SceneObject> presserRef(press);
    // The presser's thump goes with its descent, as in the crushing of one-big-sand levels.
    if (engine::AudioSource* thump = press->Get<engine::AudioSource>()) {
        thump->Play();
    }
    engine::TweenLocalMoveY(press->transform(), step + kTouchHeight, kDescendSeconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([presserRef, step] {
            if (engine::SceneObject* p = presserRef.GetLive()) {
                engine::TweenLocalMoveY(p->transform(), step + kPressedHeight, kSinkSeconds)
                    .SetEase(engine::Ease::OutCubic);
            }
        });

    co_await engine::Wait(kDescendSeconds);
    if (FlagPart* l = flagParts[static_cast<size_t>(i)].GetLive()) {
        l->Press();
        if (BriskTemplate::DataManager::VibrationOn()) {
            platform::Haptics::Current().Medium(); // the presser meets the layer
        }
    }
    co_await engine::Wait(kHoldSeconds);

    press = presserRef.GetLive();
    if (!press) {
        co_return;
    }
    // Started later, the rise governs the presser's height over what is left of the sinking.
    engine::TweenLocalMoveY(press->transform(), kRestHeight, kRiseSeconds)
        .SetEase(engine::Ease::Linear)
        .SetLink(*this)
        .OnComplete([this] { FinishCurrentProcess(); });
}

void PlayerManager::FinishCurrentProcess() {
    const int i = currentSubstanceIndex;
    if (i < 0 || i >= static_cast<int>(flagParts.size())) {
        return;
    }
    FlagPart* layer = flagParts[static_cast<size_t>(i)].GetLive();
    engine::SceneObject* pressed = layer ? layer->pressedSubstance.GetLive() : nullptr;
    engine::SceneObject* fractured = ChildOrNull(fracturedSubstance.GetLive(), i);
    if (!pressed || !fractured) {
        return;
    }

    // The group is shown before its pieces are dressed: only active pieces are dressed, and a
    // hidden group would leave every piece in its template material.
    fractured->SetActive(true);
    engine::MeshRenderer* flat = pressed->Get<engine::MeshRenderer>();
    if (engine::Material* m = flat ? flat->material() : nullptr) {
        std::vector<engine::MeshRenderer*>& pieces = _shatterPieces;
        pieces.clear();
        fractured->GetAllInChildren(pieces, false);
        for (engine::MeshRenderer* piece : pieces) {
            piece->SetSharedMaterial(m); // one material with the pressed substance
        }
        // The inside the laser lays bare is the same sand: the core's band of this layer, still
        // hidden in the shatter group, takes the material too.
        engine::SceneObject* group = ChildOrNull(fracturedSubstance.GetLive(), kShatterGroup);
        engine::SceneObject* band = ChildOrNull(ChildOrNull(group, 0), i);
        if (engine::MeshRenderer* r = band ? band->Get<engine::MeshRenderer>() : nullptr) {
            r->SetSharedMaterial(m);
        }
    }
    pressed->SetActive(false);
    engine::trace::Record("level_control", {{"call", "FinishCurrentProcess"}, {"layer", i}});

    if (i == static_cast<int>(flagParts.size()) - 1) {
        if (engine::SceneObject* group = ChildOrNull(fracturedSubstance.GetLive(), kShatterGroup)) {
            group->SetActive(true);
        }
        StartRoutine(FixSpline());
    }
    currentSubstanceIndex = i + 1;

    if (i + 1 >= totalProcessAmount) {
        engine::SceneObject* vessel = kap.GetLive();
        if (!vessel) {
            return;
        }
        engine::Transform& t = vessel->transform();
        engine::TweenMoveY(t, t.position().y - kVesselDrop, kVesselDropSeconds)
            .SetEase(engine::Ease::Linear)
            .SetLink(*this)
            .OnComplete([this] {
                isShattering = true;
                engine::trace::Record("level_control", {{"call", "StartShattering"}});
            });
    } else {
        // The next layer's press waits for its colour (see ChooseColor).
        canPickColor = true;
        if (um && um->colorsBG) {
            um->colorsBG->object().SetActive(true);
        }
    }
}

engine::Routine PlayerManager::FixSpline() {
    engine::SplineFollower* follower = laser.GetLive();
    engine::Spline* path = follower ? follower->spline.GetLive() : nullptr;
    if (!path) {
        co_return;
    }
    engine::Ref<engine::Spline> pathRef(path);
    path->object().SetActive(false);
    co_await engine::Wait(kPathRefreshSeconds);
    if (engine::Spline* p = pathRef.GetLive()) {
        p->object().SetActive(true);
        p->Rebuild();
    }
}

void PlayerManager::OnShatterCompleted(double) {
    isShattered = true;
    if (engine::AudioSource* hum = _laserSound.GetLive()) {
        hum->Stop();
    }
    Play(_shatterSound);
    if (BriskTemplate::DataManager::VibrationOn()) {
        platform::Haptics::Current().Medium();
    }
    engine::trace::Record("level_control", {{"call", "OnShatterCompleted"}});
    engine::SceneObject* fractured = fracturedSubstance.GetLive();
    if (engine::SceneObject* group = ChildOrNull(fractured, kShatterGroup)) {
        if (engine::SceneObject* shell = ChildOrNull(group, 0)) {
            shell->SetActive(false);
        }
    }
    if (fractured) {
        // Every piece the laser left falls free.
        std::vector<engine::RigidBody*> bodies;
        fractured->GetAllInChildren(bodies, false);
        for (engine::RigidBody* body : bodies) {
            body->isKinematic = false;
            if (engine::Collider* c = body->object().Get<engine::Collider>()) {
                c->isTrigger = false;
            }
        }
    }
    if (engine::SplineFollower* follower = laser.GetLive()) {
        follower->object().SetActive(false);
    }
    if (BriskTemplate::CameraManager* rig = BriskTemplate::CameraManager::instance.GetLive()) {
        engine::TweenMove(rig->transform(), kShatteredCameraPosition, kCameraMoveSeconds)
            .SetEase(engine::Ease::Linear);
    }

    engine::SceneObject* objects = draggableObjects.GetLive();
    // A group with nothing in it would wait for placements that never come.
    if (!objects || objects->childCount() == 0) {
        CheckSuccess();
        return;
    }
    objects->SetActive(true);
    for (int c = 0; c < objects->childCount(); ++c) {
        const DraggableObject* draggable = objects->child(c).Get<DraggableObject>();
        if (engine::SceneObject* place = draggable ? draggable->dragPlace.GetLive() : nullptr) {
            place->SetActive(true);
        }
    }
}

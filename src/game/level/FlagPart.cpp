/*
 * Drives one sand layer through its life: coloured, dropped into place, then crushed by blend
 * shapes or pressed flat. A skinned-mesh layer hides itself after its first frame, falls in
 * StartFalling, and calls the level controller when it has landed and again when its crush is
 * done, so the controller's next step hangs on these tweens completing. A plain-mesh layer falls
 * in StartFallingOld and hands its place to a separate pressed body in Press. ArrangeColors,
 * StartFallingOld and Press read the controller's current layer index at the call, so it must
 * already name this layer.
 */
#include "game/level/FlagPart.h"

#include "engine/audio/AudioSource.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/ValueTweens.h"
#include "game/level/PlayerManager.h"
#include "game/shell/DataManager.h"
#include "platform/device/Haptics.h"

namespace {

// Material property names; their addresses also name the tweened values, so that a later
// tween of the same property on the same renderer governs.
constexpr const char kBaseColor[] = "_BaseColor";
constexpr const char kAmbientColor[] = "_AmbientColor";
constexpr const char kFinLength[] = "_FinLength";
constexpr const char kOcclusion[] = "_Occlusion";

constexpr float kFallSeconds = 1;
constexpr float kLandSeconds = 0.4f;
constexpr float kPressSeconds = 1;
constexpr float kAmbientSeconds = 0.5f;
constexpr float kPressedOcclusion = 0.65f;
/// The pressed substance comes to rest this far below the layer's step, and in front.
constexpr float kPressedDrop = 1.5f;
constexpr float kPressedDepth = 10;
// An absolute local scale that the body is tweened to, not a factor on the scale it had.
constexpr engine::Vec3 kPressedScale{1.35f, 0.75f, 0.6f};
/// The layer's fins keep half their length as it flattens; the pressed substance loses them.
constexpr float kFinFloor = 0.5f;

// Null when the renderer is unset or gone. Tween steps call this each time instead of holding a
// material pointer that might not outlive the tween.
engine::Material* OwnMaterial(const engine::Ref<engine::MeshRenderer>& renderer) {
    engine::MeshRenderer* r = renderer.GetLive();
    return r ? r->material() : nullptr;
}

/// A colour property of a renderer's own material, as a tweenable value.
engine::ValueAccess<engine::Color> MaterialColor(engine::Renderer& renderer, const char* name) {
    engine::ValueAccess<engine::Color> a;
    a.target = &renderer;
    // Kept as a bare pointer and read back on each get and set, so the text must outlive the
    // tween. The constants above do; a temporary string would not.
    a.context = name;
    // Equal text stored at another address would count as a different property.
    a.property = reinterpret_cast<uint64_t>(name);
    a.get = [](engine::Object& o, const void* property) {
        engine::Material* m = static_cast<engine::Renderer&>(o).material();
        return m ? m->GetColor(static_cast<const char*>(property)) : engine::Color(1);
    };
    // Without a material the getter returns a fixed colour and this setter does nothing, so the
    // tween runs to its end without effect.
    a.set = [](engine::Object& o, const void* property, engine::Color c) {
        if (engine::Material* m = static_cast<engine::Renderer&>(o).material()) {
            m->SetColor(static_cast<const char*>(property), c);
        }
    };
    return a;
}

/// A float property of a renderer's own material, as a tweenable value.
engine::ValueAccess<float> MaterialFloat(engine::Renderer& renderer, const char* name) {
    // Built like MaterialColor: the name is the accessors' context and, by its address, the
    // property's id.
    engine::ValueAccess<float> a;
    a.target = &renderer;
    a.context = name;
    a.property = reinterpret_cast<uint64_t>(name);
    a.get = [](engine::Object& o, const void* property) {
        engine::Material* m = static_cast<engine::Renderer&>(o).material();
        // Zero is only the fallback when there is no material; the setter then drops whatever the
        // tween writes.
        return m ? m->GetFloat(static_cast<const char*>(property)) : 0.0f;
    };
    a.set = [](engine::Object& o, const void* property, float v) {
        if (engine::Material* m = static_cast<engine::Renderer&>(o).material()) {
            m->SetFloat(static_cast<const char*>(property), v);
        }
    };
    return a;
}

/// The substance colours of the current layer's chosen palette entry, or null when the
/// controller's lists do not reach that far.
const PlayerManager::SubstanceColors* CurrentSubstance(const PlayerManager& pm) {
    // Two lookups in a row: layer to palette index, then palette index to colours. With
    // currentSubstanceIndex 1 and chosenColors {2, 0, 1} the result is substances[0].
    const int layer = pm.currentSubstanceIndex;
    // The negative test comes first, so the cast to size_t only sees values from 0 up.
    if (layer < 0 || static_cast<size_t>(layer) >= pm.chosenColors.size()) {
        return nullptr;
    }
    const int colour = pm.chosenColors[static_cast<size_t>(layer)];
    if (colour < 0 || static_cast<size_t>(colour) >= pm.substances.size()) {
        return nullptr;
    }
    // Points into the controller's vector, so use it at once: a change to `substances` could leave
    // it dangling.
    return &pm.substances[static_cast<size_t>(colour)];
}

} // namespace

// The strings are the names the schema knows the members by; content that sets a field must use
// the same text.
void FlagPart::Describe(engine::Schema<FlagPart>& s) {
    s.Field("targetScale", &FlagPart::targetScale)
        .Doc("Local scale the layer springs to when it lands (skinned-mesh layer)");
    s.Field("destY", &FlagPart::destY).Doc("Local height the layer falls to (skinned-mesh layer)");
    s.Field("target", &FlagPart::target).Doc("Designer note; not read");
    s.Field("basePoints", &FlagPart::basePoints).Doc("Designer note; not read");
    s.Field("pouredPoints", &FlagPart::pouredPoints).Doc("Designer note; not read");
    s.Field("pressedSubstance", &FlagPart::pressedSubstance)
        .Doc("Pressed-flat body that replaces a plain-mesh layer when pressed; not a child of the "
             "layer");
    s.Field("initialBaseColor", &FlagPart::initialBaseColor)
        .Doc("Designer note; the colours come from the level controller's substances");
    s.Field("initialAmbientColor", &FlagPart::initialAmbientColor)
        .Doc("Designer note; the colours come from the level controller's substances");
    s.Field("pressedInitialBaseColor", &FlagPart::pressedInitialBaseColor)
        .Doc("Designer note; the colours come from the level controller's substances");
    s.Field("pressedInitialAmbientColor", &FlagPart::pressedInitialAmbientColor)
        .Doc("Designer note; the colours come from the level controller's substances");
    s.Field("pressedFinalAmbientColor", &FlagPart::pressedFinalAmbientColor)
        .Doc("Designer note; the colours come from the level controller's substances");
    s.Field("pm", &FlagPart::pm).Doc("The level controller; found at first run when empty");
    s.Field("meshRenderer", &FlagPart::meshRenderer)
        .Doc("The layer's plain mesh renderer; found at first run");
    s.Field("pressedMeshRenderer", &FlagPart::pressedMeshRenderer)
        .Doc("Mesh renderer of pressedSubstance");
    s.Field("smr", &FlagPart::smr)
        .Doc("The layer's skinned mesh (landed and crushed blend shapes); found when created");
    s.Field("CrushSound", &FlagPart::CrushSound).Doc("Played while the layer is crushed");
    s.Field("FallSound", &FlagPart::FallSound).Doc("Played when the layer lands");
    s.Field("isCrushing", &FlagPart::isCrushing).Doc("Set when a crush begins (set by the game)");
    s.Method("ArrangeColors", &FlagPart::ArrangeColors);
    s.Method("StartFallingOld", &FlagPart::StartFallingOld);
    s.Method("Press", &FlagPart::Press);
    s.Method("Crush", &FlagPart::Crush);
}

// Prefers the stored reference and falls back to the global instance. The result is null when
// neither is live, so callers have to test it.
PlayerManager* FlagPart::Controller() const {
    // A layer asked to act before its first run (an inactive one) still finds the level.
    PlayerManager* controller = pm.GetLive();
    return controller ? controller : PlayerManager::instance.GetLive();
}

void FlagPart::OnCreate() {
    smr = object().Get<engine::SkinnedMeshRenderer>();
    if (engine::SkinnedMeshRenderer* mesh = smr.GetLive()) {
        mesh->ReserveSlots(mesh->sharedMaterials().size()); // its copy takes the layer's colour
    }
}

void FlagPart::OnStart() {
    // `pm` and `meshRenderer` are replaced here whatever they held before; `pressedMeshRenderer`
    // is looked up only when it was left empty.
    pm = PlayerManager::instance;
    meshRenderer = object().Get<engine::MeshRenderer>();
    if (!pressedMeshRenderer && pressedSubstance) {
        pressedMeshRenderer = pressedSubstance->Get<engine::MeshRenderer>();
    }
    if (engine::SkinnedMeshRenderer* mesh = smr.GetLive()) {
        // Drawn for one frame, then hidden until its colour is picked.
        mesh->SetEnabled(true);
        StartRoutine(Deactivate());
    }
}

engine::Routine FlagPart::Deactivate() {
    // Control goes back to OnStart here, and the rest of the frame runs before the object is
    // switched off.
    co_await engine::EndOfFrame();
    // Only a skinned-mesh layer gets here; a plain-mesh layer stays as active as it was.
    object().SetActive(false);
}

// Copies the chosen palette entry into the layer's material and into that of its pressed body. If
// the controller, the palette entry or the layer's own material is missing, neither of the two is
// coloured.
void FlagPart::ArrangeColors() {
    const PlayerManager* controller = Controller();
    const PlayerManager::SubstanceColors* c = controller ? CurrentSubstance(*controller) : nullptr;
    if (!c) {
        return;
    }
    engine::MeshRenderer* renderer = OwnRenderer();
    engine::Material* own = renderer ? renderer->material() : nullptr;
    if (!own) {
        return;
    }
    own->SetColor(kBaseColor, c->initialBaseColor);
    own->SetColor(kAmbientColor, c->initialAmbientColor);
    engine::MeshRenderer* flat = pressedMeshRenderer.GetLive();
    // Looked up here as well as in OnStart, because a layer may be coloured before its first run.
    if (!flat && pressedSubstance) {
        flat = pressedSubstance->Get<engine::MeshRenderer>();
    }
    // The pressed substance is hidden now; its renderer still takes the colour it will show.
    if (engine::Material* pressed = flat ? flat->material() : nullptr) {
        pressed->SetColor(kBaseColor, c->pressedInitialBaseColor);
        pressed->SetColor(kAmbientColor, c->pressedInitialAmbientColor);
    }
}

// Drop of a plain-mesh layer: it is coloured first, then moved down to its rest height at growing
// speed.
void FlagPart::StartFallingOld() {
    ArrangeColors();
    const PlayerManager* controller = Controller();
    if (!controller) {
        return;
    }
    // Layer 0 rests at -0.96, layer 1 at 1.44 and layer 2 at 3.84.
    const float rest =
        static_cast<float>(controller->currentSubstanceIndex) * kLayerHeight + kFirstRestHeight;
    // Raised before the tween is made, so Standing() is already false in this frame.
    _falling = true;
    // Linked to the component because the completion writes to its `_falling`.
    engine::TweenLocalMoveY(transform(), rest, kFallSeconds)
        .SetEase(engine::Ease::InCubic)
        .SetLink(*this)
        .OnComplete([this] { _falling = false; });
}

// Both tests are needed: a layer on its way down can be active already, and a hidden one need not
// be falling.
bool FlagPart::Standing() const {
    return object().activeInHierarchy() && !_falling;
}

engine::MeshRenderer* FlagPart::OwnRenderer() const {
    engine::MeshRenderer* r = meshRenderer.GetLive();
    return r ? r : object().Get<engine::MeshRenderer>();
}

// Drop of a skinned-mesh layer in two stages: the fall to `destY`, then the landing with its bump,
// spring and blend to the landed form. The end of the blend calls the controller. The colour is
// passed in here, while ArrangeColors looks it up by the controller's index.
void FlagPart::StartFalling(engine::Color color) {
    if (engine::AudioSource* sound = object().Get<engine::AudioSource>()) {
        // One audio source serves both sounds. The clip set now is played at the landing; Crush
        // later swaps in its own.
        sound->clip = FallSound;
    }
    engine::SkinnedMeshRenderer* mesh = smr.GetLive();
    if (engine::Material* m = mesh ? mesh->material() : nullptr) {
        m->SetColor(color);
    }
    engine::TweenLocalMoveY(transform(), destY, kFallSeconds)
        .SetEase(engine::Ease::InQuad)
        .OnComplete([this] {
            // The landing: a bump, a spring to full size and the landed form.
            if (BriskTemplate::DataManager::VibrationOn()) {
                // The setting is read at the landing, so a change made during the fall still
                // counts.
                platform::Haptics::Current().Medium();
            }
            // The spring has the same time and ease as the blend below, so size and form arrive
            // together.
            engine::TweenScale(transform(), targetScale, kLandSeconds)
                .SetEase(engine::Ease::OutQuad);
            engine::TweenFloat(0, 100, kLandSeconds,
                               [this](float weight) {
                                   // The mesh is fetched on every step, since it may go away while
                                   // the tween runs.
                                   if (engine::SkinnedMeshRenderer* m = smr.GetLive()) {
                                       m->SetBlendShapeWeight(0, weight);
                                   }
                               })
                .SetEase(engine::Ease::OutQuad)
                .SetLink(*this)
                .OnStart([this] {
                    if (engine::AudioSource* s = object().Get<engine::AudioSource>()) {
                        s->Play();
                    }
                })
                .OnComplete([this] {
                    // Reached with shape 0 at its full weight of 100, the state from which Crush
                    // blends away.
                    if (PlayerManager* controller = Controller()) {
                        controller->ActivateOneBigCrushing();
                    }
                });
        });
}

// Swaps a plain-mesh layer for its pressed body: the body appears and moves to its rest while the
// layer is squashed to zero height, then the layer is switched off. Without a controller or a
// pressed body nothing happens. Missing colours or a missing renderer only skip the last two
// tweens; the press itself goes on.
void FlagPart::Press() {
    PlayerManager* controller = Controller();
    engine::SceneObject* pressed = pressedSubstance.GetLive();
    if (!controller || !pressed) {
        return;
    }
    // Read once, so a later change of the index does not affect where this press ends.
    const int i = controller->currentSubstanceIndex;
    pressed->SetActive(true);
    engine::Transform& p = pressed->transform();
    // For layer 2 the target height is 2.4 × 2 − 1.5 = 3.3, while the layer itself rests at 3.84.
    engine::TweenLocalMove(
        p, {0, kLayerHeight * static_cast<float>(i) - kPressedDrop, kPressedDepth}, kPressSeconds)
        .SetEase(engine::Ease::Linear);
    engine::TweenScale(p, kPressedScale, kPressSeconds).SetEase(engine::Ease::Linear);
    engine::TweenScaleY(transform(), 0, kPressSeconds).SetEase(engine::Ease::Linear);

    // `fin` runs from 1 to 0. The layer gets 0.5 × fin + 0.5, that is 1 at first, 0.75 half way
    // and 0.5 at the end; the pressed body gets `fin` itself and ends at 0.
    engine::TweenFloat(1, 0, kPressSeconds,
                       [this](float fin) {
                           if (engine::Material* own = OwnMaterial(meshRenderer)) {
                               own->SetFloat(kFinLength, kFinFloor * fin + kFinFloor);
                           }
                           if (engine::Material* flat = OwnMaterial(pressedMeshRenderer)) {
                               flat->SetFloat(kFinLength, fin);
                           }
                       })
        .SetEase(engine::Ease::Linear)
        .SetLink(*this)
        .OnComplete([this] { object().SetActive(false); });

    engine::MeshRenderer* flat = pressedMeshRenderer.GetLive();
    const PlayerManager::SubstanceColors* c = CurrentSubstance(*controller);
    if (!flat || !c) {
        return;
    }
    // Takes half the time of the press, so the colour has settled while the body is still moving.
    engine::TweenValue(MaterialColor(*flat, kAmbientColor), c->pressedFinalAmbientColor,
                       kAmbientSeconds)
        .SetEase(engine::Ease::OutCubic);
    engine::TweenValue(MaterialFloat(*flat, kOcclusion), kPressedOcclusion, kPressSeconds)
        .SetEase(engine::Ease::Linear);
}

// Blends the mesh from its landed to its crushed form over `crushDuration`, with sound and taps,
// then tells the controller.
void FlagPart::Crush(float crushDuration) {
    if (isCrushing) {
        return; // a crushed layer stays crushed: no second sound, taps or completion
    }
    // Set before the tween exists, so a second call during the crush is turned away as well as one
    // after it.
    isCrushing = true;
    engine::AudioSource* sound = object().Get<engine::AudioSource>();
    if (sound) {
        sound->clip = CrushSound;
    }
    // The two weights add up to 100 throughout: at v = 25 the landed form has 75 and the crushed
    // form 25. Shape 0 should stand at 100 when this starts, as the landing leaves it; from
    // another weight the first step would jump.
    engine::TweenFloat(0, 100, crushDuration,
                       [this](float v) {
                           if (BriskTemplate::DataManager::VibrationOn()) {
                               // One light tap per step of the tween, for as long as the crush
                               // lasts.
                               platform::Haptics::Current().Light();
                           }
                           if (engine::SkinnedMeshRenderer* m = smr.GetLive()) {
                               m->SetBlendShapeWeight(0, 100 - v);
                               m->SetBlendShapeWeight(1, v);
                           }
                       })
        .SetEase(engine::Ease::Linear)
        .SetLink(*this)
        .OnStart([this] {
            if (engine::AudioSource* s = object().Get<engine::AudioSource>()) {
                s->Play();
            }
        })
        .OnComplete([this] {
            if (PlayerManager* controller = Controller()) {
                controller->CompleteCrushingOneBig();
            }
            if (engine::AudioSource* s = object().Get<engine::AudioSource>()) {
                // Ends the sound with the crush, whatever the length of the clip.
                s->Stop();
            }
        });
}

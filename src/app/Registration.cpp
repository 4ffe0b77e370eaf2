/*
 * Connects the engine's and the game's modules to a run. Component types are registered once per
 * process, while asset kinds and frame systems are added to each library and world passed in, so a
 * second world in the same process gets its own systems. Scripted pointer actions take a separate
 * path: they are converted and queued on the current input object.
 */
#include "app/Registration.h"

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Trace.h"
#include "engine/geometry_components/GeometryComponents.h"
#include "engine/geometry_components/PaintSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/UiSystem.h"
#include "game/GameRegistration.h"
#include "platform/audio/OpenAlAudio.h"

namespace app {

namespace {
// Frame phases run systems in this order (lower first).
constexpr int kTweenOrder = 0; // physics-step tweens move kinematic bodies before the step
constexpr int kPhysicsOrder = 100;
constexpr int kPaintOrder = 800; // painting lands before the frame is drawn
} // namespace

void RegisterComponentTypes() {
    // The guard makes repeated calls harmless: a normal run, a content check and the components
    // reference can all arrive here within one process.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    engine::RegisterPhysicsComponents();
    engine::RegisterGeometryComponents();
    engine::RegisterRenderComponents();
    engine::RegisterRenderSceneSettings();
    engine::RegisterAudioComponents();
    engine::RegisterUiComponents();
    game::RegisterGameComponents();
}

void RegisterEverything(engine::AssetLibrary& library, engine::World& world,
                        const Options& options) {
    // Types come first, so that they are known before content is built from the library.
    RegisterComponentTypes();
    engine::RegisterPhysicMaterialKind(library);
    engine::RegisterRenderAssets(library);
    engine::RegisterAudioAssets(library);
    engine::RegisterUiAssets(library);

    world.AddSystem(std::make_unique<engine::InputSystem>(), engine::InputSystem::kOrder);
    // The world takes ownership of the system; the reference is kept to install the picker further
    // down.
    auto& ui = world.AddSystem(std::make_unique<engine::UiSystem>(world), engine::UiSystem::kOrder);
    world.AddSystem(std::make_unique<engine::TweenSystem>(world), kTweenOrder);
    world.AddSystem(std::make_unique<engine::PhysicsSystem>(world), kPhysicsOrder);
    world.AddSystem(std::make_unique<engine::PaintSystem>(), kPaintOrder);
    world.AddSystem(std::make_unique<engine::RenderSystem>(), engine::RenderSystem::kOrder);
    // Headless runs (and validation) hear nothing; a window plays through the sound device.
    std::unique_ptr<engine::AudioBackend> sound;
    if (!options.headless && !options.validate) {
        auto device = platform::OpenAlAudio::Open({});
        if (device) {
            sound = std::move(*device);
        } else {
            // A device that fails to open does not stop the run: `sound` stays null and the
            // failure is logged.
            engine::LogDiagnostic("no sound device (" + device.error() + "); playing silently");
        }
    }
    // The audio system is added even without a backend, so a silent run has the same set of
    // systems as one with sound.
    world.AddSystem(std::make_unique<engine::AudioSystem>(std::move(sound)),
                    engine::AudioSystem::kOrder);

    // Presses on the 3D scene go to the nearest collider under the finger.
    ui.SetWorldPicker([](engine::Vec2 screenPoint) -> engine::SceneObject* {
        // Looked up at each press instead of captured, so the picker follows whichever camera is
        // the main one at that moment.
        engine::Camera* camera = engine::Camera::Main();
        if (!camera) {
            return nullptr;
        }
        auto hit = engine::Physics::Raycast(camera->ScreenPointToRay(screenPoint));
        return hit && hit->collider ? &hit->collider->object() : nullptr;
    });
}

// Anything other than Down or Move turns into Up, so the caller must deal with Call and Quit
// actions itself.
void FeedPointer(engine::World& world, const ScriptAction& action) {
    (void)world;
    engine::PointerAction pointer;
    pointer.kind = action.kind == ScriptAction::Kind::Down   ? engine::PointerAction::Kind::Down
                   : action.kind == ScriptAction::Kind::Move ? engine::PointerAction::Kind::Move
                                                             : engine::PointerAction::Kind::Up;
    pointer.pointerId = action.pointer;
    pointer.touch = true;
    if (action.hasPosition) {
        pointer.position = action.position;
    } else {
        // A bare `up` in a script has no position; the release then happens where the input module
        // last had the pointer.
        pointer.position = engine::Input::Current().pointerPosition();
    }
    engine::Input::Current().QueuePointer(pointer);
}

} // namespace app

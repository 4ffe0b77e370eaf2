/*
 * A press stores the pointer's record, Update turns its movement since the previous frame into
 * input, and a release clears everything again. The stored record doubles as the flag that a press
 * is being tracked.
 */
#include "game/shell/InputManager.h"

#include "game/shell/SingleInstance.h"

namespace BriskTemplate {

engine::Ref<InputManager> InputManager::instance;

void InputManager::Describe(engine::Schema<InputManager>& s) {
    // Zero or less would divide by zero or turn the input around.
    s.Field("maxDistance", &InputManager::maxDistance)
        .Above(0.0f)
        .Doc("Finger movement in pixels per frame that gives a full input of 1 on an axis");
    s.Field("onPress", &InputManager::onPress)
        .Doc("Raised when a press starts anywhere on the screen");
    s.Field("onRelease", &InputManager::onRelease).Doc("Raised when that press ends");
    // Bound to the variant without a parameter, so that a caller needs no pointer record.
    s.Method("HandlePointerUp", &InputManager::ForceRelease);
}

void InputManager::OnCreate() {
    ClaimSceneInstance(*this, instance);
}

void InputManager::HandlePointerDown(engine::PointerEvent& e) {
    onPress.Invoke();
    eventData = &e;
    startedPos = e.position;
}

void InputManager::HandlePointerUp(engine::PointerEvent*) {
    // Listeners run before the reset and can still read the last input.
    onRelease.Invoke();
    eventData = nullptr;
    delta = {0, 0};
    startedPos = {0, 0};
    input = {0, 0};
}

void InputManager::Update() {
    if (!eventData) {
        return;
    }
    delta = eventData->position - startedPos;
    // With a maxDistance of 100, a move of 250 pixels gives 1 and one of -30 gives -0.3.
    delta.x = engine::Clamp(delta.x, -maxDistance, maxDistance);
    delta.y = engine::Clamp(delta.y, -maxDistance, maxDistance);
    input = {delta.x / maxDistance, delta.y / maxDistance};
    // The next frame measures from here, so a finger held still gives zero input.
    startedPos = eventData->position;
}

} // namespace BriskTemplate

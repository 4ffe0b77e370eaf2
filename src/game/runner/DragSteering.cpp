/*
 * Shifts the leader point's local x each frame by that frame's drag, so the offset builds up and
 * holds when the drag stops.
 */
#include "game/runner/DragSteering.h"

#include "game/runner/PlayerControl.h"
#include "game/shell/InputManager.h"

void DragSteering::Describe(engine::Schema<DragSteering>& s) {
    s.Field("FirstPos", &DragSteering::FirstPos)
        .NotEmpty()
        .Doc("The stack's leader point (a child of the runner)");
    s.Field("sideSpeed", &DragSteering::sideSpeed)
        .Min(0.0f)
        .Doc("Sideways units per full input (a drag of the input manager's maxDistance in one "
             "frame)");
    s.Field("halfWidth", &DragSteering::halfWidth)
        .Min(0.0f)
        .Doc("The leader point's local x stays within ±halfWidth");
}

void DragSteering::Update() {
    using BriskTemplate::InputManager;
    const InputManager* input = InputManager::instance.GetLive();
    engine::SceneObject* leader = FirstPos.GetLive();
    // Once the run is over the line stays where it stopped.
    if (!input || !input->eventData || !leader || PlayerControl::Stop) {
        return;
    }
    engine::Transform& t = leader->transform();
    // Height and z are written back as read, which keeps the height FollowFrontStack::OnStart
    // gives its leader point.
    engine::Vec3 p = t.localPosition();
    // No frame time factor, since the input is already one frame's drag. With the defaults, x 4.2
    // and input 0.5 give 4.7, cut to 4.5; the excess is not stored, so dragging back responds at
    // once.
    p.x = engine::Clamp(p.x + input->input.x * sideSpeed, -halfWidth, halfWidth);
    t.SetLocalPosition(p);
}

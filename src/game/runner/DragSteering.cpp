#include "game/runner/DragSteering.h"

#include "game/runner/PlayerControl.h"
#include "game/shell/InputManager.h"

void DragSteering::Describe(engine::Schema<DragSteering>& s) {
    s.Field("FirstPos", &DragSteering::FirstPos).NotEmpty();
    s.Field("sideSpeed", &DragSteering::sideSpeed).Min(0.0f);
    s.Field("halfWidth", &DragSteering::halfWidth).Min(0.0f);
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
    engine::Vec3 p = t.localPosition();
    p.x = engine::Clamp(p.x + input->input.x * sideSpeed, -halfWidth, halfWidth);
    t.SetLocalPosition(p);
}

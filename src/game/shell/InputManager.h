// Turns the player's finger into a press event, a release event and, while the finger is down,
// the movement of the last frame (clamped and scaled to -1..1 per axis), which the knife steers
// by. It sits on an invisible full-screen element that catches presses.
#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvent.h"

namespace BriskTemplate {

/// A UI graphic that draws nothing but still catches presses.
class NonDrawingGraphic : public engine::Graphic {
public:
    static void Describe(engine::Schema<NonDrawingGraphic>& s) { DescribeGraphic(s); }
    void Draw(engine::UiDrawList&, const engine::UiElement&) override {}
};

class InputManager : public engine::Component {
public:
    /// The tracked pointer's record (kept up to date by the engine); null while no finger is down.
    engine::PointerEvent* eventData = nullptr;
    engine::Event onPress;
    engine::Event onRelease;
    engine::Vec2 input{0, 0};
    /// Movement in pixels per frame that gives a full input of 1 on an axis.
    float maxDistance = 100;

    static engine::Ref<InputManager> instance;

    static void Describe(engine::Schema<InputManager>& s);
    void OnCreate() override;
    void Update() override;

    void HandlePointerDown(engine::PointerEvent& e);
    /// Also callable from code to force a release; the record is not used.
    void HandlePointerUp(engine::PointerEvent* e = nullptr);
    void ForceRelease() { HandlePointerUp(nullptr); }

    void OnPointerDown(engine::PointerEvent& pointer) override { HandlePointerDown(pointer); }
    void OnPointerUp(engine::PointerEvent& pointer) override { HandlePointerUp(&pointer); }

private:
    engine::Vec2 startedPos{0, 0};
    engine::Vec2 delta{0, 0};
};

} // namespace BriskTemplate

// Designer-bound reactions to the pointer on a UI element or collider: each entry is an event
// whose bindings (and code listeners) run when the pointer goes down on it, comes up after
// pressing it, enters or leaves it, or clicks it (press and release over it). A disabled
// trigger reacts to nothing and lets presses through to whatever listens above it.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class PointerTrigger : public Component {
public:
    Event down;
    Event up;
    Event enter;
    Event exit;
    Event click;

    static void Describe(Schema<PointerTrigger>& s);

    void OnPointerDown(PointerEvent&) override { down.Invoke(); }
    void OnPointerUp(PointerEvent&) override { up.Invoke(); }
    void OnPointerEnter(PointerEvent&) override { enter.Invoke(); }
    void OnPointerExit(PointerEvent&) override { exit.Invoke(); }
    void OnPointerClick(PointerEvent&) override { click.Invoke(); }
};

} // namespace engine

// A button: a press that is released over the same button is a click, which raises onClick
// (designer bindings first, then code listeners). A button that is not interactable, or that
// sits under a canvas group that is not, still stops presses but never clicks; a disabled
// button gets no presses at all (they go to whatever listens above it). While held with the
// finger over it the button is drawn slightly smaller, which changes nothing in its Transform.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class Button : public Component {
public:
    bool interactable = true;
    Event onClick;
    /// Drawn scale while held, about the pivot.
    float pressedScale = 0.94f;

    static void Describe(Schema<Button>& s);

    /// Interactable itself and under its canvas groups.
    bool IsInteractable() const;
    /// Held by a pointer that is over it now (drawn smaller).
    bool isPressed() const { return _held > 0 && _inside > 0; }

    void OnPointerDown(PointerEvent& pointer) override;
    void OnPointerUp(PointerEvent& pointer) override;
    void OnPointerEnter(PointerEvent& pointer) override;
    void OnPointerExit(PointerEvent& pointer) override;
    void OnPointerClick(PointerEvent& pointer) override;
    void OnDeactivate() override;

private:
    int _held = 0;   // pointers whose press this button took
    int _inside = 0; // pointers over it
};

} // namespace engine

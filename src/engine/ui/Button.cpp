#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvent.h"

namespace engine {

void Button::Describe(Schema<Button>& s) {
    s.Field("interactable", &Button::interactable);
    s.Field("onClick", &Button::onClick);
    s.Field("pressedScale", &Button::pressedScale).Above(0.0f);
}

bool Button::IsInteractable() const {
    return interactable && GroupInteractable(object());
}

void Button::OnPointerDown(PointerEvent&) {
    if (IsInteractable()) {
        ++_held;
    }
}

void Button::OnPointerUp(PointerEvent&) {
    _held = std::max(0, _held - 1);
}

void Button::OnPointerEnter(PointerEvent&) {
    ++_inside;
}

void Button::OnPointerExit(PointerEvent&) {
    _inside = std::max(0, _inside - 1);
}

void Button::OnPointerClick(PointerEvent&) {
    if (IsInteractable()) {
        onClick.Invoke();
    }
}

void Button::OnDeactivate() {
    // Presses in flight end without reaching an inactive button, so forget them.
    _held = 0;
    _inside = 0;
}

} // namespace engine

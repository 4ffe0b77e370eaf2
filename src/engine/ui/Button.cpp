/*
 * Counts the pointers that press the button and those over it, and raises onClick for a click that
 * arrives while it is interactable. Counts rather than flags let several pointers overlap without
 * one release ending another's press.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvent.h"

namespace engine {

void Button::Describe(Schema<Button>& s) {
    s.Field("interactable", &Button::interactable)
        .Doc("Clicks; one that is not still stops presses but never clicks");
    s.Field("onClick", &Button::onClick)
        .Doc("Bindings called when a press is released over the button");
    s.Field("pressedScale", &Button::pressedScale)
        .Above(0.0f)
        .Doc("Drawn scale while held, about the pivot");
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
    // A press taken while not interactable was never counted, so its release must not push the
    // count below zero.
    _held = std::max(0, _held - 1);
}

void Button::OnPointerEnter(PointerEvent&) {
    ++_inside;
}

void Button::OnPointerExit(PointerEvent&) {
    _inside = std::max(0, _inside - 1);
}

void Button::OnPointerClick(PointerEvent&) {
    // Asked again because a group may have changed since the press.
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

// The record of one press, handed to a component's OnPointer* hooks. Pointer routing keeps it
// up to date for as long as the press lasts (position and delta change as the finger moves),
// so a component may keep a pointer to it from OnPointerDown and read it every frame until its
// OnPointerUp. Records live as long as the UiSystem and are reused after their press ends.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"

namespace engine {

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0, 0};      ///< screen pixels, now
    Vec2 pressPosition{0, 0}; ///< where the press began
    Vec2 delta{0, 0};         ///< movement during the current frame
    /// What receives the press: the UI element (or its nearest listening parent), or the
    /// collider's object for a press on the 3D scene. Null when nothing listens.
    Ref<SceneObject> pressObject;
    /// The raycast target the press landed on (UI), or the collider's object (3D).
    Ref<SceneObject> hitObject;
    /// True from the press until its release.
    bool pressed = false;
    /// A press on the 3D scene rather than on the UI.
    bool world = false;
};

/// Listeners of pointer records, called in the order they were added; a listener with an
/// owner is skipped once the owner is not live.
class PointerSignal {
public:
    ListenerId AddListener(std::function<void(PointerEvent&)> fn, const Object* owner = nullptr);
    void RemoveListener(ListenerId id);
    void RemoveAllListeners();
    /// Listeners added by a listener wait for the next call; removals apply at once.
    void Invoke(PointerEvent& pointer);

private:
    struct Listener {
        ListenerId id;
        ObjectId owner;
        bool owned;
        std::function<void(PointerEvent&)> fn;
        bool removed = false;
    };
    void Compact();
    std::vector<Listener> _listeners;
    ListenerId _nextId = 0;
    int _invoking = 0;
};

} // namespace engine

// Pointer input: what the player's finger (or the mouse) did, as the game reads it during a
// frame. Hosts feed raw actions into a queue (the window host from SDL's mouse and touch
// events, converted to y-up pixels; the headless runner from its script); InputSystem applies
// the queued actions at the start of the next frame, so that every Update of that frame reads
// the same state.
//
// Positions are screen pixels with the origin at the bottom left and y pointing up. The game
// has one finger: button 0 is the primary pointer, the first pointer to go down while none
// was down (the mouse's left button, or the first touch), until it goes up.
#pragma once

#include <span>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Math.h"

namespace engine {

struct PointerAction {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    int pointerId = 0;
    Vec2 position{0, 0}; ///< screen pixels, origin bottom left, y up
    /// A finger rather than the mouse: it stops hovering when lifted.
    bool touch = false;
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

/// A pointer that is down this frame, or went up in it.
struct Touch {
    int pointerId = 0;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0}; ///< movement during this frame, pixels
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    Input();

    /// Hosts: queues an action for the next frame.
    void QueuePointer(const PointerAction& action);
    /// Applies the queued actions as this frame's (InputSystem calls it).
    void BeginFrame();
    /// Forgets every pointer (a host lost focus): held pointers end without an up.
    void Reset();

    /// Button 0 only; other buttons never report anything.
    bool GetButtonDown(int button) const { return button == 0 && _primaryDown; }
    bool GetButtonUp(int button) const { return button == 0 && _primaryUp; }
    bool GetButton(int button) const { return button == 0 && _primaryHeld; }
    /// The primary pointer while it is down; otherwise where a pointer was seen last.
    Vec2 pointerPosition() const { return _pointerPosition; }

    int touchCount() const { return static_cast<int>(_touches.size()); }
    const Touch& GetTouch(int index) const { return _touches[static_cast<size_t>(index)]; }

    /// This frame's actions in the order they happened (pointer routing replays them).
    std::span<const PointerAction> frameActions() const { return _frame; }

    /// The input of the current world's InputSystem; an idle input when it has none.
    static Input& Current();

private:
    struct Pointer {
        int id = 0;
        Vec2 position{0, 0};
        Vec2 frameStart{0, 0};
        bool down = false;
        bool began = false;
        bool ended = false;
    };
    Pointer* Find(int id);
    Pointer& FindOrAdd(int id, Vec2 position);

    std::vector<PointerAction> _queue;
    std::vector<PointerAction> _frame;
    std::vector<Pointer> _pointers;
    std::vector<Touch> _touches;
    int _primaryId = -1; // -1: no primary pointer held
    bool _primaryDown = false;
    bool _primaryUp = false;
    bool _primaryHeld = false;
    Vec2 _pointerPosition{0, 0};
};

/// Runs first in each frame: applies the queued pointer actions.
class InputSystem : public System {
public:
    /// Before pointer routing (UiSystem) and everything else in FrameBegin.
    static constexpr int kOrder = -200;

    Input& input() { return _input; }
    void FrameBegin() override { _input.BeginFrame(); }

private:
    Input _input;
};

} // namespace engine

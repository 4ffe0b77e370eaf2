/*
 * Turns a stream of raw pointer actions into state that holds still for one frame. Actions pile up
 * in a queue; BeginFrame takes the batch, drops pointers that are finished, replays the actions in
 * order over the remaining ones and then builds the touch list from the result. The buttons follow
 * a single primary pointer, picked during that replay.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {
namespace {
// Hosts rarely deliver more than a few dozen motion events per frame; beyond this the
// vectors grow once and stay grown.
constexpr size_t kReservedActions = 64;
constexpr size_t kReservedPointers = 10;
} // namespace

Input::Input() {
    _queue.reserve(kReservedActions);
    _frame.reserve(kReservedActions);
    _pointers.reserve(kReservedPointers);
    _touches.reserve(kReservedPointers);
}

void Input::QueuePointer(const PointerAction& action) {
    _queue.push_back(action);
}

Input::Pointer* Input::Find(int id) {
    for (Pointer& p : _pointers) {
        if (p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

Input::Pointer& Input::FindOrAdd(int id, Vec2 position) {
    if (Pointer* p = Find(id)) {
        return *p;
    }
    Pointer p;
    p.id = id;
    p.position = position;
    p.frameStart = position;
    _pointers.push_back(p);
    return _pointers.back();
}

void Input::BeginFrame() {
    _frame.swap(_queue);
    // The swap left last frame's actions in _queue, so they are cleared before new ones arrive.
    _queue.clear();
    _primaryDown = false;
    _primaryUp = false;

    // Pointers that ended last frame are gone; the others start the frame where they are.
    std::erase_if(_pointers, [](const Pointer& p) { return p.ended || (!p.down && !p.began); });
    for (Pointer& p : _pointers) {
        p.frameStart = p.position;
        p.began = false;
    }

    for (const PointerAction& a : _frame) {
        Pointer& p = FindOrAdd(a.pointerId, a.position);
        p.position = a.position;
        switch (a.kind) {
        case PointerAction::Kind::Down:
            p.down = true;
            p.began = true;
            p.ended = false;
            // A second finger does not take over: if the first lifts while the second stays down,
            // button 0 stays up until the next Down.
            if (_primaryId < 0) {
                _primaryId = a.pointerId;
                _primaryDown = true;
            }
            break;
        case PointerAction::Kind::Move:
            break;
        case PointerAction::Kind::Up:
            // An Up without a Down, as can follow a Reset, must not show as an ended touch.
            if (p.down) {
                p.ended = true;
            }
            p.down = false;
            if (_primaryId == a.pointerId) {
                _primaryId = -1;
                _primaryUp = true;
            }
            break;
        }
        // By now a primary Up has already set _primaryId to -1, so the release position still gets
        // through, while other fingers are ignored during a hold.
        if (_primaryId < 0 || _primaryId == a.pointerId) {
            _pointerPosition = a.position;
        }
    }
    // Taken after the replay: a Down and Up in one batch give both button edges but no hold.
    _primaryHeld = _primaryId >= 0;

    _touches.clear();
    for (const Pointer& p : _pointers) {
        if (!p.down && !p.ended) {
            continue; // a hovering mouse is no touch
        }
        Touch t;
        t.pointerId = p.id;
        t.position = p.position;
        t.deltaPosition = p.began ? Vec2(0, 0) : p.position - p.frameStart;
        if (p.ended) {
            t.phase = TouchPhase::Ended;
        } else if (p.began) {
            t.phase = TouchPhase::Began;
        } else {
            t.phase = t.deltaPosition == Vec2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        _touches.push_back(t);
    }
}

// _pointerPosition keeps its last value.
void Input::Reset() {
    _queue.clear();
    _frame.clear();
    _pointers.clear();
    _touches.clear();
    _primaryId = -1;
    _primaryDown = _primaryUp = _primaryHeld = false;
}

Input& Input::Current() {
    if (World* world = World::CurrentOrNull()) {
        if (InputSystem* system = world->GetSystem<InputSystem>()) {
            return system->input();
        }
    }
    static Input idle; // never fed, so it always reads as untouched
    return idle;
}

} // namespace engine

#include "engine/ui/PointerEvent.h"

#include <algorithm>

namespace engine {

ListenerId PointerSignal::AddListener(std::function<void(PointerEvent&)> fn, const Object* owner) {
    const ListenerId id = ++_nextId;
    _listeners.push_back({id, owner ? owner->Id() : ObjectId{}, owner != nullptr, std::move(fn)});
    return id;
}

void PointerSignal::RemoveListener(ListenerId id) {
    for (Listener& l : _listeners) {
        l.removed = l.removed || l.id == id;
    }
    Compact();
}

void PointerSignal::RemoveAllListeners() {
    for (Listener& l : _listeners) {
        l.removed = true;
    }
    Compact();
}

void PointerSignal::Invoke(PointerEvent& pointer) {
    ++_invoking;
    // The count is fixed first: listeners added meanwhile wait for the next call. Indexing
    // (not references) keeps this safe when an addition moves the vector.
    for (size_t i = 0, n = _listeners.size(); i < n; ++i) {
        if (_listeners[i].removed) {
            continue;
        }
        if (_listeners[i].owned) {
            const Object* owner = registry::Resolve(_listeners[i].owner);
            if (!owner || !owner->IsLive()) {
                continue;
            }
        }
        // A copy: the listener may add listeners, which can move the one being called.
        std::function<void(PointerEvent&)> fn = _listeners[i].fn;
        fn(pointer);
    }
    --_invoking;
    Compact();
}

void PointerSignal::Compact() {
    if (_invoking == 0) {
        std::erase_if(_listeners, [](const Listener& l) { return l.removed; });
    }
}

} // namespace engine

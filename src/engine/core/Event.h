// Events: listeners called in the order they were added. Code adds listeners (optionally
// owned by an object, so that a listener whose owner is gone is skipped); the designer adds
// bindings in content (target object or component, operation name, optional argument).
// The designer's bindings run first, in the scene's order, then the code listeners in the
// order they were added (as a scene's persistent listeners come before runtime ones).
//
// Invoking is safe while listeners are added or removed from inside a listener: additions wait
// for the next invoke, removals take effect at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MethodArg.h"
#include "engine/core/Object.h"

namespace engine {

/// A designer's binding: call `method` on `target` (a scene object, whose components are
/// searched in order, or one component), with `arg` when given.
struct EventBinding {
    Ref<Object> target;
    std::string method; ///< "Name" or "Component.Name"
    std::optional<MethodArg> arg;
};

using ListenerId = uint32_t;

namespace detail {
/// Calls one binding; a dynamic argument (the event's own, for one-flag events) is used
/// when the binding names none. Returns false when the target or method is gone.
bool InvokeBinding(const EventBinding& binding, const MethodArg* dynamicArg);
} // namespace detail

template <class... Args> class EventOf {
public:
    std::vector<EventBinding> bindings;

    EventOf() = default;
    /// A copy (of a copied object) keeps the designer's bindings; code listeners stay behind.
    EventOf(const EventOf& other) : bindings(other.bindings) {}
    EventOf& operator=(const EventOf& other) {
        bindings = other.bindings;
        return *this;
    }

    /// Adds a listener; with an owner it is skipped once the owner is not live.
    ListenerId AddListener(std::function<void(Args...)> fn, const Object* owner = nullptr) {
        const ListenerId id = ++_nextId;
        // While invoking, new listeners wait so that the running one is never moved.
        (_invoking > 0 ? _added : _listeners)
            .push_back({id, owner ? owner->Id() : ObjectId{}, owner != nullptr, std::move(fn)});
        return id;
    }
    /// Room for `count` code listeners, so that adding that many in play allocates nothing
    /// (a level whose pieces each listen makes it when it loads).
    void Reserve(size_t count) {
        _listeners.reserve(count);
        _added.reserve(count);
    }
    void RemoveListener(ListenerId id) {
        for (std::vector<Listener>* list : {&_listeners, &_added}) {
            for (Listener& l : *list) {
                l.removed = l.removed || l.id == id;
            }
        }
        Compact();
    }
    void RemoveAllListeners() {
        for (std::vector<Listener>* list : {&_listeners, &_added}) {
            for (Listener& l : *list) {
                l.removed = true;
            }
        }
        Compact();
    }
    size_t ListenerCount() const {
        size_t n = 0;
        for (const std::vector<Listener>* list : {&_listeners, &_added}) {
            for (const Listener& l : *list) {
                n += l.removed ? 0 : 1;
            }
        }
        return n;
    }

    void Invoke(Args... args) {
        ++_invoking;
        MethodArg dynamicArg = DynamicArg(args...);
        for (size_t i = 0, n = bindings.size(); i < n && i < bindings.size(); ++i) {
            detail::InvokeBinding(bindings[i], sizeof...(Args) ? &dynamicArg : nullptr);
        }
        for (size_t i = 0, n = _listeners.size(); i < n; ++i) {
            Listener& l = _listeners[i];
            if (l.removed) {
                continue;
            }
            if (l.owned) {
                const Object* owner = registry::Resolve(l.owner);
                if (!owner || !owner->IsLive()) {
                    continue;
                }
            }
            l.fn(args...);
        }
        --_invoking;
        Compact();
    }

private:
    struct Listener {
        ListenerId id;
        ObjectId owner;
        bool owned;
        std::function<void(Args...)> fn;
        bool removed = false;
    };

    static MethodArg DynamicArg() { return {}; }
    static MethodArg DynamicArg(bool b) { return MethodArg::Bool(b); }
    static MethodArg DynamicArg(int i) { return MethodArg::Int(i); }
    static MethodArg DynamicArg(float f) { return MethodArg::Float(f); }
    /// Designer operations take floats; a double (a path position) reaches them as one.
    static MethodArg DynamicArg(double d) { return MethodArg::Float(static_cast<float>(d)); }

    void Compact() {
        if (_invoking > 0) {
            return;
        }
        for (Listener& l : _added) {
            _listeners.push_back(std::move(l));
        }
        _added.clear();
        std::erase_if(_listeners, [](const Listener& l) { return l.removed; });
    }

    std::vector<Listener> _listeners;
    std::vector<Listener> _added;
    ListenerId _nextId = 0;
    int _invoking = 0;
};

using Event = EventOf<>;
/// An event whose listeners take one flag.
using BoolEvent = EventOf<bool>;

} // namespace engine

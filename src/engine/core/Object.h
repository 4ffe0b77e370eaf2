// Every scene object and every component is an Object: a slot in one process-wide registry,
// named by an ObjectId (slot index + generation). Ref<T> holds such an id and reads as null
// once its target's memory is gone, so nothing one object keeps of another can dangle, not
// even a static `instance` across a scene load.
//
// An object marked for destruction stops being live at once (IsLive() is false, it gets no
// more calls) but stays readable through its Refs until the end of the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/core/Assert.h"

namespace engine {

struct ObjectId {
    uint32_t index = 0; ///< 0 is the null id
    uint32_t generation = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return _id; }
    /// False from the moment Destroy is asked for; the memory stays until the end of the frame.
    bool IsLive() const { return !_markedForDestroy; }
    bool IsMarkedForDestroy() const { return _markedForDestroy; }

protected:
    bool _markedForDestroy = false;

private:
    ObjectId _id;
};

/// The registry that Refs resolve through. Main thread only.
namespace registry {
namespace detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// The slot array, re-pointed whenever it grows; inline lookups read it directly because every
// Ref dereference (and every tween, every frame) goes through here.
extern Slot* gSlots;
extern uint32_t gSlotCount;
extern uint64_t gLifeChanges;
} // namespace detail

inline Object* Resolve(ObjectId id) {
    if (id.index == 0 || id.index >= detail::gSlotCount) {
        return nullptr;
    }
    const detail::Slot& slot = detail::gSlots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}
/// Number of registered objects (for tests and leak checks).
size_t LiveCount();
/// Goes up whenever an object is freed or a destruction is asked for (which marks objects, see
/// IsLive). While it stays the same, every pointer resolved earlier is good and every object
/// found live is live still: a holder may keep them and skip the look-up (the tween update
/// does).
inline uint64_t LifeChanges() {
    return detail::gLifeChanges;
}
} // namespace registry

/// A weak handle to an Object of type T.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _id(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
    Ref(T& target) : _id(static_cast<const Object&>(target).Id()) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : Ref(other.Get()) {}

    /// The target, or null once its memory is gone.
    T* Get() const { return static_cast<T*>(registry::Resolve(_id)); }
    /// The target if it exists and is not marked for destruction.
    T* GetLive() const {
        T* target = Get();
        return target && static_cast<const Object*>(target)->IsLive() ? target : nullptr;
    }
    T* operator->() const {
        T* target = Get();
        ENGINE_ASSERT(target, "dereferencing a null Ref");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsLive() const { return GetLive() != nullptr; }
    ObjectId Id() const { return _id; }
    void Reset() { _id = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    ObjectId _id;
};

/// Ref<T> to a target known only through a base Ref; null when the target is not a T.
template <class T, class U> Ref<T> RefCast(const Ref<U>& from) {
    return Ref<T>(dynamic_cast<T*>(from.Get()));
}

} // namespace engine

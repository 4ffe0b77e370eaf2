/*
 * Keeps an object's active flag, components and place in the hierarchy, and leaves the
 * consequences of a change to the World. SetActive and SetEnabled store the new value first, then
 * notify the World only if the value changed and the object or component is live. Components
 * forward their routines and delayed calls to the World as well.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string objectName)
    : name(std::move(objectName)), _world(&world) {
    _components.reserve(4);
}

SceneObject::~SceneObject() = default;

// Walks up to the root, so one inactive ancestor makes the object inactive whatever its own flag
// says.
bool SceneObject::activeInHierarchy() const {
    for (const Transform* t = &_transform; t; t = t->parent()) {
        if (!t->object()._activeSelf) {
            return false;
        }
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    // Must be read before the flag changes, as afterwards the walk would see the new value.
    const bool was = activeInHierarchy();
    _activeSelf = active;
    if (IsLive()) {
        _world->ObjectActiveChanged(*this, was);
    }
}

bool SceneObject::persistent() const {
    // The World is asked about the root only, so a child gets its root's answer.
    const Transform* t = &_transform;
    while (t->parent()) {
        t = t->parent();
    }
    return _world->IsPersistentRoot(t->object());
}

Component& SceneObject::AddComponent(const ComponentType& type, bool enabled) {
    std::unique_ptr<Component> component = type.create();
    Component& ref = *component;
    ref._object = this;
    ref._type = &type;
    ref._enabled = enabled;
    _components.push_back(std::move(component));
    // Comes last, so that the World receives a component that already has its object, type and
    // enabled flag and is in the list.
    _world->ComponentAdded(ref);
    return ref;
}

SceneObject* SceneObject::parent() const {
    return _transform.parent() ? &_transform.parent()->object() : nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    Transform* t = _transform.Find(path);
    return t ? &t->object() : nullptr;
}

std::string SceneObject::Path() const {
    std::string path;
    AppendPath(path);
    return path;
}

void SceneObject::AppendPath(std::string& out) const {
    // The parent writes first, so names run from the root down: Title under the root Panel gives
    // "/Panel/Title".
    if (const Transform* up = _transform.parent()) {
        up->object().AppendPath(out);
    }
    out += '/';
    out += name;
}

// ---- Component ------------------------------------------------------------------------------

World& Component::world() const {
    return _object->world();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    if (IsLive()) {
        world().ComponentEnabledChanged(*this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return world().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    world().StopRoutine(handle);
}
void Component::StopAllRoutines() {
    world().StopRoutinesOf(*this);
}

void Component::CallLater(std::string_view method, float seconds) {
    world().CallLater(*this, method, seconds);
}

void Component::CancelCallLater(std::string_view method) {
    world().CancelCallLater(*this, method);
}

bool Component::IsCallLaterPending(std::string_view method) const {
    return world().IsCallLaterPending(*this, method);
}

} // namespace engine

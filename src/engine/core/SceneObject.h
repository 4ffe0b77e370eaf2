// A scene object: a name, a tag, a layer, an active flag, a Transform and its components.
// Objects are owned by the World; create them with World::CreateObject or by instantiating a
// template, and end them with engine::Destroy.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace engine {

class SceneObject final : public Object {
public:
    explicit SceneObject(World& world, std::string name = "Object");
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    World& world() const { return *_world; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    /// Survives scene loads (set through World::KeepAcrossLoads).
    bool persistent() const;

    // Components.
    template <class T> T* Get() const;
    /// First T on this object or any descendant, depth first, self first.
    template <class T> T* GetInChildren(bool includeInactive = false) const;
    template <class T> void GetAllInChildren(std::vector<T*>& out, bool includeInactive) const;
    template <class T> T* GetInParent() const;
    template <class T> T& Add(bool enabled = true);
    /// A component added disabled is created (OnCreate) but not switched on until enabled.
    Component& AddComponent(const ComponentType& type, bool enabled = true);
    std::span<const std::unique_ptr<Component>> components() const { return _components; }

    // Hierarchy shortcuts.
    SceneObject* parent() const;
    int childCount() const { return _transform.childCount(); }
    SceneObject& child(int index) const { return _transform.GetChild(index).object(); }
    /// Descendant by a path of names ("Panel/Title"), or null.
    SceneObject* Find(std::string_view path) const;
    /// "/Root/Child" for messages.
    std::string Path() const;
    /// Appends the path to `out` (a buffer kept for it takes no allocation once grown).
    void AppendPath(std::string& out) const;

    /// Another object that answers the event bindings aimed at this one once this one can no
    /// longer answer them: an object that gives way to an equivalent one (the copy a reloaded
    /// scene brings of an object kept across loads) stays reachable for the bindings made to it.
    void HandOverTo(SceneObject& other) { _handedOverTo = Ref<SceneObject>(&other); }
    SceneObject* handedOverTo() const { return _handedOverTo.GetLive(); }

private:
    friend class World;
    friend class Component;

    World* _world;
    Transform _transform{*this};
    std::vector<std::unique_ptr<Component>> _components;
    Ref<SceneObject> _handedOverTo;
    bool _activeSelf = true;
    bool _created = false;  // its components had their OnCreate pass
    size_t _worldIndex = 0; // position in the World's object list
};

// ---- templates ------------------------------------------------------------------------------

template <class T> T* SceneObject::Get() const {
    for (const std::unique_ptr<Component>& c : _components) {
        if (!c->IsMarkedForDestroy()) {
            if (T* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
    }
    return nullptr;
}

template <class T> T* SceneObject::GetInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) {
        return nullptr;
    }
    if (T* t = Get<T>()) {
        return t;
    }
    for (const Transform* child : _transform.children()) {
        if (T* t = child->object().GetInChildren<T>(includeInactive)) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
void SceneObject::GetAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) {
        return;
    }
    for (const std::unique_ptr<Component>& c : _components) {
        if (!c->IsMarkedForDestroy()) {
            if (T* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
    }
    for (const Transform* child : _transform.children()) {
        child->object().GetAllInChildren<T>(out, includeInactive);
    }
}

template <class T> T* SceneObject::GetInParent() const {
    for (const SceneObject* o = this; o; o = o->parent()) {
        if (T* t = o->Get<T>()) {
            return t;
        }
    }
    return nullptr;
}

template <class T> T& SceneObject::Add(bool enabled) {
    return static_cast<T&>(AddComponent(ComponentType::Of<T>(), enabled));
}

inline Transform& Component::transform() const {
    return _object->transform();
}

} // namespace engine

// ---- references read from content (needs SceneObject complete) -------------------------------

namespace engine {

template <class T> std::string FieldTraits<Ref<T>>::WantedName() {
    if constexpr (std::is_same_v<T, SceneObject> || std::is_same_v<T, Object>) {
        return "GameObject";
    } else {
        return ComponentType::Of<T>().name;
    }
}

template <class T> bool FieldTraits<Ref<T>>::Assign(Ref<T>& slot, SceneObject& target) {
    if constexpr (std::is_same_v<T, SceneObject> || std::is_same_v<T, Object>) {
        slot = Ref<T>(&target);
        return true;
    } else {
        Component* c = detail::FirstComponent(
            target, [](const Component* x) { return dynamic_cast<const T*>(x) != nullptr; });
        slot = Ref<T>(static_cast<T*>(c));
        return c != nullptr;
    }
}

} // namespace engine

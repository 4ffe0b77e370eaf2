#include "engine/core/ObjectPool.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

size_t ObjectPool::Fill(World& world, const std::string& name, size_t count, const Maker& make) {
    SceneObject* holder = _holder.GetLive();
    if (!holder) {
        holder = &world.CreateObject(name);
        holder->SetActive(false);
        _holder = holder;
        _waiting.clear();
        _next = 0;
    }
    _waiting.reserve(_waiting.size() + count);
    size_t made = 0;
    for (size_t i = 0; i < count; ++i) {
        SceneObject* o = make(*holder);
        if (!o) {
            break;
        }
        if (o->parent() != holder) {
            o->transform().SetParent(&holder->transform(), false);
        }
        _waiting.emplace_back(o);
        ++made;
    }
    return made;
}

SceneObject* ObjectPool::Peek() const {
    for (size_t i = _next; i < _waiting.size(); ++i) {
        if (SceneObject* o = _waiting[i].GetLive()) {
            return o;
        }
    }
    return nullptr;
}

SceneObject* ObjectPool::Claim() {
    while (_next < _waiting.size()) {
        SceneObject* o = _waiting[_next++].GetLive();
        if (o && _holder.IsLive()) {
            return o;
        }
    }
    return nullptr;
}

SceneObject* ObjectPool::Take(SceneObject* parent) {
    while (_next < _waiting.size()) {
        SceneObject* o = _waiting[_next++].GetLive();
        if (!o || !_holder.IsLive()) {
            continue; // destroyed while it waited
        }
        // The holder stands at the origin unturned and unscaled, so the object keeps the local
        // pose it was made with as its world pose, as if it had been made at the roots.
        o->transform().SetParent(parent ? &parent->transform() : nullptr, true);
        return o;
    }
    return nullptr;
}

size_t ObjectPool::available() const {
    size_t n = 0;
    for (size_t i = _next; i < _waiting.size(); ++i) {
        n += _waiting[i].IsLive() ? 1 : 0;
    }
    return n;
}

} // namespace engine

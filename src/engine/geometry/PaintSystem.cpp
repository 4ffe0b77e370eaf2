#include "engine/geometry/PaintSystem.h"

#include <algorithm>

#include "engine/geometry/PaintSphere.h"
#include "engine/geometry/PaintableTexture.h"

namespace engine {

namespace {

template <class T> void Erase(std::vector<T*>& list, const T* item) {
    // Order matters (spheres paint in the order they started), so no swap-remove.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

float DistanceToBox(Vec3 p, const Bounds& b) {
    return glm::length(glm::max(glm::max(b.min - p, p - b.max), Vec3(0)));
}

} // namespace

PaintSystem* PaintSystem::Of(World& world) {
    return world.GetSystem<PaintSystem>();
}

void PaintSystem::Add(PaintSphere& sphere) {
    if (std::find(_spheres.begin(), _spheres.end(), &sphere) == _spheres.end()) {
        _spheres.push_back(&sphere);
        _memos.clear();
    }
}
void PaintSystem::Remove(PaintSphere& sphere) {
    Erase(_spheres, &sphere);
    _memos.clear();
}
void PaintSystem::Add(PaintableTexture& texture) {
    if (std::find(_textures.begin(), _textures.end(), &texture) == _textures.end()) {
        _textures.push_back(&texture);
        _memos.clear();
    }
}
void PaintSystem::Remove(PaintableTexture& texture) {
    Erase(_textures, &texture);
    _memos.clear();
}

size_t PaintSystem::PaintAll() {
    size_t changed = 0;
    // Capacity stays once grown, so a steady frame makes no allocation here.
    _memos.resize(_textures.size() * _spheres.size());
    // Both lists drop their entries in OnDeactivate, which runs before a component goes, so
    // every pointer here is live.
    for (size_t t = 0; t < _textures.size(); ++t) {
        PaintableTexture* texture = _textures[t];
        const Bounds bounds = texture->worldBounds();
        for (size_t s = 0; s < _spheres.size(); ++s) {
            const PaintSphere* sphere = _spheres[s];
            const Vec3 centre = sphere->worldPosition();
            if (DistanceToBox(centre, bounds) > sphere->radius) {
                continue;
            }
            changed += texture->Paint({centre, sphere->radius, sphere->color, sphere->hardness},
                                      _memos[t * _spheres.size() + s]);
        }
    }
    return changed;
}

} // namespace engine

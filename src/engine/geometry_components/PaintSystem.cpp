#include "engine/geometry_components/PaintSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/geometry_components/PaintSphere.h"
#include "engine/geometry_components/PaintableTexture.h"

namespace engine {

namespace {

/// A brush that moved less than this relative to a mesh has not moved: a share of its radius,
/// and never more than a hundredth of a unit, so that a large brush's edge still lands where
/// it stops. Resting bodies shiver by far less, and a slow brush still paints once its moves
/// add up past it.
float StillDistance(float radius) {
    return std::min(radius / 64, 0.01f);
}

template <class T> size_t IndexOf(const std::vector<T*>& list, const T* item) {
    return static_cast<size_t>(std::find(list.begin(), list.end(), item) - list.begin());
}

/// Whether the brush's path from `from` to `to` (world) comes within its radius of the box.
bool Reaches(Vec3 from, Vec3 to, float radius, const Bounds& b) {
    const Vec3 lo = glm::min(from, to) - Vec3(radius), hi = glm::max(from, to) + Vec3(radius);
    return lo.x <= b.max.x && lo.y <= b.max.y && lo.z <= b.max.z && hi.x >= b.min.x &&
           hi.y >= b.min.y && hi.z >= b.min.z;
}

} // namespace

void PaintSystem::ExpectSphere() {
    // Room for the spheres there are, those expected, and a texture or two more: the table is
    // rebuilt in `_scratch` as a sphere comes, so both need it.
    _roomForSpheres = std::max(_roomForSpheres, _spheres.size()) + 1;
    const size_t textures = _textures.size() + 16;
    _spheres.reserve(_roomForSpheres);
    _textures.reserve(textures);
    _memos.reserve(_roomForSpheres * textures);
    _scratch.reserve(_roomForSpheres * textures);
}

// The memo table follows both lists: a row per texture, a column per sphere. Order matters
// (spheres paint in the order they started), so entries are never swapped out of place.
void PaintSystem::Add(PaintSphere& sphere) {
    if (IndexOf(_spheres, &sphere) != _spheres.size()) {
        return;
    }
    const size_t columns = _spheres.size();
    _scratch.clear();
    for (size_t t = 0; t < _textures.size(); ++t) {
        _scratch.insert(_scratch.end(), _memos.begin() + static_cast<ptrdiff_t>(t * columns),
                        _memos.begin() + static_cast<ptrdiff_t>((t + 1) * columns));
        _scratch.emplace_back();
    }
    _memos.swap(_scratch);
    _spheres.push_back(&sphere);
}

void PaintSystem::Remove(PaintSphere& sphere) {
    const size_t at = IndexOf(_spheres, &sphere);
    if (at == _spheres.size()) {
        return;
    }
    const size_t columns = _spheres.size();
    _scratch.clear();
    for (size_t i = 0; i < _memos.size(); ++i) {
        if (i % columns != at) {
            _scratch.push_back(_memos[i]);
        }
    }
    _memos.swap(_scratch);
    _spheres.erase(_spheres.begin() + static_cast<ptrdiff_t>(at));
}

void PaintSystem::Add(PaintableTexture& texture) {
    if (IndexOf(_textures, &texture) != _textures.size()) {
        return;
    }
    _textures.push_back(&texture);
    _memos.resize(_textures.size() * _spheres.size());
}

void PaintSystem::Remove(PaintableTexture& texture) {
    const size_t at = IndexOf(_textures, &texture);
    if (at == _textures.size()) {
        return;
    }
    const auto row = _memos.begin() + static_cast<ptrdiff_t>(at * _spheres.size());
    _memos.erase(row, row + static_cast<ptrdiff_t>(_spheres.size()));
    _textures.erase(_textures.begin() + static_cast<ptrdiff_t>(at));
}

void PaintSystem::Lift(const SceneObject& object) {
    const Transform& root = object.transform();
    for (size_t t = 0; t < _textures.size(); ++t) {
        const bool textureLifted = _textures[t]->transform().IsChildOf(root);
        for (size_t s = 0; s < _spheres.size(); ++s) {
            if (textureLifted || _spheres[s]->transform().IsChildOf(root)) {
                Memo& m = MemoOf(t, s);
                m.placed = false;
                m.painted = false;
            }
        }
    }
}

size_t PaintSystem::PaintAll() {
    size_t changed = 0;
    if (_spheres.empty()) {
        return 0;
    }
    // Both lists drop their entries in OnDeactivate, which runs before a component goes, so
    // every pointer here is live.
    for (size_t t = 0; t < _textures.size(); ++t) {
        PaintableTexture& texture = *_textures[t];
        if (!texture.EnsureBaked()) {
            continue;
        }
        const Mat4& pose = texture.transform().localToWorld();
        const Mat3 linear(pose);
        if (std::abs(glm::determinant(linear)) < 1e-20f) {
            // Scaled to nothing: it takes no paint, and starts afresh once it has a size again.
            for (size_t s = 0; s < _spheres.size(); ++s) {
                MemoOf(t, s) = {};
            }
            continue;
        }
        const Mat4 toMesh = glm::affineInverse(pose);
        const Bounds bounds = texture.worldBounds();
        for (size_t s = 0; s < _spheres.size(); ++s) {
            const PaintSphere& sphere = *_spheres[s];
            Memo& m = MemoOf(t, s);
            const Vec3 centre = sphere.worldPosition();
            const Vec3 here(toMesh * Vec4(centre, 1));
            const TexelMap::Brush brush{centre, sphere.radius, sphere.color, sphere.hardness};
            if (m.painted && m.resets == texture.resets() && m.color == brush.color &&
                m.radius == brush.radius && m.hardness == brush.hardness && m.linear == linear &&
                glm::length(linear * (here - m.place)) <= StillDistance(brush.radius)) {
                continue; // it laid this paint already
            }
            // Where the stroke starts, seen in the world as the mesh stands now.
            const Vec3 from = m.placed ? Vec3(pose * Vec4(m.place, 1)) : centre;
            if (!Reaches(from, centre, brush.radius, bounds)) {
                m.placed = true;
                m.painted = false;
                m.place = here;
                continue;
            }
            changed += m.placed ? texture.PaintStroke(m.place, brush) : texture.Paint(brush);
            m = {true,        true,         here,           linear,
                 brush.color, brush.radius, brush.hardness, texture.resets()};
        }
    }
    return changed;
}

} // namespace engine

/*
 * Converts between local and world space and edits the hierarchy. Only local values are
 * authoritative: world setters convert into the parent's space and store a local value, while
 * world getters first call UpdateWorld, which refreshes the cache if it is dirty. Local changes
 * mark the whole subtree dirty but compute nothing, so many changes between two reads cost one
 * update.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

void Transform::MarkDirty() {
    if (_dirty) {
        return; // descendants are dirty already, and counted the change when they became so
    }
    _dirty = true;
    ++_changes;
    for (Transform* child : _children) {
        child->MarkDirty();
    }
}

// Recurses up to the nearest clean ancestor and refreshes downwards from there. The parent has to
// be updated first, since its cached values are multiplied in below.
void Transform::UpdateWorld() const {
    if (!_dirty) {
        return;
    }
    // Scale applies first, then rotation, then translation: with scale 2, a quarter turn about z
    // and position (5, 0, 0), the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and then (5, 2, 0).
    Mat4 local = glm::translate(Mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                 glm::scale(Mat4(1.0f), _localScale);
    if (_parent) {
        _parent->UpdateWorld();
        _localToWorld = _parent->_localToWorld * local;
        // Normalized so that rounding errors do not build up along a deep chain.
        _worldRotation = glm::normalize(_parent->_worldRotation * _localRotation);
        _worldScale = _parent->_worldScale * _localScale;
    } else {
        _localToWorld = local;
        _worldRotation = _localRotation;
        _worldScale = _localScale;
    }
    _dirty = false;
}

void Transform::SetLocalRotation(const Quat& rotation) {
    _localRotation = glm::normalize(rotation);
    Moved();
}

void Transform::SetLocalPose(Vec3 position, Quat rotation, Vec3 scale) {
    _localPosition = position;
    _localRotation = glm::normalize(rotation);
    _localScale = scale;
    // MarkDirty returns early when the flag is set; cleared first, it counts the change and
    // reaches the children, once for all three values.
    _dirty = false;
    MarkDirty();
}

Vec3 Transform::position() const {
    UpdateWorld();
    return Vec3(_localToWorld[3]);
}

void Transform::SetPosition(Vec3 position) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(position) : position);
}

Quat Transform::rotation() const {
    UpdateWorld();
    return _worldRotation;
}

// World rotation is parent times local, so the local one is the parent's inverse times the wanted
// one: 120 degrees under a parent at 90 about the same axis stores 30.
void Transform::SetRotation(Quat rotation) {
    SetLocalRotation(_parent ? glm::inverse(_parent->rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(Vec3 position, Quat rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vec3 Transform::lossyScale() const {
    UpdateWorld();
    return _worldScale;
}

const Mat4& Transform::localToWorld() const {
    UpdateWorld();
    return _localToWorld;
}

// Inverts the full matrix, so it needs non-zero scale on all axes; InverseTransformPoint copes
// with zero by giving 0 on that axis.
Mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return Vec3(localToWorld() * Vec4(local, 1));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // Undo translation, rotation and scale separately: stays exact for zero scale axes.
    const Vec3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
    // With position 10 and scale 2 on an axis, a parent-space 14 becomes (14 - 10) / 2 = 2.
    const Vec3 unrotated = glm::inverse(_localRotation) * (inParent - _localPosition);
    auto safeDivide = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDivide(unrotated.x, _localScale.x), safeDivide(unrotated.y, _localScale.y),
            safeDivide(unrotated.z, _localScale.z)};
}

Vec3 Transform::InverseTransformDirection(Vec3 world) const {
    return glm::inverse(rotation()) * world;
}

Vec3 Transform::TransformVector(Vec3 local) const {
    return Vec3(localToWorld() * Vec4(local, 0));
}

Vec3 Transform::InverseTransformVector(Vec3 world) const {
    const Vec3 inParent = _parent ? _parent->InverseTransformVector(world) : world;
    const Vec3 unrotated = glm::inverse(_localRotation) * inParent;
    auto safeDivide = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDivide(unrotated.x, _localScale.x), safeDivide(unrotated.y, _localScale.y),
            safeDivide(unrotated.z, _localScale.z)};
}

void Transform::Translate(Vec3 delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vec3 degrees, Space space) {
    const Quat turn = EulerToQuat(degrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world's.
        SetLocalRotation(_localRotation * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    const Quat turn = AngleAxis(degrees, axis);
    SetPosition(point + turn * (position() - point));
    SetRotation(turn * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 d = target - position();
    if (glm::length(d) > 0) {
        SetRotation(LookRotation(d, worldUp));
    }
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    _owner->world().Reparent(*_owner, parent ? &parent->object() : nullptr, keepWorld);
}

int Transform::siblingIndex() const {
    const std::vector<Transform*>& siblings =
        _parent ? _parent->_children : _owner->world().RootTransforms(*_owner);
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<int>(it - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    std::vector<Transform*>& siblings =
        _parent ? _parent->_children : _owner->world().RootTransforms(*_owner);
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) {
        return;
    }
    siblings.erase(it);
    // Clamped against the list without this transform: among 4 siblings, the huge index of
    // SetAsLastSibling becomes 3, the end. Negative indices become 0.
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// An empty path gives this transform itself, and empty parts are skipped, so "a//b" equals "a/b".
// At each level the first child of that name is taken, with no return to a later namesake if the
// rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty()) {
            continue;
        }
        const Transform* next = nullptr;
        for (const Transform* child : current->_children) {
            if (child->_owner->name == name) {
                next = child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
    }
    return const_cast<Transform*>(current);
}

// A transform counts as its own child here; World::Reparent relies on that to refuse putting an
// object under itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent) {
        t = t->_parent;
    }
    return *t;
}

} // namespace engine

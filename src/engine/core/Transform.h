// Where a scene object is: position, rotation and scale relative to its parent, the parent
// and the ordered children. Every scene object has exactly one Transform, reached through
// SceneObject::transform(). World values are computed from the parent chain and cached until
// something above changes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *_owner; }

    // Local values, relative to the parent. The setters are inline because tweens and physics
    // call them for many objects every frame; the rotation goes by reference because by value
    // GCC splits it over two registers and reads it back whole, a stalled store on every call.
    Vec3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 position) {
        _localPosition = position;
        Moved();
    }
    Quat localRotation() const { return _localRotation; }
    void SetLocalRotation(const Quat& rotation);
    /// SetLocalRotation for a rotation already of unit length (a product of unit rotations, to
    /// rounding), kept as given: tweens turn many objects every frame, and normalizing again
    /// costs a square root and a division on each.
    void SetLocalRotationUnit(const Quat& rotation) {
        _localRotation = rotation;
        Moved();
    }
    Vec3 localEulerAngles() const { return QuatToEuler(_localRotation); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }
    Vec3 localScale() const { return _localScale; }
    void SetLocalScale(Vec3 scale) {
        _localScale = scale;
        Moved();
    }
    void SetLocalPose(Vec3 position, Quat rotation, Vec3 scale);

    // World values.
    Vec3 position() const;
    void SetPosition(Vec3 position);
    Quat rotation() const;
    void SetRotation(Quat rotation);
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
    void SetPositionAndRotation(Vec3 position, Quat rotation);
    /// Scale in world space, ignoring any skew from rotated, non-uniformly scaled parents.
    Vec3 lossyScale() const;
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;

    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    Vec3 forward() const { return rotation() * kForward; }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    /// Rotation only.
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const;
    /// Rotation and scale, no translation.
    Vec3 TransformVector(Vec3 local) const;
    Vec3 InverseTransformVector(Vec3 world) const;

    void Translate(Vec3 delta, Space space = Space::Self);
    /// Turns by Euler degrees about the object's own axes (Self) or the world's.
    void Rotate(Vec3 degrees, Space space = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    void LookAt(Vec3 target, Vec3 worldUp = kUp);

    // Hierarchy.
    Transform* parent() const { return _parent; }
    /// Moves under `parent` (null: to the scene's roots). With keepWorld the object stays where
    /// it is in the world; without, its local values are kept.
    void SetParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform& GetChild(int index) const { return *_children[static_cast<size_t>(index)]; }
    const std::vector<Transform*>& children() const { return _children; }
    /// Room for `count` children, so that parenting that many here in play allocates nothing.
    void ReserveChildren(size_t count) { _children.reserve(count); }
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    /// Descendant by a path of child names separated by '/', or null.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform& root();

    /// Goes up whenever the world pose may have changed: its own or an ancestor's local values,
    /// or its parent. While it stays the same, the world pose is what it was when last read, so
    /// a system can skip the objects that did not move.
    uint32_t changeCount() const { return _changes; }

private:
    friend class World;
    void MarkDirty();
    /// Its local values changed: its world values, and its descendants', are stale.
    void Moved() {
        _dirty = true;
        ++_changes;
        for (Transform* child : _children) {
            child->MarkDirty();
        }
    }
    void UpdateWorld() const;

    SceneObject* _owner;
    Transform* _parent = nullptr; // the hierarchy is structure, owned by the World
    std::vector<Transform*> _children;
    Vec3 _localPosition{0, 0, 0};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1, 1, 1};

    // Invariant: a dirty transform has only dirty descendants.
    mutable bool _dirty = true;
    uint32_t _changes = 0; // see changeCount
    mutable Mat4 _localToWorld{1.0f};
    mutable Quat _worldRotation{1, 0, 0, 0};
    mutable Vec3 _worldScale{1, 1, 1};
};

} // namespace engine

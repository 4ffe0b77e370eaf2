// Colliders give an object a physical shape: a box or a sphere, placed by the object's transform
// (position, rotation and the scale of the whole hierarchy). A collider belongs to the nearest
// RigidBody on its object or above it; one without any body is static. A trigger collider
// does not push anything; it only reports what overlaps it.
//
// Every field may change at run time (a sphere whose radius follows a tween, a collider that
// turns into a trigger); the physics system picks the change up before its next step or query.
// Disabling the component takes the collider out of the simulation and ends its touches.
//
// Content: { "type": "BoxCollider", "center": [0, 1.5, 0], "size": [2, 3, 0.1],
//            "isTrigger": false, "material": "sand-cube" }
//          { "type": "SphereCollider", "center": [0, 0, 0], "radius": 0.5 }
#pragma once

#include <string>

#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicMaterial.h"

namespace engine {

class RigidBody;
class PhysicsSystem;
namespace detail {
struct ColliderProxy;
}

class Collider : public Component {
public:
    enum class Shape { Box, Sphere };

    /// Offset of the shape's centre from the object's origin, in the object's local units.
    Vec3 center{0, 0, 0};
    bool isTrigger = false;
    /// Friction and bounciness; null means the engine default (friction 0.6, bounciness 0).
    AssetRef<PhysicMaterial> material;

    virtual Shape shape() const = 0;
    /// Half extents in world units for a box, or the world radius in x for a sphere, given the
    /// object's lossy scale.
    virtual Vec3 WorldExtents(Vec3 lossyScale) const = 0;

    /// The body this collider moves with (the nearest enabled RigidBody on its object or a
    /// parent), or null for a static collider.
    RigidBody* attachedRigidBody() const;

    void OnActivate() override;
    void OnDeactivate() override;
    /// Has the physics system make this one's proxy now (see Component::OnPrepare).
    void OnPrepare() override;

protected:
    template <class T> static void DescribeCommon(Schema<T>& s) {
        s.Field("center", &Collider::center)
            .Doc("Offset of the shape's centre from the object's origin, local units");
        s.Field("isTrigger", &Collider::isTrigger)
            .Doc("Reports overlaps (OnTrigger events) instead of colliding");
        s.Field("material", &Collider::material)
            .Doc("Physic material (friction, bounciness); empty: friction 0.6, bounciness 0");
    }

private:
    friend class PhysicsSystem;
    PhysicsSystem* _physics = nullptr; // the system it is registered with, while active
    bool _expected = false;            // prepared before its creation: a spare proxy waits for it
    detail::ColliderProxy* _proxy = nullptr;
};

class BoxCollider final : public Collider {
public:
    /// Edge lengths in the object's local units.
    Vec3 size{1, 1, 1};

    static void Describe(Schema<BoxCollider>& s);
    Shape shape() const override { return Shape::Box; }
    Vec3 WorldExtents(Vec3 lossyScale) const override;
};

class SphereCollider final : public Collider {
public:
    /// In the object's local units; the largest axis of the object's scale scales it.
    float radius = 0.5f;

    static void Describe(Schema<SphereCollider>& s);
    Shape shape() const override { return Shape::Sphere; }
    Vec3 WorldExtents(Vec3 lossyScale) const override;
};

/// A touch between two solid colliders, as the receiving object sees it.
struct Contact {
    Collider* thisCollider = nullptr;  ///< the receiving object's collider
    Collider* otherCollider = nullptr; ///< never null while the event runs
    Vec3 point{0, 0, 0};               ///< world position of the deepest point of the touch
    Vec3 normal{0, 1, 0};              ///< unit, from the other collider towards this one
    float separation = 0;              ///< metres; negative while the shapes overlap
    float impulse = 0;                 ///< N·s the solver pushed with in the last step
    int pointCount = 0;                ///< 0 in an OnContactEnd

    SceneObject& otherObject() const { return otherCollider->object(); }
    const std::string& otherTag() const { return otherCollider->object().tag; }
    /// The other collider's body, or null when it is static.
    RigidBody* otherBody() const { return otherCollider->attachedRigidBody(); }
};

} // namespace engine

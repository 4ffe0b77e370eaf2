#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace engine {

RigidBody* Collider::attachedRigidBody() const {
    if (_proxy && _proxy->body) {
        return _proxy->body->body;
    }
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        for (const std::unique_ptr<Component>& c : o->components()) {
            auto* body = dynamic_cast<RigidBody*>(c.get());
            if (body && body->IsActiveAndEnabled()) {
                return body;
            }
        }
    }
    return nullptr;
}

void Collider::OnActivate() {
    _physics = PhysicsSystem::Of(world());
    if (_physics) {
        _physics->Add(*this);
    }
}

void Collider::OnDeactivate() {
    if (_physics) {
        _physics->Remove(*this);
    }
    _physics = nullptr;
}

void BoxCollider::Describe(Schema<BoxCollider>& s) {
    DescribeCommon(s);
    s.Field("size", &BoxCollider::size).Doc("Box size in the object's local units");
}

Vec3 BoxCollider::WorldExtents(Vec3 lossyScale) const {
    return 0.5f * glm::abs(size) * glm::abs(lossyScale);
}

void SphereCollider::Describe(Schema<SphereCollider>& s) {
    DescribeCommon(s);
    s.Field("radius", &SphereCollider::radius)
        .Min(0.0f)
        .Doc("Radius in local units; the largest axis of the object's scale scales it");
}

Vec3 SphereCollider::WorldExtents(Vec3 lossyScale) const {
    const Vec3 s = glm::abs(lossyScale);
    return Vec3(std::abs(radius) * std::max({s.x, s.y, s.z}), 0, 0);
}

} // namespace engine

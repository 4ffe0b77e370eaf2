/*
 * Ties collider components to the physics system and turns their local sizes into world extents.
 * Activation registers a collider with the current system and deactivation removes it from that
 * same one; preparing it beforehand announces it once. The Describe functions declare the content
 * fields and the rules that bound them, while WorldExtents applies the object's scale.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace engine {

RigidBody* Collider::attachedRigidBody() const {
    // The proxy's body answers first. Without one, the walk starts at the collider's own object
    // and goes up, passing over disabled bodies, so a parent's enabled body can still be found.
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
    // Kept so that OnDeactivate removes the collider from the system that took it, even if another
    // is current by then.
    _physics = PhysicsSystem::CurrentOrNull();
    if (_physics) {
        _physics->Add(*this);
    }
}

void Collider::OnPrepare() {
    if (PhysicsSystem* physics = PhysicsSystem::CurrentOrNull(); physics && !_expected) {
        _expected = true;
        physics->Expect(*this);
    }
}

void Collider::OnDeactivate() {
    if (_physics) {
        _physics->Remove(*this);
    }
    _physics = nullptr;
}

namespace {
// The sizes a collider may be given in content. Bullet needs some size to work with, and a
// shape far beyond the world's scale makes its collision tests lose all precision.
constexpr float kMinSize = 1e-4f;
constexpr float kMaxSize = 1e5f;
constexpr float kMaxCenter = 1e5f;

std::string CheckCenter(const Collider& c) {
    for (int axis = 0; axis < 3; ++axis) {
        // Written as a negated comparison so that NaN, which compares false, is rejected too.
        if (!(std::fabs(c.center[axis]) <= kMaxCenter)) {
            return "center: each axis must be from -100000 to 100000";
        }
    }
    return {};
}
} // namespace

void BoxCollider::Describe(Schema<BoxCollider>& s) {
    DescribeCommon(s);
    s.Field("size", &BoxCollider::size).Doc("Box size in the object's local units");
    s.Rule([](const BoxCollider& box) -> std::string {
        for (int axis = 0; axis < 3; ++axis) {
            const float size = box.size[axis];
            if (!(size >= kMinSize && size <= kMaxSize)) {
                char got[32];
                std::snprintf(got, sizeof got, "%g", static_cast<double>(size));
                return std::string("size: each edge must be from 0.0001 to 100000, got ") + got;
            }
        }
        return CheckCenter(box);
    });
}

Vec3 BoxCollider::WorldExtents(Vec3 lossyScale) const {
    // Absolute values keep a mirrored scale from giving negative extents: size (2, 3, 0.1) at
    // scale (1, -2, 1) gives (1, 3, 0.05).
    return 0.5f * glm::abs(size) * glm::abs(lossyScale);
}

void SphereCollider::Describe(Schema<SphereCollider>& s) {
    DescribeCommon(s);
    s.Field("radius", &SphereCollider::radius)
        .Min(kMinSize)
        .Max(kMaxSize)
        .Doc("Radius in local units; the largest axis of the object's scale scales it");
    s.Rule([](const SphereCollider& sphere) { return CheckCenter(sphere); });
}

Vec3 SphereCollider::WorldExtents(Vec3 lossyScale) const {
    const Vec3 s = glm::abs(lossyScale);
    // A sphere stays round under uneven scale: radius 0.5 at scale (1, -3, 2) gives 1.5.
    return Vec3(std::abs(radius) * std::max({s.x, s.y, s.z}), 0, 0);
}

} // namespace engine

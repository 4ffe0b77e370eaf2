// The step (read the scene, push, simulate, write back, report touches), ray casts, and the
// face the engine and the components see.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletArena.h"
#include "engine/physics/BulletWorld.h"

namespace engine {

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::FromBt;
using detail::ToBt;

namespace {
constexpr float kRayLengthCap = 1e5f; // m: "unlimited" rays stay finite for Bullet

// What Bullet's arena keeps ready to carve. The first chunk holds what every shipped level
// makes at its peak, with margin (stage_bench prints the arena's figures), so that the first
// pour of the first level takes nothing new from the heap; a scene load tops it up for what the
// next scene makes that the free lists do not already hold.
constexpr size_t kFirstReserve = size_t{1} << 20;
constexpr size_t kLoadHeadroom = size_t{256} << 10;

std::unique_ptr<PhysicsSystem::Impl> NewImpl(World& world) {
    // Before Bullet's world is made, so that it lands in the reserve too.
    ReserveBulletMemory(BulletMemoryInUse().chunkBytes == 0 ? kFirstReserve : kLoadHeadroom);
    return std::make_unique<PhysicsSystem::Impl>(world);
}
} // namespace

PhysicsSystem::Impl::Impl(World& w) : world(w) {
    detail::InstallBulletCallbacks();
    dynamics.setGravity(ToBt(gravity));
    // Static objects get new bounds only when we move them (see SyncCollider).
    dynamics.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    colliders.reserve(1024);
    bodies.reserve(256);
    bodyBySlot.reserve(8192);
    touches.reserve(512);
    found.reserve(512);
    events.reserve(256);
    spareColliders.reserve(256);
    spareBodies.reserve(256);
}

PhysicsSystem::Impl::~Impl() {
    // Bullet's world must be empty before it goes, and components still active forget us.
    for (std::unique_ptr<ColliderProxy>& p : colliders) {
        if (p->object && p->placed && p->childIndex < 0) {
            dynamics.removeCollisionObject(p->object.get());
        }
        p->collider->_proxy = nullptr;
        p->collider->_physics = nullptr;
    }
    for (std::unique_ptr<BodyProxy>& b : bodies) {
        if (b->inWorld) {
            dynamics.removeRigidBody(b->rb.get());
        }
        b->body->_proxy = nullptr;
        b->body->_physics = nullptr;
    }
}

// ---- the step -----------------------------------------------------------------------

void PhysicsSystem::Impl::PurgeDestroyed() {
    // A component destroyed this frame is not deactivated until the frame ends; it must not
    // touch anything before then.
    for (size_t i = colliders.size(); i-- > 0;) {
        if (!colliders[i]->collider->IsActiveAndEnabled()) {
            RemoveCollider(*colliders[i]->collider);
        }
    }
    for (size_t i = bodies.size(); i-- > 0;) {
        if (!bodies[i]->body->IsActiveAndEnabled()) {
            RemoveBody(*bodies[i]->body);
        }
    }
}

void PhysicsSystem::Impl::Sync(bool forStep) {
    PurgeDestroyed();
    const uint32_t generation = detail::LayerMatrixGeneration();
    if (generation != layerGeneration) {
        layerGeneration = generation;
        for (std::unique_ptr<ColliderProxy>& p : colliders) {
            Unplace(*p); // placed again below, through the new matrix
        }
    }
    for (std::unique_ptr<BodyProxy>& b : bodies) {
        SyncBodyState(*b);
    }
    for (std::unique_ptr<ColliderProxy>& p : colliders) {
        if (!detail::Unchanged(*p, bodiesGeneration)) {
            SyncCollider(*p);
        }
    }
    for (std::unique_ptr<BodyProxy>& b : bodies) {
        FinishBody(*b, forStep);
    }
}

void PhysicsSystem::Impl::ApplyDragAndPushes(float seconds) {
    static const RigidBody::Push kNoPush;
    for (std::unique_ptr<BodyProxy>& b : bodies) {
        RigidBody& r = *b->body;
        btRigidBody& rb = *b->rb;
        if (!b->kinematic && !rb.isActive()) {
            if (r._linear == kNoPush && r._angular == kNoPush) {
                b->awakeBeforeStep = false;
                continue; // asleep, and nothing asks it to move
            }
            rb.activate();
        }
        b->awakeBeforeStep = rb.isActive();
        if (!b->kinematic) {
            const float inverseMass = 1.0f / b->mass;
            const RigidBody::Push& lin = r._linear;
            const RigidBody::Push& ang = r._angular;
            Vec3 v = FromBt(rb.getLinearVelocity());
            v += (lin.force * inverseMass + lin.acceleration) * seconds +
                 lin.impulse * inverseMass + lin.velocityChange;
            v /= 1.0f + std::max(r.drag, 0.0f) * seconds;
            Vec3 w = FromBt(rb.getAngularVelocity());
            w += FromBt(rb.getInvInertiaTensorWorld() * ToBt(ang.force * seconds + ang.impulse)) +
                 ang.acceleration * seconds + ang.velocityChange;
            w /= 1.0f + std::max(r.angularDrag, 0.0f) * seconds;
            // Bullet masks forces by the factors but not velocities set directly.
            rb.setLinearVelocity(ToBt(v) * rb.getLinearFactor());
            rb.setAngularVelocity(ToBt(w) * rb.getAngularFactor());
        }
        r._linear = {};
        r._angular = {};
    }
}

void PhysicsSystem::Impl::WriteBack() {
    for (std::unique_ptr<BodyProxy>& b : bodies) {
        RigidBody& r = *b->body;
        const btRigidBody& rb = *b->rb;
        if (!b->awakeBeforeStep && !rb.isActive()) {
            continue; // slept through the step: nothing moved, and its transform stays clean
        }
        Transform& t = r.transform();
        const bool moved = r._movePosition || r._moveRotation;
        if (!b->kinematic || moved) {
            const btTransform& pose = rb.getWorldTransform();
            t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
            // Read back what the transform made of it: that is what a teleport differs from.
            b->writtenPosition = t.position();
            b->writtenRotation = t.rotation();
            b->writtenChanges = t.changeCount();
            r._movePosition.reset();
            r._moveRotation.reset();
        }
        if (!b->kinematic) {
            r._velocity = FromBt(rb.getLinearVelocity());
            r._angularVelocity = FromBt(rb.getAngularVelocity());
        }
    }
}

// ---- ray casts ----------------------------------------------------------------------

namespace {

class NearestHit final : public btCollisionWorld::RayResultCallback {
public:
    NearestHit(uint32_t mask, bool triggers) : _mask(mask), _triggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == detail::kBodyTag) {
            return (static_cast<const BodyProxy*>(o->getUserPointer())->layers & _mask) != 0;
        }
        return Accepts(static_cast<const ColliderProxy*>(o->getUserPointer()));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const btCollisionObject* o = r.m_collisionObject;
        const ColliderProxy* p = nullptr;
        if (o->getUserIndex() == detail::kBodyTag) {
            // Parts of one body may sit on different layers; Bullet names the part hit.
            const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            if (child >= 0 && static_cast<size_t>(child) < b->solids.size()) {
                p = b->solids[static_cast<size_t>(child)];
            } else if (b->solids.size() == 1) {
                p = b->solids[0];
            }
        } else {
            p = static_cast<const ColliderProxy*>(o->getUserPointer());
        }
        if (!Accepts(p)) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = o;
        hit = p;
        normal = normalInWorld ? r.m_hitNormalLocal
                               : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    const ColliderProxy* hit = nullptr;
    btVector3 normal{0, 1, 0};

private:
    bool Accepts(const ColliderProxy* p) const {
        return p && (_triggers || !p->trigger) && (_mask & (1u << p->layer)) != 0;
    }

    uint32_t _mask;
    bool _triggers;
};

} // namespace

// ---- the public face --------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(World& world) : _impl(NewImpl(world)) {
    // Components that became active before the system existed join now, bodies first.
    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;
    for (SceneObject* root : world.RootObjects()) {
        root->GetAllInChildren(bodies, false);
        root->GetAllInChildren(colliders, false);
    }
    for (RigidBody* r : bodies) {
        if (r->IsActiveAndEnabled()) {
            Add(*r);
        }
    }
    for (Collider* c : colliders) {
        if (c->IsActiveAndEnabled()) {
            Add(*c);
        }
    }
}

PhysicsSystem::~PhysicsSystem() = default;

Vec3 PhysicsSystem::gravity() const {
    return _impl->gravity;
}

void PhysicsSystem::SetGravity(Vec3 metresPerSecond2) {
    _impl->gravity = metresPerSecond2;
    _impl->dynamics.setGravity(ToBt(metresPerSecond2));
    for (std::unique_ptr<BodyProxy>& b : _impl->bodies) {
        b->massChanged = true;
    }
}

void PhysicsSystem::PhysicsStep(float stepSeconds) {
    Impl& s = *_impl;
    s.Sync(true);
    s.ApplyDragAndPushes(stepSeconds);
    // One internal step of exactly this length: no sub-stepping, no interpolation.
    s.dynamics.stepSimulation(stepSeconds, 0);
    s.WriteBack();
    s.CollectTouches();
    s.DiffTouches();
    s.Deliver();
}

std::optional<RaycastHit> PhysicsSystem::Raycast(const Ray& ray, float maxDistance,
                                                 uint32_t layerMask, bool hitTriggers) {
    Impl& s = *_impl;
    s.Sync(false);
    const float length = std::min(maxDistance, kRayLengthCap);
    const float directionLength = glm::length(ray.direction);
    if (!(length > 0) || !(directionLength > 0)) {
        return std::nullopt;
    }
    const Vec3 direction = ray.direction / directionLength;
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.origin + direction * length);
    NearestHit result(layerMask, hitTriggers);
    s.dynamics.rayTest(from, to, result);
    if (!result.hit) {
        return std::nullopt;
    }
    RaycastHit hit;
    hit.distance = result.m_closestHitFraction * length;
    hit.point = ray.origin + direction * hit.distance;
    const Vec3 normal = FromBt(result.normal);
    hit.normal = glm::length(normal) > 0 ? glm::normalize(normal) : Vec3(0, 1, 0);
    hit.collider = result.hit->collider;
    return hit;
}

void PhysicsSystem::Sync() {
    _impl->Sync(false);
}

size_t PhysicsSystem::colliderCount() const {
    return _impl->colliders.size();
}
size_t PhysicsSystem::bodyCount() const {
    return _impl->bodies.size();
}

void PhysicsSystem::SceneUnloaded() {
    _impl->expectedColliders = 0;
    _impl->expectedBodies = 0;
    ReserveBulletMemory(kLoadHeadroom);
}

void PhysicsSystem::Add(Collider& collider) {
    collider._physics = this;
    _impl->AddCollider(collider);
}

void PhysicsSystem::Remove(Collider& collider) {
    _impl->RemoveCollider(collider);
}

void PhysicsSystem::Add(RigidBody& body) {
    body._physics = this;
    _impl->AddBody(body);
}

void PhysicsSystem::Remove(RigidBody& body) {
    _impl->RemoveBody(body);
}

void PhysicsSystem::VelocitySet(RigidBody& body) {
    if (BodyProxy* b = body._proxy) {
        b->rb->setLinearVelocity(ToBt(body._velocity));
        b->rb->setAngularVelocity(ToBt(body._angularVelocity));
        b->rb->activate(true);
    }
}

bool PhysicsSystem::Sleeping(const RigidBody& body) const {
    const BodyProxy* b = body._proxy;
    return b && b->inWorld && !b->rb->isActive();
}

void PhysicsSystem::Wake(RigidBody& body) {
    if (BodyProxy* b = body._proxy) {
        b->rb->activate(true);
    }
}

} // namespace engine

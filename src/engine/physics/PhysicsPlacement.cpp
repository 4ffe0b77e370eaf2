// Colliders and bodies placed into Bullet: a collider is its own static object, a trigger of
// its own, or a solid part of its body's shape; each sync compares the scene with what Bullet
// was last given and changes only what differs.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletWorld.h"

namespace engine {

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::ToBt;

namespace {
// Bullet's shapes need some size; a collider scaled to nothing keeps this much.
constexpr float kMinExtent = 1e-4f;    // m
constexpr float kMinMass = 1e-6f;      // kg
constexpr float kMaxMargin = 0.04f;    // m, Bullet's default convex margin
constexpr float kMaxExtent = 1e5f;     // m
constexpr float kMaxCoordinate = 1e6f; // m
// A body at rest falls asleep once its kinetic energy per kilogram has stayed under this for
// Bullet's deactivation time (2 s): it is then not simulated until something wakes it. Bullet
// judges speeds, so the energy becomes a linear speed and, through the body's own inertia, a
// turning speed (0.8 rad/s for a 0.3 m sand box, 0.24 rad/s for a 1 m crate): a pile whose
// small boxes still rock a little sleeps, a big slab turning slowly does not.
constexpr float kSleepEnergy = 0.005f; // J/kg, that is m²/s²
// Bodies this close to a solid that moved, appeared or went away are woken: resting contacts
// keep a little distance (Bullet's contact breaking threshold is 0.02 m).
constexpr float kWakeMargin = 0.05f; // m

// Bullet's collision tests can loop forever on a shape whose size or pose is not finite or far
// beyond the world's scale (a transform scaled to 0 or 1e38 above it): such a collider keeps a
// tiny shape at the origin until its transform is sane again. Content is checked on load; this
// catches what code does at run time.
void KeepWithinBullet(Vec3& position, Quat& rotation, Vec3& extents) {
    bool sane = true;
    for (int axis = 0; axis < 3; ++axis) {
        sane = sane && std::isfinite(extents[axis]) && extents[axis] <= kMaxExtent &&
               std::fabs(position[axis]) <= kMaxCoordinate;
    }
    sane = sane && std::isfinite(rotation.w) && std::isfinite(rotation.x) &&
           std::isfinite(rotation.y) && std::isfinite(rotation.z);
    if (sane) {
        return;
    }
    static bool reported = false;
    if (!reported) {
        reported = true;
        LogDiagnostic("physics: a collider's size or pose is not finite or out of scale; it is "
                      "kept tiny at the origin until its transform is sane (reported once)");
    }
    position = Vec3(0);
    rotation = IdentityRotation();
    extents = Vec3(kMinExtent);
}
} // namespace

// ---- waking ---------------------------------------------------------------------------

void PhysicsSystem::Impl::WakeAround(const btVector3& min, const btVector3& max) {
    if (bodies.empty()) {
        return;
    }
    struct Waker final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() == detail::kBodyTag && !o->isStaticOrKinematicObject()) {
                o->activate();
            }
            return true;
        }
    } waker;
    const btVector3 margin(kWakeMargin, kWakeMargin, kWakeMargin);
    broadphase.aabbTest(min - margin, max + margin, waker);
}

void PhysicsSystem::Impl::WakeAround(const btCollisionObject& o) {
    if (const btBroadphaseProxy* h = o.getBroadphaseHandle()) {
        WakeAround(h->m_aabbMin, h->m_aabbMax);
    }
}

// ---- colliders ----------------------------------------------------------------------

// ---- spare proxies ------------------------------------------------------------------

namespace {
/// Spares kept beyond those expected; a scene's end frees the rest.
constexpr size_t kSpareProxies = 256;
/// Solid parts a body has room for at once.
constexpr size_t kSolidsPerBody = 4;
} // namespace

std::unique_ptr<ColliderProxy> PhysicsSystem::Impl::NewColliderProxy(bool expected) {
    // A spare waiting for an expected collider is not given to another.
    if (expected ? !spareColliders.empty() : spareColliders.size() > expectedColliders) {
        std::unique_ptr<ColliderProxy> p = std::move(spareColliders.back());
        spareColliders.pop_back();
        if (expected && expectedColliders > 0) {
            --expectedColliders;
        }
        return p;
    }
    return std::make_unique<ColliderProxy>();
}

std::unique_ptr<BodyProxy> PhysicsSystem::Impl::NewBodyProxy(bool expected) {
    if (expected ? !spareBodies.empty() : spareBodies.size() > expectedBodies) {
        std::unique_ptr<BodyProxy> b = std::move(spareBodies.back());
        spareBodies.pop_back();
        if (expected && expectedBodies > 0) {
            --expectedBodies;
        }
        return b;
    }
    auto b = std::make_unique<BodyProxy>();
    b->solids.reserve(kSolidsPerBody);
    return b;
}

void PhysicsSystem::Impl::Recycle(std::unique_ptr<ColliderProxy> p) {
    // As new: its Bullet parts go now, as they would with the proxy.
    *p = ColliderProxy{};
    if (spareColliders.size() < spareColliders.capacity()) {
        spareColliders.push_back(std::move(p));
    }
}

void PhysicsSystem::Impl::Recycle(std::unique_ptr<BodyProxy> b) {
    if (spareBodies.size() >= spareBodies.capacity()) {
        return;
    }
    // Made new in the same memory, keeping only the room of its list of parts.
    std::vector<ColliderProxy*> solids = std::move(b->solids);
    solids.clear();
    BodyProxy* at = b.get();
    at->~BodyProxy();
    new (at) BodyProxy();
    at->solids = std::move(solids);
    spareBodies.push_back(std::move(b));
}

void PhysicsSystem::Expect(Collider& collider) {
    (void)collider;
    Impl& m = *_impl;
    ++m.expectedColliders;
    m.spareColliders.reserve(std::max(kSpareProxies, m.expectedColliders));
    while (m.spareColliders.size() < m.expectedColliders) {
        m.spareColliders.push_back(std::make_unique<ColliderProxy>());
    }
    m.colliders.reserve(m.colliders.size() + m.expectedColliders);
}

void PhysicsSystem::Expect(RigidBody& body) {
    Impl& m = *_impl;
    ++m.expectedBodies;
    m.spareBodies.reserve(std::max(kSpareProxies, m.expectedBodies));
    while (m.spareBodies.size() < m.expectedBodies) {
        auto b = std::make_unique<BodyProxy>();
        b->solids.reserve(kSolidsPerBody);
        m.spareBodies.push_back(std::move(b));
    }
    m.bodies.reserve(m.bodies.size() + m.expectedBodies);
    const uint32_t slot = body.object().Id().index;
    if (slot >= m.bodyBySlot.size()) {
        m.bodyBySlot.resize(static_cast<size_t>(slot) + 1, nullptr);
    }
}

// ---- colliders ----------------------------------------------------------------------

void PhysicsSystem::Impl::AddCollider(Collider& c) {
    if (c._proxy) {
        return;
    }
    std::unique_ptr<ColliderProxy> p = NewColliderProxy(c._expected);
    c._expected = false;
    p->collider = &c;
    p->kind = c.shape();
    if (c.shape() == Collider::Shape::Box) {
        p->shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    } else {
        p->shape = std::make_unique<btSphereShape>(0.5f);
    }
    p->shape->setUserPointer(p.get());
    p->index = colliders.size();
    c._proxy = p.get();
    colliders.push_back(std::move(p));
}

void PhysicsSystem::Impl::RemoveCollider(Collider& c) {
    ColliderProxy* p = c._proxy;
    if (!p) {
        return;
    }
    EndTouchesOf(c);
    Unplace(*p);
    c._proxy = nullptr;
    c._physics = nullptr;
    const size_t index = p->index;
    std::unique_ptr<ColliderProxy> gone = std::move(colliders[index]);
    if (index + 1 != colliders.size()) {
        colliders[index] = std::move(colliders.back());
        colliders[index]->index = index;
    }
    colliders.pop_back();
    Recycle(std::move(gone));
}

BodyProxy* PhysicsSystem::Impl::FindOwner(const ColliderProxy& p) const {
    for (const Transform* t = &p.collider->transform(); t; t = t->parent()) {
        const uint32_t slot = t->object().Id().index;
        if (slot < bodyBySlot.size() && bodyBySlot[slot]) {
            return bodyBySlot[slot];
        }
    }
    return nullptr;
}

PhysicsSystem::Impl::Geometry PhysicsSystem::Impl::GeometryOf(const ColliderProxy& p) const {
    const Collider& c = *p.collider;
    const Transform& t = c.transform();
    Geometry g;
    g.extents = glm::max(c.WorldExtents(t.lossyScale()), Vec3(kMinExtent));
    if (p.body && !p.trigger) {
        // In the body's frame, composed from local values only, so that a part stays
        // bit-identical while its body moves and turns.
        const Transform& bodyTransform = p.body->body->transform();
        Vec3 position = c.center;
        Quat rotation = IdentityRotation();
        for (const Transform* step = &t; step && step != &bodyTransform; step = step->parent()) {
            position =
                step->localRotation() * (step->localScale() * position) + step->localPosition();
            rotation = step->localRotation() * rotation;
        }
        g.position = bodyTransform.lossyScale() * position;
        g.rotation = rotation;
    } else {
        g.position = t.TransformPoint(c.center);
        g.rotation = t.rotation();
    }
    KeepWithinBullet(g.position, g.rotation, g.extents);
    return g;
}

void PhysicsSystem::Impl::ApplyExtents(ColliderProxy& p, Vec3 extents) {
    if (p.collider->shape() == Collider::Shape::Box) {
        auto& box = static_cast<btBoxShape&>(*p.shape);
        // A thin wall keeps most of its size outside the margin.
        const float margin =
            std::min(kMaxMargin, 0.2f * std::min({extents.x, extents.y, extents.z}));
        box.setMargin(margin);
        box.setImplicitShapeDimensions(ToBt(extents - Vec3(margin)));
    } else {
        static_cast<btSphereShape&>(*p.shape).setUnscaledRadius(extents.x);
    }
    p.extents = extents;
}

void PhysicsSystem::Impl::Place(ColliderProxy& p) {
    const Collider& c = *p.collider;
    p.trigger = c.isTrigger;
    p.layer = detail::ClampLayer(c.object().layer);
    p.body = FindOwner(p);
    const Geometry g = GeometryOf(p);
    ApplyExtents(p, g.extents);
    p.position = g.position;
    p.rotation = g.rotation;
    const btTransform pose = ToBt(g.position, g.rotation);
    if (p.body && !p.trigger) {
        BodyProxy& b = *p.body;
        p.childIndex = static_cast<int>(b.solids.size());
        b.solids.push_back(&p);
        b.compound.addChildShape(pose, p.shape.get());
        b.structureChanged = true;
    } else {
        if (!p.object) {
            p.object = std::make_unique<btCollisionObject>();
            p.object->setUserPointer(&p);
            p.object->setUserIndex(detail::kColliderTag);
        }
        btCollisionObject& o = *p.object;
        o.setCollisionShape(p.shape.get());
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                            btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                            (p.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o.setWorldTransform(pose);
        o.setInterpolationWorldTransform(pose);
        o.forceActivationState(ISLAND_SLEEPING);
        dynamics.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter,
                                    btBroadphaseProxy::AllFilter);
        if (!p.trigger) {
            WakeAround(o);
        }
    }
    p.placed = true;
    Remember(p);
}

void PhysicsSystem::Impl::Remember(ColliderProxy& p) const {
    const Collider& c = *p.collider;
    p.transformChanges = c.object().transform().changeCount();
    p.bodiesGeneration = bodiesGeneration;
    p.center = c.center;
    p.size = detail::SizeOf(c, p.kind);
}

void PhysicsSystem::Impl::Unplace(ColliderProxy& p) {
    if (!p.placed) {
        return;
    }
    if (p.childIndex >= 0) {
        BodyProxy& b = *p.body;
        const int i = p.childIndex;
        b.compound.removeChildShapeByIndex(i);
        // Bullet fills the gap with its last child; the list follows.
        b.solids[static_cast<size_t>(i)] = b.solids.back();
        b.solids[static_cast<size_t>(i)]->childIndex = i;
        b.solids.pop_back();
        ENGINE_ASSERT(i >= static_cast<int>(b.solids.size()) ||
                          b.compound.getChildShape(i) ==
                              b.solids[static_cast<size_t>(i)]->shape.get(),
                      "the solid moved into a removed child's place is Bullet's child there");
        b.structureChanged = true;
        p.childIndex = -1;
    } else {
        if (!p.trigger) {
            WakeAround(*p.object); // what rested on it falls
        }
        dynamics.removeCollisionObject(p.object.get());
    }
    p.placed = false;
}

void PhysicsSystem::Impl::SyncCollider(ColliderProxy& p) {
    const Collider& c = *p.collider;
    if (!p.placed || c.isTrigger != p.trigger || detail::ClampLayer(c.object().layer) != p.layer ||
        FindOwner(p) != p.body) {
        Unplace(p);
        Place(p);
        return;
    }
    const Geometry g = GeometryOf(p);
    Remember(p);
    const bool resized = g.extents != p.extents;
    if (!resized && g.position == p.position && g.rotation == p.rotation) {
        return;
    }
    if (resized) {
        ApplyExtents(p, g.extents);
    }
    const bool moved = g.position != p.position || g.rotation != p.rotation;
    p.position = g.position;
    p.rotation = g.rotation;
    const btTransform pose = ToBt(g.position, g.rotation);
    if (p.childIndex >= 0) {
        BodyProxy& b = *p.body;
        b.compound.updateChildTransform(p.childIndex, pose, true);
        b.massChanged = true;
        if (moved && b.solids.size() == 1) {
            b.structureChanged = true; // it may leave or reach the body's origin
        }
    } else {
        btCollisionObject& o = *p.object;
        const btBroadphaseProxy* h = o.getBroadphaseHandle();
        const btVector3 oldMin = h ? h->m_aabbMin : btVector3(0, 0, 0);
        const btVector3 oldMax = h ? h->m_aabbMax : btVector3(0, 0, 0);
        o.setWorldTransform(pose);
        o.setInterpolationWorldTransform(pose);
        dynamics.updateSingleAabb(&o);
        if (!p.trigger && h) {
            // Both where it was and where it is: what rested on it, and what it now reaches.
            btVector3 min = oldMin;
            btVector3 max = oldMax;
            min.setMin(h->m_aabbMin);
            max.setMax(h->m_aabbMax);
            WakeAround(min, max);
        }
    }
}

// ---- bodies -------------------------------------------------------------------------

void PhysicsSystem::Impl::AddBody(RigidBody& r) {
    if (r._proxy) {
        return;
    }
    const uint32_t slot = r.object().Id().index;
    if (slot < bodyBySlot.size() && bodyBySlot[slot]) {
        LogDiagnostic("RigidBody: " + r.object().Path() +
                      " already has a rigid body; the second one does nothing");
        return;
    }
    std::unique_ptr<BodyProxy> b = NewBodyProxy(r._expected);
    r._expected = false;
    b->body = &r;
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &b->compound, btVector3(1, 1, 1));
    b->rb = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *b->rb;
    rb.setUserPointer(b.get());
    rb.setUserIndex(detail::kBodyTag);
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->kinematic = r.isKinematic;
    b->mass = std::max(r.mass, kMinMass);
    b->useGravity = r.useGravity;
    b->constraints = r.constraints;
    const Transform& t = r.transform();
    rb.setCenterOfMassTransform(ToBt(t.position(), t.rotation()));
    rb.setLinearVelocity(ToBt(r._velocity));
    rb.setAngularVelocity(ToBt(r._angularVelocity));
    b->writtenPosition = t.position();
    b->writtenRotation = t.rotation();
    b->writtenChanges = t.changeCount();
    b->index = bodies.size();
    if (slot >= bodyBySlot.size()) {
        bodyBySlot.resize(static_cast<size_t>(slot) + 1, nullptr);
    }
    bodyBySlot[slot] = b.get();
    r._proxy = b.get();
    bodies.push_back(std::move(b));
    ++bodiesGeneration;
}

void PhysicsSystem::Impl::RemoveBody(RigidBody& r) {
    BodyProxy* b = r._proxy;
    if (!b) {
        return;
    }
    // Its colliders become static, or join a body further up, at the next sync.
    for (std::unique_ptr<ColliderProxy>& p : colliders) {
        if (p->body == b) {
            Unplace(*p);
            p->body = nullptr;
        }
    }
    if (b->inWorld) {
        WakeAround(*b->rb); // what rested on it falls
        dynamics.removeRigidBody(b->rb.get());
    }
    ++bodiesGeneration;
    bodyBySlot[r.object().Id().index] = nullptr;
    r._proxy = nullptr;
    r._physics = nullptr;
    const size_t index = b->index;
    std::unique_ptr<BodyProxy> gone = std::move(bodies[index]);
    if (index + 1 != bodies.size()) {
        bodies[index] = std::move(bodies.back());
        bodies[index]->index = index;
    }
    bodies.pop_back();
    Recycle(std::move(gone));
}

void PhysicsSystem::Impl::SyncBodyState(BodyProxy& b) {
    RigidBody& r = *b.body;
    if (r.isKinematic != b.kinematic) {
        b.kinematic = r.isKinematic;
        b.rb->activate(true);
        b.structureChanged = true; // pairs depend on it
        if (b.kinematic) {
            r._velocity = Vec3(0);
            r._angularVelocity = Vec3(0);
        } else {
            // Released with the velocity the game gave it, not the speed it was last moved at.
            b.rb->setLinearVelocity(ToBt(r._velocity));
            b.rb->setAngularVelocity(ToBt(r._angularVelocity));
        }
    }
    const float mass = std::max(r.mass, kMinMass);
    if (mass != b.mass || r.useGravity != b.useGravity || !(r.constraints == b.constraints)) {
        b.mass = mass;
        b.useGravity = r.useGravity;
        b.constraints = r.constraints;
        b.massChanged = true;
        b.rb->activate(true);
    }
}

void PhysicsSystem::Impl::ApplyMass(BodyProxy& b) {
    btRigidBody& rb = *b.rb;
    int flags = rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        // Bullet marks a massless body static, and static bodies get no speed from their moves.
        flags =
            (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        btVector3 inertia(0, 0, 0);
        if (b.solids.empty()) {
            const float ball = 0.1f * b.mass; // a solid ball of 0.5 m radius
            inertia.setValue(ball, ball, ball);
        } else if (b.solids.size() == 1) {
            b.solids[0]->shape->calculateLocalInertia(b.mass, inertia);
        } else {
            b.compound.calculateLocalInertia(b.mass, inertia);
        }
        rb.setMassProps(b.mass, inertia);
        // ½ v² < E and ½ (I / m) ω² < E about the axis hardest to turn.
        const float perKg = std::max({inertia.x(), inertia.y(), inertia.z()}) / b.mass;
        rb.setSleepingThresholds(std::sqrt(2 * kSleepEnergy),
                                 std::sqrt(2 * kSleepEnergy / std::max(perKg, 1e-6f)));
        flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    rb.setCollisionFlags(flags);
    rb.updateInertiaTensor();
    // setGravity stores a force, so it comes after the mass.
    rb.setGravity(b.useGravity && !b.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    const RigidBodyConstraints& k = b.constraints;
    rb.setLinearFactor(
        btVector3(k.freezePositionX ? 0 : 1, k.freezePositionY ? 0 : 1, k.freezePositionZ ? 0 : 1));
    rb.setAngularFactor(
        btVector3(k.freezeRotationX ? 0 : 1, k.freezeRotationY ? 0 : 1, k.freezeRotationZ ? 0 : 1));
    b.massChanged = false;
}

void PhysicsSystem::Impl::FinishBody(BodyProxy& b, bool forStep) {
    const bool shapeChanged = b.structureChanged || b.massChanged;
    if (b.structureChanged) {
        b.layers = 0;
        for (const ColliderProxy* p : b.solids) {
            b.layers |= 1u << p->layer;
        }
        b.direct = b.solids.size() == 1 && b.solids[0]->position == Vec3(0) &&
                   b.solids[0]->rotation == IdentityRotation();
        b.massChanged = true;
    }
    if (b.massChanged) {
        ApplyMass(b);
    }
    if (shapeChanged) {
        b.rb->activate(true);
    }
    if (b.structureChanged) {
        // Out and back in: the pair filter only judges pairs as they form.
        if (b.inWorld) {
            WakeAround(*b.rb); // a part that went away may have held something up
            dynamics.removeRigidBody(b.rb.get());
        }
        b.rb->setCollisionShape(b.direct ? static_cast<btCollisionShape*>(b.solids[0]->shape.get())
                                         : &b.compound);
        dynamics.addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter,
                              btBroadphaseProxy::AllFilter);
        b.inWorld = true;
        b.structureChanged = false;
    } else if (shapeChanged) {
        dynamics.updateSingleAabb(b.rb.get()); // for queries before the next step
    }
    SyncBodyPose(b, forStep);
}

void PhysicsSystem::Impl::SyncBodyPose(BodyProxy& b, bool forStep) {
    RigidBody& r = *b.body;
    btRigidBody& rb = *b.rb;
    const Transform& t = r.transform();
    const bool moved = forStep && (r._movePosition || r._moveRotation);
    if (!moved && t.changeCount() == b.writtenChanges) {
        return; // the game has not touched it since it was last read or written
    }
    Vec3 position = t.position();
    Quat rotation = t.rotation();
    if (moved) {
        position = r._movePosition.value_or(position);
        rotation = r._moveRotation.value_or(rotation);
    }
    if (b.kinematic) {
        // Bullet gives a kinematic body the speed of the move it makes over the step.
        const btTransform target = ToBt(position, rotation);
        if (!(target == rb.getWorldTransform())) {
            rb.setWorldTransform(target);
            dynamics.updateSingleAabb(&rb);
            rb.activate(true); // a sleeping kinematic body gets no speed from its move
        }
        if (!moved) {
            b.writtenPosition = position;
            b.writtenRotation = rotation;
            b.writtenChanges = t.changeCount();
        }
        return;
    }
    if (moved) {
        r._movePosition.reset();
        r._moveRotation.reset();
    }
    if (moved || position != b.writtenPosition || rotation != b.writtenRotation) {
        // The game put the body somewhere else: a teleport, keeping its velocity.
        rb.setCenterOfMassTransform(ToBt(position, rotation));
        dynamics.updateSingleAabb(&rb);
        rb.activate(true);
        b.writtenPosition = position;
        b.writtenRotation = rotation;
    }
    b.writtenChanges = t.changeCount();
}

} // namespace engine

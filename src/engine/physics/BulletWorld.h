// Private to the physics module: what the physics system keeps in Bullet for each collider and
// body, the conversions between our maths types and Bullet's, the Bullet hooks, and the
// system's state. Only the module's .cpp files include this (it is the one place Bullet's
// headers are seen):
//   BulletCallbacks.cpp  which pairs meet, and with which materials
//   PhysicsPlacement.cpp colliders and bodies placed into Bullet, and kept up with the scene
//   PhysicsEvents.cpp    touches read after a step, and their events
//   PhysicsSystem.cpp    the step, ray casts and the system's public face
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace engine::detail {

inline btVector3 ToBt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(Vec3 position, Quat rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

/// A layer number usable as a bit index (anything out of range counts as layer 0).
inline int ClampLayer(int layer) {
    return layer >= 0 && layer < 32 ? layer : 0;
}

/// btCollisionObject::getUserIndex() tells which proxy its user pointer is.
enum ProxyTag : int { kColliderTag = 1, kBodyTag = 2 };

struct BodyProxy;

struct ColliderProxy {
    Collider* collider = nullptr;
    Collider::Shape kind = Collider::Shape::Box;  // a collider's class never changes
    std::unique_ptr<btConvexInternalShape> shape; // box or sphere, shared by both placements
    std::unique_ptr<btCollisionObject> object;    // its own object while static or a trigger
    BodyProxy* body = nullptr; // the body it belongs to (as a solid part or a trigger), or null
    int childIndex = -1;       // place in body->compound while a solid part
    bool placed = false;       // in the simulation, as its own object or as a compound child
    // The state last given to Bullet, to see what the game changed.
    bool trigger = false;
    int layer = 0;
    Vec3 position{0, 0, 0}; // world, or in the body's frame for a compound child
    Quat rotation{1, 0, 0, 0};
    Vec3 extents{0, 0, 0};
    // What the last sync read, to skip a collider that nothing changed: its transform's change
    // count, its own fields, and which bodies existed.
    uint32_t transformChanges = 0;
    uint32_t bodiesGeneration = 0;
    Vec3 center{0, 0, 0};
    Vec3 size{0, 0, 0}; // the box's size, or the sphere's radius in x
    size_t index = 0;   // in the system's collider list
};

/// The collider's own size field, read without a virtual call.
inline Vec3 SizeOf(const Collider& c, Collider::Shape kind) {
    return kind == Collider::Shape::Box ? static_cast<const BoxCollider&>(c).size
                                        : Vec3(static_cast<const SphereCollider&>(c).radius, 0, 0);
}

/// True when nothing that places the collider changed since the last sync read it. Every
/// query runs this over every collider, so it reads only a few fields and no world values.
inline bool Unchanged(const ColliderProxy& p, uint32_t bodiesGeneration) {
    const Collider& c = *p.collider;
    const SceneObject& o = c.object();
    return p.placed && o.transform().changeCount() == p.transformChanges &&
           p.bodiesGeneration == bodiesGeneration && c.isTrigger == p.trigger &&
           ClampLayer(o.layer) == p.layer && c.center == p.center && SizeOf(c, p.kind) == p.size;
}

struct BodyProxy {
    RigidBody* body = nullptr;
    btCompoundShape compound{false, 2}; // the solid colliders; few, so no child tree
    std::unique_ptr<btRigidBody> rb;
    std::vector<ColliderProxy*> solids; // in compound child order
    uint32_t layers = 0;                // union of the solids' layer bits
    bool inWorld = false;
    // One solid at the body's origin is given to Bullet as it is: a compound of one costs a
    // compound's collision algorithm (and its per-step allocations) for nothing.
    bool direct = false;
    bool structureChanged = true; // solids added or removed: filter pairs again, new mass
    bool massChanged = true;      // a solid moved or resized: new inertia
    // The state last given to Bullet.
    bool kinematic = false;
    float mass = 1;
    bool useGravity = true;
    RigidBodyConstraints constraints;
    // The pose written to the object after the last step, as read back from its transform:
    // anything else found there is a teleport by the game.
    Vec3 writtenPosition{0, 0, 0};
    Quat writtenRotation{1, 0, 0, 0};
    uint32_t writtenChanges = 0; // the transform's change count then
    bool awakeBeforeStep = true;
    size_t index = 0; // in the system's body list
};

} // namespace engine::detail

namespace engine::detail {

/// The layers that layer `layer` meets, as a bit mask (from the project's collision matrix).
uint32_t LayerCollisionMask(int layer);
/// Changes whenever the matrix does, so that systems filter their pairs again.
uint32_t LayerMatrixGeneration();

} // namespace engine::detail

namespace engine::detail {

/// Keeps the broadphase pairs our rules want (see PairWanted in BulletCallbacks.cpp).
class PairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// The pair filter has already kept only the pairs that matter. Of those, a pair with a sleeping
// body in it needs no new contacts while nothing in it moves: its manifold keeps the touch.
// Bullet's own rule (skip whenever neither side is active) would also skip pairs of static and
// kinematic colliders, which never count as active, and trigger pairs, which must see a
// collider arrive at or leave a sleeping body.
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return a->isActive() || b->isActive() || !a->hasContactResponse() ||
               !b->hasContactResponse() ||
               (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
    }
};

/// Sets Bullet's process-wide hooks (the same for every system).
void InstallBulletCallbacks();

inline uint64_t KeyOf(const Collider& c) {
    const ObjectId id = c.Id();
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

/// Two colliders touching after a step. a has the smaller key.
struct Touch {
    uint64_t keyA = 0;
    uint64_t keyB = 0;
    bool trigger = false;
    Collider* a = nullptr;
    Collider* b = nullptr;
    Vec3 point{0, 0, 0};
    Vec3 normalOnB{0, 1, 0}; // from b towards a
    float separation = 0;
    float impulse = 0;
    int points = 0;
};

inline bool TouchLess(const Touch& x, const Touch& y) {
    return std::tie(x.keyA, x.keyB, x.trigger) < std::tie(y.keyA, y.keyB, y.trigger);
}

inline bool SamePair(const Touch& x, const Touch& y) {
    return x.keyA == y.keyA && x.keyB == y.keyB && x.trigger == y.trigger;
}

enum class EventKind : uint8_t { TriggerBegin, TriggerStay, TriggerEnd, ContactBegin, ContactEnd };

struct PendingEvent {
    EventKind kind;
    Ref<Collider> a;
    Ref<Collider> b;
    Vec3 point;
    Vec3 normalOnB;
    float separation;
    float impulse;
    int points;
};

} // namespace engine::detail

namespace engine {

struct PhysicsSystem::Impl {
    explicit Impl(World& w);
    ~Impl();

    World& world;
    // Bullet's parts, in the order they need each other.
    btDefaultCollisionConfiguration configuration;
    detail::Dispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    detail::PairFilter filter;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};

    Vec3 gravity{0, -9.81f, 0};
    std::vector<std::unique_ptr<detail::ColliderProxy>> colliders;
    std::vector<std::unique_ptr<detail::BodyProxy>> bodies;
    // Proxies that went with their component, kept as new for the next one to come, so that
    // switching a collider or body on in play allocates nothing of ours. Those made for
    // components prepared before their creation (expected*) are kept for them.
    std::vector<std::unique_ptr<detail::ColliderProxy>> spareColliders;
    std::vector<std::unique_ptr<detail::BodyProxy>> spareBodies;
    size_t expectedColliders = 0;
    size_t expectedBodies = 0;
    std::unique_ptr<detail::ColliderProxy> NewColliderProxy(bool expected);
    std::unique_ptr<detail::BodyProxy> NewBodyProxy(bool expected);
    void Recycle(std::unique_ptr<detail::ColliderProxy> p);
    void Recycle(std::unique_ptr<detail::BodyProxy> b);
    /// Registered bodies by the registry slot of their object, for the owner walk up a hierarchy.
    std::vector<detail::BodyProxy*> bodyBySlot;
    std::vector<detail::Touch> touches; // after the last step, sorted by TouchLess
    std::vector<detail::Touch> found;   // scratch for the step being read
    std::vector<detail::PendingEvent> events;
    uint32_t layerGeneration = detail::LayerMatrixGeneration();
    /// Goes up as bodies come and go: a collider's owner may have changed.
    uint32_t bodiesGeneration = 0;

    // Colliders.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    detail::BodyProxy* FindOwner(const detail::ColliderProxy& p) const;
    void Place(detail::ColliderProxy& p);
    void Unplace(detail::ColliderProxy& p);
    void SyncCollider(detail::ColliderProxy& p);
    struct Geometry {
        Vec3 position;
        Quat rotation;
        Vec3 extents;
    };
    Geometry GeometryOf(const detail::ColliderProxy& p) const;
    static void ApplyExtents(detail::ColliderProxy& p, Vec3 extents);
    void Remember(detail::ColliderProxy& p) const;
    /// Wakes the dynamic bodies whose bounds reach into the box: something solid there moved,
    /// appeared or went away.
    void WakeAround(const btVector3& min, const btVector3& max);
    void WakeAround(const btCollisionObject& o);

    // Bodies.
    void AddBody(RigidBody& r);
    void RemoveBody(RigidBody& r);
    void SyncBodyState(detail::BodyProxy& b);
    void FinishBody(detail::BodyProxy& b, bool forStep);
    void ApplyMass(detail::BodyProxy& b);
    void SyncBodyPose(detail::BodyProxy& b, bool forStep);

    // The step.
    void Sync(bool forStep);
    void PurgeDestroyed();
    void ApplyDragAndPushes(float seconds);
    void WriteBack();

    // Touches and events.
    detail::ColliderProxy* Resolve(const btCollisionObject* o, int childIndex) const;
    void CollectTouches();
    void DiffTouches();
    void EndTouchesOf(const Collider& c);
    void Queue(detail::EventKind kind, const detail::Touch& t);
    void Deliver();
    void DeliverSide(const detail::PendingEvent& e, Collider& self, Collider& other, Vec3 normal);
};

} // namespace engine

// Which pairs of colliders meet, and with what friction and bounciness: the rules we give
// Bullet through its filter and its process-wide hooks.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <bit>

#include "engine/physics/BulletWorld.h"

namespace engine::detail {
namespace {

constexpr float kDefaultFriction = 0.6f;

/// What the pair filter needs to know about one side of a broadphase pair.
struct Party {
    const BodyProxy* body; // the body it belongs to, or null
    uint32_t layers;
    bool trigger;
    bool dynamic;
    bool hasShape;
};

Party PartyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyTag) {
        const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
        return {b, b->layers, false, !b->kinematic, !b->solids.empty()};
    }
    const auto* c = static_cast<const ColliderProxy*>(o->getUserPointer());
    return {c->body, 1u << c->layer, c->trigger, false, true};
}

bool LayerSetsMeet(uint32_t a, uint32_t b) {
    while (a != 0) {
        if (LayerCollisionMask(std::countr_zero(a)) & b) {
            return true;
        }
        a &= a - 1;
    }
    return false;
}

bool PairWanted(const Party& a, const Party& b) {
    if (!a.hasShape || !b.hasShape || (a.body && a.body == b.body)) {
        return false;
    }
    if (!LayerSetsMeet(a.layers, b.layers)) {
        return false;
    }
    // Bullet's own filter drops static/kinematic pairs; a trigger must still see them.
    if (a.trigger || b.trigger) {
        return true;
    }
    return a.dynamic || b.dynamic;
}

const ColliderProxy* OwnerOfShape(const btCollisionShape* shape) {
    return shape ? static_cast<const ColliderProxy*>(shape->getUserPointer()) : nullptr;
}

// The parts of a body have layers of their own; the broadphase only saw the body's union.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    const ColliderProxy* ca = OwnerOfShape(a);
    const ColliderProxy* cb = OwnerOfShape(b);
    if (!ca || !cb) {
        return true;
    }
    return (LayerCollisionMask(ca->layer) & (1u << cb->layer)) != 0;
}

float FrictionOf(const ColliderProxy* c) {
    const PhysicMaterial* m = c ? c->collider->material.get() : nullptr;
    return m ? m->friction : kDefaultFriction;
}

float BouncinessOf(const ColliderProxy* c) {
    const PhysicMaterial* m = c ? c->collider->material.get() : nullptr;
    return m ? m->bounciness : 0.0f;
}

// Materials belong to colliders, and a body's parts may differ: Bullet hands us the part.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    const ColliderProxy* c0 = OwnerOfShape(w0->getCollisionShape());
    const ColliderProxy* c1 = OwnerOfShape(w1->getCollisionShape());
    point.m_combinedFriction = 0.5f * (FrictionOf(c0) + FrictionOf(c1));
    point.m_combinedRestitution = 0.5f * (BouncinessOf(c0) + BouncinessOf(c1));
    return true;
}

} // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    return PairWanted(PartyOf(static_cast<const btCollisionObject*>(p0->m_clientObject)),
                      PartyOf(static_cast<const btCollisionObject*>(p1->m_clientObject)));
}

void InstallBulletCallbacks() {
    // Process-wide hooks; every system installs the same ones.
    gCompoundChildShapePairCallback = ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = ChildPairAllowed;
    gContactAddedCallback = CombineMaterials;
}

} // namespace engine::detail

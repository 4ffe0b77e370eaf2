// Touches read from Bullet's contact manifolds after a step, compared with the last step's, and
// handed to the components of both objects as Begin/Stay/End events.
#include <algorithm>

#include "engine/physics/BulletWorld.h"

namespace engine {

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::EventKind;
using detail::FromBt;
using detail::KeyOf;
using detail::PendingEvent;
using detail::SamePair;
using detail::Touch;
using detail::TouchLess;

namespace {
// A touch begins once the shapes are this close; it then lasts while Bullet keeps any contact
// point (it drops them past its breaking distance, 0.02 m), so a resting body does not flicker.
constexpr float kTouchBeginDistance = 0.01f; // m
} // namespace

// ---- touches and their events -------------------------------------------------------

ColliderProxy* PhysicsSystem::Impl::Resolve(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == detail::kBodyTag) {
        const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
        if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->solids.size()) {
            return b->solids[static_cast<size_t>(childIndex)];
        }
        return b->solids.size() == 1 ? b->solids[0] : nullptr;
    }
    return static_cast<ColliderProxy*>(o->getUserPointer());
}

void PhysicsSystem::Impl::CollectTouches() {
    found.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) {
            continue;
        }
        // A manifold holds one pair of shapes: a compound's parts get manifolds of their own.
        const btManifoldPoint& first = m->getContactPoint(0);
        ColliderProxy* p0 = Resolve(m->getBody0(), first.m_index0);
        ColliderProxy* p1 = Resolve(m->getBody1(), first.m_index1);
        if (!p0 || !p1 || p0 == p1) {
            continue;
        }
        int deepest = 0;
        float impulse = 0;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& point = m->getContactPoint(j);
            impulse += point.getAppliedImpulse();
            if (point.getDistance() < m->getContactPoint(deepest).getDistance()) {
                deepest = j;
            }
        }
        const btManifoldPoint& point = m->getContactPoint(deepest);
        Touch t;
        const bool inOrder = KeyOf(*p0->collider) < KeyOf(*p1->collider);
        t.a = inOrder ? p0->collider : p1->collider;
        t.b = inOrder ? p1->collider : p0->collider;
        t.keyA = KeyOf(*t.a);
        t.keyB = KeyOf(*t.b);
        t.trigger = p0->trigger || p1->trigger;
        // Bullet's normal points from body 1 towards body 0.
        const Vec3 normal = FromBt(point.m_normalWorldOnB);
        t.normalOnB = inOrder ? normal : -normal;
        t.point =
            0.5f * (FromBt(point.getPositionWorldOnA()) + FromBt(point.getPositionWorldOnB()));
        t.separation = point.getDistance();
        t.impulse = impulse;
        t.points = count;
        found.push_back(t);
    }
    std::sort(found.begin(), found.end(), TouchLess);
    // One entry per pair of colliders: the deepest point, the summed impulse.
    size_t kept = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        if (kept > 0 && SamePair(found[kept - 1], found[i])) {
            Touch& into = found[kept - 1];
            into.impulse += found[i].impulse;
            into.points += found[i].points;
            if (found[i].separation < into.separation) {
                into.point = found[i].point;
                into.normalOnB = found[i].normalOnB;
                into.separation = found[i].separation;
            }
        } else {
            found[kept++] = found[i];
        }
    }
    found.resize(kept);
}

void PhysicsSystem::Impl::DiffTouches() {
    // Both lists are sorted; walk them together. Pairs found but not yet close enough to
    // begin are dropped from the new list, so they begin once they are.
    size_t i = 0;
    size_t j = 0;
    size_t kept = 0;
    while (i < touches.size() || j < found.size()) {
        if (j == found.size() || (i < touches.size() && TouchLess(touches[i], found[j]))) {
            Queue(touches[i].trigger ? EventKind::TriggerEnd : EventKind::ContactEnd, touches[i]);
            ++i;
        } else if (i == touches.size() || TouchLess(found[j], touches[i])) {
            if (found[j].separation <= kTouchBeginDistance) {
                Queue(found[j].trigger ? EventKind::TriggerBegin : EventKind::ContactBegin,
                      found[j]);
                found[kept++] = found[j];
            }
            ++j;
        } else {
            if (found[j].trigger) {
                Queue(EventKind::TriggerStay, found[j]);
            }
            found[kept++] = found[j];
            ++i;
            ++j;
        }
    }
    found.resize(kept);
    touches.swap(found);
}

void PhysicsSystem::Impl::EndTouchesOf(const Collider& c) {
    for (const Touch& t : touches) {
        if (t.a == &c || t.b == &c) {
            Queue(t.trigger ? EventKind::TriggerEnd : EventKind::ContactEnd, t);
        }
    }
    std::erase_if(touches, [&c](const Touch& t) { return t.a == &c || t.b == &c; });
}

void PhysicsSystem::Impl::Queue(EventKind kind, const Touch& t) {
    const bool ending = kind == EventKind::TriggerEnd || kind == EventKind::ContactEnd;
    events.push_back({kind, Ref<Collider>(t.a), Ref<Collider>(t.b), t.point, t.normalOnB,
                      t.separation, ending ? 0.0f : t.impulse, ending ? 0 : t.points});
}

void PhysicsSystem::Impl::Deliver() {
    // Index loop: a handler that disables a collider queues its End events behind these.
    for (size_t i = 0; i < events.size(); ++i) {
        const PendingEvent e = events[i];
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) {
            continue; // one of them is gone from memory: nothing to hand over
        }
        DeliverSide(e, *a, *b, e.normalOnB);
        DeliverSide(e, *b, *a, -e.normalOnB);
    }
    events.clear();
}

void PhysicsSystem::Impl::DeliverSide(const PendingEvent& e, Collider& self, Collider& other,
                                      Vec3 normal) {
    const Contact contact{&self, &other, e.point, normal, e.separation, e.impulse, e.points};
    auto call = [&](Component& c) {
        switch (e.kind) {
        case EventKind::TriggerBegin:
            c.OnTriggerBegin(other);
            break;
        case EventKind::TriggerStay:
            c.OnTriggerStay(other);
            break;
        case EventKind::TriggerEnd:
            c.OnTriggerEnd(other);
            break;
        case EventKind::ContactBegin:
            c.OnContactBegin(contact);
            break;
        case EventKind::ContactEnd:
            c.OnContactEnd(contact);
            break;
        }
    };
    SceneObject& own = self.object();
    world.ForEachActiveComponent(own, call);
    RigidBody* body = self.attachedRigidBody();
    if (body && &body->object() != &own) {
        world.ForEachActiveComponent(body->object(), call);
    }
}

} // namespace engine

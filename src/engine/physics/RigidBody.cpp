/*
 * Keeps the game's side of a body and hands it to the physics system. Setting a velocity or waking
 * the body reaches the system at once, while forces and move targets only gather in fields until
 * the system reads them for a step. The link to the system exists between OnActivate and
 * OnDeactivate; outside that time the setters still store their values.
 */
#include "engine/physics/RigidBody.h"

#include "engine/physics/PhysicsSystem.h"

namespace engine {

void RigidBodyConstraints::Describe(Schema<RigidBodyConstraints>& s) {
    s.Field("freezePositionX", &RigidBodyConstraints::freezePositionX).Doc("No movement along x");
    s.Field("freezePositionY", &RigidBodyConstraints::freezePositionY).Doc("No movement along y");
    s.Field("freezePositionZ", &RigidBodyConstraints::freezePositionZ).Doc("No movement along z");
    s.Field("freezeRotationX", &RigidBodyConstraints::freezeRotationX).Doc("No rotation about x");
    s.Field("freezeRotationY", &RigidBodyConstraints::freezeRotationY).Doc("No rotation about y");
    s.Field("freezeRotationZ", &RigidBodyConstraints::freezeRotationZ).Doc("No rotation about z");
}

void RigidBody::Describe(Schema<RigidBody>& s) {
    s.Field("mass", &RigidBody::mass).Above(0.0f).Doc("Mass in kg");
    s.Field("drag", &RigidBody::drag).Min(0.0f).Doc("Linear drag per second");
    s.Field("angularDrag", &RigidBody::angularDrag).Min(0.0f).Doc("Angular drag per second");
    s.Field("useGravity", &RigidBody::useGravity).Doc("Gravity pulls the body");
    s.Field("isKinematic", &RigidBody::isKinematic)
        .Doc("Moved by the game only; pushes others but is not pushed");
    s.Field("constraints", &RigidBody::constraints)
        .Doc("Axes along or about which the body may not move");
}

// Sums instead of replacing: Force calls of (3, 0, 0) and (4, 0, 0) leave force at (7, 0, 0). The
// modes have separate sums because mass and step length are not applied here.
void RigidBody::Push::Add(Vec3 v, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force:
        force += v;
        break;
    case ForceMode::Acceleration:
        acceleration += v;
        break;
    case ForceMode::Impulse:
        impulse += v;
        break;
    case ForceMode::VelocityChange:
        velocityChange += v;
        break;
    }
}

void RigidBody::SetVelocity(Vec3 metresPerSecond) {
    // Stored before the call below, since VelocitySet is given only the body and not the new
    // value.
    _velocity = metresPerSecond;
    if (_physics) {
        _physics->VelocitySet(*this);
    }
}

void RigidBody::SetAngularVelocity(Vec3 radiansPerSecond) {
    _angularVelocity = radiansPerSecond;
    if (_physics) {
        _physics->VelocitySet(*this);
    }
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    _linear.Add(force, mode);
}
void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    _angular.Add(torque, mode);
}

// A second call before the step replaces the first. Position and rotation are separate optionals,
// so either can be asked for without the other.
void RigidBody::MovePosition(Vec3 worldPosition) {
    _movePosition = worldPosition;
}
void RigidBody::MoveRotation(Quat worldRotation) {
    _moveRotation = worldRotation;
}

bool RigidBody::IsSleeping() const {
    return _physics && _physics->Sleeping(*this);
}

void RigidBody::WakeUp() {
    if (_physics) {
        _physics->Wake(*this);
    }
}

void RigidBody::OnCreate() {
    if (!enabled()) {
        OnPrepare();
    }
}

void RigidBody::OnActivate() {
    // The pointer is kept so that Remove goes to the same system that got Add.
    _physics = PhysicsSystem::CurrentOrNull();
    if (_physics) {
        _physics->Add(*this);
    }
}

void RigidBody::OnPrepare() {
    // A disabled body may be prepared and then created, which leads here twice; the flag lets only
    // one Expect through. It stays false while there is no system, so a later call can still
    // succeed.
    if (PhysicsSystem* physics = PhysicsSystem::CurrentOrNull(); physics && !_expected) {
        _expected = true;
        physics->Expect(*this);
    }
}

void RigidBody::OnDeactivate() {
    if (_physics) {
        _physics->Remove(*this);
    }
    _physics = nullptr;
}

} // namespace engine

#include "engine/physics/RigidBody.h"

#include "engine/physics/PhysicsSystem.h"

namespace engine {

void RigidBodyConstraints::Describe(Schema<RigidBodyConstraints>& s) {
    s.Field("freezePositionX", &RigidBodyConstraints::freezePositionX);
    s.Field("freezePositionY", &RigidBodyConstraints::freezePositionY);
    s.Field("freezePositionZ", &RigidBodyConstraints::freezePositionZ);
    s.Field("freezeRotationX", &RigidBodyConstraints::freezeRotationX);
    s.Field("freezeRotationY", &RigidBodyConstraints::freezeRotationY);
    s.Field("freezeRotationZ", &RigidBodyConstraints::freezeRotationZ);
}

void RigidBody::Describe(Schema<RigidBody>& s) {
    s.Field("mass", &RigidBody::mass).Above(0.0f);
    s.Field("drag", &RigidBody::drag).Min(0.0f);
    s.Field("angularDrag", &RigidBody::angularDrag).Min(0.0f);
    s.Field("useGravity", &RigidBody::useGravity);
    s.Field("isKinematic", &RigidBody::isKinematic);
    s.Field("constraints", &RigidBody::constraints);
}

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

void RigidBody::OnActivate() {
    _physics = PhysicsSystem::Of(world());
    if (_physics) {
        _physics->Add(*this);
    }
}

void RigidBody::OnDeactivate() {
    if (_physics) {
        _physics->Remove(*this);
    }
    _physics = nullptr;
}

} // namespace engine

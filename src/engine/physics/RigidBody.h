// A rigid body puts its object under the simulation: gravity, velocity, forces and contacts move
// it, and after every physics step the object's transform is set to where the body went. Its
// shape is every collider on its object and on children that have no nearer body; a body with
// no collider still moves by its velocity and gravity, touching nothing.
//
// A kinematic body is moved by the game (its transform, or MovePosition/MoveRotation) and
// pushes dynamic bodies out of its way with the speed it moved at; forces and gravity do not
// act on it. Writing the transform of a dynamic body teleports it there, keeping its velocity.
//
// A body that has hardly moved for two seconds falls asleep: it stays where it is, reads zero
// velocity and costs nothing to simulate. It wakes when something touches it or moves the
// solid it rests on, when a force, a velocity or a transform is given to it, when its mass,
// gravity, constraints, shape or kinematic flag change, or on WakeUp.
//
// Drag is applied by us each step as v ← v / (1 + drag × step), so any drag ≥ 0 is usable
// (drag 15 slows a body strongly without freezing it) and reads back exactly as set.
//
// Content: { "type": "RigidBody", "mass": 1, "drag": 0, "angularDrag": 0.05,
//            "useGravity": true, "isKinematic": false, "constraints": { "freezeRotationX": true } }
#pragma once

#include <optional>

#include "engine/core/Engine.h"

namespace engine {

class PhysicsSystem;
namespace detail {
struct BodyProxy;
}

/// How AddForce and AddTorque treat their vector.
enum class ForceMode {
    Force,          ///< N (or N·m), spread over the next step, scaled by the mass
    Acceleration,   ///< m/s² (or rad/s²) over the next step, whatever the mass
    Impulse,        ///< N·s: an instant change of momentum
    VelocityChange, ///< m/s (or rad/s): an instant change of velocity, whatever the mass
};

/// Axes along which (position) or about which (rotation) the body does not move, in world axes.
struct RigidBodyConstraints {
    bool freezePositionX = false;
    bool freezePositionY = false;
    bool freezePositionZ = false;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    static void Describe(Schema<RigidBodyConstraints>& s);
    static RigidBodyConstraints FreezeRotation() { return {false, false, false, true, true, true}; }
    static RigidBodyConstraints FreezeAll() { return {true, true, true, true, true, true}; }
    friend bool operator==(const RigidBodyConstraints&, const RigidBodyConstraints&) = default;
};

class RigidBody final : public Component {
public:
    float mass = 1;            ///< kg
    float drag = 0;            ///< per second, linear
    float angularDrag = 0.05f; ///< per second, angular
    bool useGravity = true;
    bool isKinematic = false;
    RigidBodyConstraints constraints;

    static void Describe(Schema<RigidBody>& s);

    /// m/s, of the object's origin, as of the last step or the last Set. A kinematic body has
    /// none of its own (zero unless set); it becomes dynamic with the velocity last set.
    Vec3 velocity() const { return _velocity; }
    void SetVelocity(Vec3 metresPerSecond);
    /// rad/s, about world axes.
    Vec3 angularVelocity() const { return _angularVelocity; }
    void SetAngularVelocity(Vec3 radiansPerSecond);

    /// Acts on the next step (a continuous force given in an event handler acts over the step
    /// that follows it). Ignored while the body is kinematic at that step.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    /// Moves a kinematic body to a world pose during the next step (with the speed that takes,
    /// so it pushes what it meets); on a dynamic body it teleports at the next step.
    void MovePosition(Vec3 worldPosition);
    void MoveRotation(Quat worldRotation);

    /// Resting and not simulated until something wakes it (false while not in a simulation).
    bool IsSleeping() const;
    void WakeUp();

    /// A body made switched off (Add<RigidBody>(false)) is one to be switched on in play: its
    /// proxy is made now, as for a prepared one, so that switching it on allocates nothing.
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    /// Has the physics system make this one's proxy now (see Component::OnPrepare).
    void OnPrepare() override;

private:
    friend class PhysicsSystem;
    Vec3 _velocity{0, 0, 0};
    Vec3 _angularVelocity{0, 0, 0};
    // What AddForce/AddTorque asked for since the last step, per mode, in world axes.
    struct Push {
        Vec3 force{0, 0, 0};          // N or N·m
        Vec3 acceleration{0, 0, 0};   // m/s² or rad/s²
        Vec3 impulse{0, 0, 0};        // N·s or N·m·s
        Vec3 velocityChange{0, 0, 0}; // m/s or rad/s
        void Add(Vec3 v, ForceMode mode);
        friend bool operator==(const Push&, const Push&) = default;
    };
    Push _linear;
    Push _angular;
    std::optional<Vec3> _movePosition;
    std::optional<Quat> _moveRotation;
    PhysicsSystem* _physics = nullptr; // the system it is registered with, while active
    bool _expected = false;            // prepared before its creation: a spare proxy waits for it
    detail::BodyProxy* _proxy = nullptr;
};

} // namespace engine

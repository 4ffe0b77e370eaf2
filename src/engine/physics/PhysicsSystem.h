// The simulation of one World, over Bullet. Add it to the World once, before the scene is
// built: world.AddSystem(std::make_unique<PhysicsSystem>(world), order).
//
// Each physics step (PhysicsStep, 0.02 s of game time from the World's fixed-step loop):
//  1. the scene is read into the simulation: colliders and bodies added, removed, resized,
//     moved, made kinematic or trigger since the last step; dynamic bodies whose transform the
//     game wrote are teleported; drag and the forces asked for are applied. Only what changed
//     is read again (a transform's change count tells), so a query costs little more than
//     Bullet's own;
//  2. the world advances one step of exactly the given length (same inputs, same results);
//     sleeping bodies (see RigidBody.h) are not simulated;
//  3. dynamic bodies that were awake write their poses back to their objects;
//  4. touch events go to every enabled component of both objects (and of the bodies they belong
//     to): OnTriggerBegin/Stay/End for pairs with a trigger in them, OnContactBegin/End for
//     solid pairs where at least one body is dynamic. Trigger pairs need no body at all:
//     a static trigger meets static and kinematic colliders too.
//
// A collider disabled (or destroyed, or turned into a trigger or back) ends its touches: the
// End events come with the next delivery, while the collider still exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace engine {

class PhysicsSystem final : public System {
public:
    /// Picks up the colliders and bodies already active in `world`.
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    /// The current world's system, or null when it has none.
    static PhysicsSystem* CurrentOrNull() { return CurrentSystemOrNull<PhysicsSystem>(); }

    /// m/s², (0, −9.81, 0) by default.
    Vec3 gravity() const;
    void SetGravity(Vec3 metresPerSecond2);

    void PhysicsStep(float stepSeconds) override;
    /// The prepared components that were still to come went with the scene.
    void SceneUnloaded() override;

    /// See Physics::Raycast.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance,
                                      uint32_t layerMask = Physics::kDefaultRaycastLayers,
                                      bool hitTriggers = false);

    /// Reads the scene into the simulation without stepping (queries do this themselves).
    void Sync();

    size_t colliderCount() const;
    size_t bodyCount() const;
    /// Bodies the simulation moves this step, and bodies it has put to sleep (the overlay).
    struct BodyActivity {
        size_t awake = 0;
        size_t asleep = 0;
    };
    BodyActivity bodyActivity() const;

    /// A collider or body built inactive will be added in a frame of play: its proxy is made
    /// now, and kept for it (called by the components' OnPrepare).
    void Expect(Collider& collider);
    void Expect(RigidBody& body);

    // Called by the components as they become active and inactive.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    void VelocitySet(RigidBody& body);
    bool Sleeping(const RigidBody& body) const;
    void Wake(RigidBody& body);

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace engine

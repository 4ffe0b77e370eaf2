// How many bodies the simulation moves and how many it lets sleep, read from Bullet's own
// activation states, so the count stays true whatever the placement decides about sleeping.
#include "engine/physics/BulletWorld.h"

namespace engine {

PhysicsSystem::BodyActivity PhysicsSystem::bodyActivity() const {
    BodyActivity activity;
    for (const std::unique_ptr<detail::BodyProxy>& proxy : _impl->bodies) {
        const bool asleep =
            proxy->rb && proxy->inWorld && proxy->rb->getActivationState() == ISLAND_SLEEPING;
        ++(asleep ? activity.asleep : activity.awake);
    }
    return activity;
}

} // namespace engine

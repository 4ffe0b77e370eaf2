// The engine system that runs every tween. Add one to the World; while it exists it is the
// one the tween factories and handles use (TweenSystem::Current()):
//
//     world.AddSystem(std::make_unique<TweenSystem>(world), order);
//
// Frame tweens advance in FrameUpdate by the frame's scaled seconds, unscaled ones by its
// real seconds; physics tweens advance in each PhysicsStep by the step. Within one update
// tweens advance in the order they were made; a tween made during an update (from another
// tween's callback, say) first advances on the next one.
//
// Tweens live in a pool of plain records and the update is one loop over them, so a steady
// frame allocates nothing, and starting a tween allocates nothing once the pool has grown to
// the game's peak (callbacks keep their captures inline, see SmallFunction.h).
#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/World.h"

namespace engine {

class TweenSystem final : public System {
public:
    explicit TweenSystem(World& world);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    /// The system of the world made last that still exists; there must be one.
    static TweenSystem& Current();
    /// The same, or null when no tween system exists.
    static TweenSystem* CurrentOrNull();

    void PhysicsStep(float stepSeconds) override;
    void FrameUpdate() override;
    /// Kills, without callbacks, every tween aimed at or linked to an object that is gone.
    void SceneUnloaded() override;

    /// Tweens that exist (delayed, running or paused), steps inside sequences not counted.
    size_t activeCount() const;

    struct Impl;
    Impl& impl() { return *_impl; }

private:
    std::unique_ptr<Impl> _impl;
    TweenSystem* _previous = nullptr;
};

} // namespace engine

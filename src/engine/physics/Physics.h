// Rigid-body physics for game code: ray casts, the layer collision matrix, and the registration
// of the physics components for content. The simulation itself is the PhysicsSystem of the
// current World (PhysicsSystem.h); the components are RigidBody, BoxCollider and SphereCollider.
//
// Layers come from engine/core/Layers.h (32 of them, 2 "Ignore Raycast"). Two
// colliders meet only when the matrix lets their layers meet; ray casts take a mask of layers.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/core/Layers.h"
#include "engine/math/Ray.h"

namespace engine {

class Collider;
class RigidBody;

/// The nearest thing a ray met.
struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};         ///< unit, the surface's outward normal at the point
    float distance = 0;           ///< metres from the ray's origin
    Collider* collider = nullptr; ///< valid until the end of the frame
};

namespace Physics {

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/// Every layer but "Ignore Raycast".
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
inline constexpr float kUnlimited = std::numeric_limits<float>::infinity();

/// The mask of one named layer; 0 when no layer has that name.
uint32_t LayerMask(std::string_view layerName);

/// Nearest collider along the ray within `maxDistance` metres whose layer is in `layerMask`;
/// triggers count only with `hitTriggers`. A ray that starts inside a collider does not hit
/// it. Uses the current World's PhysicsSystem; nothing is hit without one.
std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kUnlimited,
                                  uint32_t layerMask = kDefaultRaycastLayers,
                                  bool hitTriggers = false);

/// Whether colliders on layers a and b meet (all pairs do until told otherwise). A project
/// setting: it holds for every World of the process.
void SetLayerCollision(int a, int b, bool collide);
bool LayersCollide(int a, int b);
/// Back to every pair meeting (tests).
void ResetLayerCollisions();

} // namespace Physics

/// Makes RigidBody, BoxCollider and SphereCollider known to content. Call once at start-up.
void RegisterPhysicsComponents();

} // namespace engine

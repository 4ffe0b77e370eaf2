/*
 * Holds the process-wide layer matrix and forwards ray casts to the current physics system. Each
 * layer has a row of 32 bits naming the layers it meets, all set at first. Changes raise a
 * generation number, by which others can tell that pairs need filtering again.
 */
#include "engine/physics/Physics.h"

#include <array>

#include "engine/core/World.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {
namespace {

struct LayerMatrix {
    std::array<uint32_t, kLayerCount> meets;
    uint32_t generation = 0;
    LayerMatrix() { meets.fill(Physics::kAllLayers); }
};

LayerMatrix& Matrix() {
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static LayerMatrix matrix;
    return matrix;
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

} // namespace

uint32_t detail::LayerCollisionMask(int layer) {
    // An out-of-range layer reads row 0, whereas the public functions below ignore it or answer
    // false.
    return Matrix().meets[static_cast<size_t>(ClampLayer(layer))];
}

uint32_t detail::LayerMatrixGeneration() {
    return Matrix().generation;
}

namespace Physics {

uint32_t LayerMask(std::string_view layerName) {
    const int layer = LayerFromName(layerName);
    return layer < 0 ? 0u : 1u << layer;
}

std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, uint32_t layerMask,
                                  bool hitTriggers) {
    PhysicsSystem* physics = PhysicsSystem::CurrentOrNull();
    if (!physics) {
        return std::nullopt;
    }
    return physics->Raycast(ray, maxDistance, layerMask, hitTriggers);
}

void SetLayerCollision(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        return;
    }
    LayerMatrix& m = Matrix();
    const uint32_t bitA = 1u << a;
    const uint32_t bitB = 1u << b;
    auto& rowA = m.meets[static_cast<size_t>(a)];
    auto& rowB = m.meets[static_cast<size_t>(b)];
    // Both rows change so that the matrix stays symmetric: parting layers 0 and 2 clears bit 2 in
    // row 0 and bit 0 in row 2. With a equal to b, the same bit is simply written twice.
    rowA = collide ? (rowA | bitB) : (rowA & ~bitB);
    rowB = collide ? (rowB | bitA) : (rowB & ~bitA);
    ++m.generation;
}

bool LayersCollide(int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        return false;
    }
    return (Matrix().meets[static_cast<size_t>(a)] & (1u << b)) != 0;
}

void ResetLayerCollisions() {
    LayerMatrix& m = Matrix();
    m.meets.fill(kAllLayers);
    ++m.generation;
}

} // namespace Physics

void RegisterPhysicsComponents() {
    RegisterComponent<RigidBody>("RigidBody");
    RegisterComponent<BoxCollider>("BoxCollider");
    RegisterComponent<SphereCollider>("SphereCollider");
}

} // namespace engine

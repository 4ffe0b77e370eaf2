#include "game/layers/LaserImpact.h"

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/level/PlayerManager.h"

namespace {
/// The shatter group of the fractured form (its fourth child).
constexpr int kShatterGroup = 3;
} // namespace

// Nothing for the designer to set: the centre is read from the level when the laser first runs.
void LaserImpact::Describe(engine::Schema<LaserImpact>&) {}

void LaserImpact::OnStart() {
    const PlayerManager* controller = PlayerManager::instance.GetLive();
    const engine::SceneObject* fractured =
        controller ? controller->fracturedSubstance.GetLive() : nullptr;
    if (fractured && fractured->childCount() > kShatterGroup) {
        centerPos = fractured->child(kShatterGroup).transform().position();
    }
}

void LaserImpact::OnTriggerBegin(engine::Collider& other) {
    engine::SceneObject& piece = other.object();
    if (!piece.CompareTag(kPieceTag)) {
        return;
    }
    engine::RigidBody* body = piece.Get<engine::RigidBody>();
    // Off first: the piece is hit once, however long it stays in the beam.
    other.SetEnabled(false);

    const engine::Vec3 away = piece.transform().position() - centerPos;
    const float length = glm::length(away);
    // A piece at the very centre has no way out; it only falls.
    const engine::Vec3 d = length > 0 ? away / length : engine::Vec3(0, 0, 0);
    if (body) {
        body->isKinematic = false;
        body->AddForce(d * kKnockStrength, engine::ForceMode::Force);
        body->AddTorque(d * kKnockStrength, engine::ForceMode::Force);
    }
    piece.transform().SetParent(nullptr, true);
}

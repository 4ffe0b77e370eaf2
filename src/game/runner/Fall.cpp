#include "game/runner/Fall.h"

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/tween/TransformTweens.h"

void Fall::OnStart() {
    engine::Transform& t = transform();
    engine::Random& random = world().random;

    engine::ShakeParams shake;
    shake.vibrato = 20;
    shake.randomness = 90;
    shake.fadeOut = true;
    engine::TweenShakeScale(t, 0.9f, 1.0f, shake);

    // One draw per statement: the order of the draws is part of a seeded run.
    const float a = static_cast<float>(random.RangeInclusive(181, 358));
    const float b = static_cast<float>(random.RangeInclusive(181, 358));
    const float c = static_cast<float>(random.RangeInclusive(181, 358));
    engine::TweenRotate(t, {a, b, c}, 1.0f, engine::RotateMode::LocalAxisAdd);

    // Far ahead of the line, at the course's height, somewhere across its width.
    const float x = random.Range(-5.5f, 5.5f);
    const float z = t.position().z + random.Range(30.0f, 55.0f);
    engine::Ref<engine::SceneObject> self(&object());
    engine::TweenJump(t, {x, -3.64f, z}, 8.5f, 1, 1.0f).OnComplete([self] {
        if (engine::SceneObject* item = self.GetLive()) {
            item->tag = "Stack"; // landed: the line may collect it again
        }
    });
}

void Fall::OnTriggerBegin(engine::Collider& other) {
    if (!other.object().CompareTag("Finish")) {
        return;
    }
    engine::KillTweens(object());
    if (auto* sphere = object().Get<engine::SphereCollider>()) {
        sphere->isTrigger = false;
    }
    if (auto* body = object().Get<engine::RigidBody>()) {
        body->isKinematic = false;
    }
}

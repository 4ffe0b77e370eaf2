#include "game/level/Crusher.h"

#include <cmath>

#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "game/level/PlayerManager.h"

namespace {

/// A crushed piece's wobble.
constexpr engine::ShakeParams kShake{10, 90, true};

/// The colour line is kept lying flat whatever the piece does.
const engine::Quat kColorLineRotation = engine::EulerToQuat({90, 0, 0});

bool IsSettled(const engine::Contact& contact) {
    const engine::SceneObject& other = contact.otherObject();
    if (other.CompareTag("Ground")) {
        return true;
    }
    // A piece's collider may sit on a child; the body's object is the piece itself.
    const engine::RigidBody* body = contact.otherBody();
    const bool sand = other.CompareTag("Sand") || (body && body->object().CompareTag("Sand"));
    return sand && body && body->drag == Crusher::kSettledDrag;
}

void DisablePainters(const engine::SceneObject& o) {
    for (const std::unique_ptr<engine::Component>& c : o.components()) {
        if (auto* sphere = dynamic_cast<engine::PaintSphere*>(c.get())) {
            sphere->SetEnabled(false);
        }
    }
    for (int i = 0; i < o.childCount(); ++i) {
        DisablePainters(o.child(i));
    }
}

} // namespace

void Crusher::ReserveShakes(size_t pieces) {
    // A wobble outlasts the press cycle, so a piece's next one starts while its last still
    // runs: two at once for each piece.
    engine::TweenReserveShakes(2 * pieces, kShakeSeconds, kShake);
}

void Crusher::Describe(engine::Schema<Crusher>& s) {
    s.Field("crushAmount", &Crusher::crushAmount)
        .Doc("Growth steps taken so far (set by the game)");
    s.Field("minimumCrush", &Crusher::minimumCrush)
        .Doc("Share of the starting height at or below which a press makes the piece vanish");
    s.Field("paintSphere", &Crusher::paintSphere)
        .Doc("Brush that paints the piece's colour; the pouring sets its colour");
}

void Crusher::OnCreate() {
    engine::SceneObject& piece = object();
    fScale = transform().localScale().y;
    rb = piece.Get<engine::RigidBody>();
    sphereCol = piece.GetInChildren<engine::SphereCollider>(true);
    colorLine = piece.childCount() > 1 ? &piece.child(1) : nullptr;
    // Painting may have to stop before the piece's first step, so this one listens at once.
    if (PlayerManager* pm = PlayerManager::instance.GetLive()) {
        _pm = pm;
        _stopPaintingId = pm->onStopPainting.AddListener([this] { OnStopPainting(); }, this);
    }
}

void Crusher::OnStart() {
    PlayerManager* pm = _pm.GetLive() ? _pm.GetLive() : PlayerManager::instance.GetLive();
    if (!pm) {
        return;
    }
    _pm = pm;
    _pressedId = pm->onPressed.AddListener([this] { OnPressed(); }, this);
    _crushedId = pm->onCrushedCompletely.AddListener([this] { OnCrushedCompletely(); }, this);
}

void Crusher::OnDestroy() {
    StopListening();
}

void Crusher::PhysicsUpdate() {
    if (engine::SceneObject* line = colorLine.GetLive()) {
        line->transform().SetRotation(kColorLineRotation);
    }
}

void Crusher::OnContactBegin(const engine::Contact& contact) {
    engine::RigidBody* body = rb.GetLive();
    if (body && IsSettled(contact)) {
        body->drag = kSettledDrag;
        body->angularDrag = kSettledDrag;
    }
}

void Crusher::OnPressed() {
    PlayerManager* pm = _pm.GetLive();
    engine::SceneObject* presser = pm ? pm->presserNew.GetLive() : nullptr;
    if (!presser) {
        return;
    }
    const int layer = pm->currentSandLayer;
    if (layer < 0 || layer >= static_cast<int>(pm->presserSensitivity.size())) {
        return;
    }
    // Only the sideways distance counts: the presser comes down on every piece under it.
    const float reach = pm->presserSensitivity[static_cast<size_t>(layer)];
    const engine::Vec3 at = transform().position();
    const engine::Vec3 from = presser->transform().position();
    if (std::abs(at.x - from.x) > reach || std::abs(at.z - from.z) > reach) {
        return;
    }

    engine::SceneObject& piece = object();
    engine::Transform& t = transform();
    if (t.localScale().y <= minimumCrush * fScale) {
        engine::CompleteTweens(piece);
        if (IsLive()) {
            engine::TweenScale(t, engine::Vec3(0), kSquashSeconds)
                .SetUpdate(engine::TweenUpdate::Physics);
        }
        return;
    }

    // Stand the piece upright while its body keeps the look it has; the body goes back in as
    // child 0, since the colour line is child 1.
    if (piece.childCount() > 0) {
        engine::Transform& body = piece.child(0).transform();
        body.SetParent(nullptr, true);
        t.SetRotation(engine::IdentityRotation());
        body.SetParent(&t, true);
        body.SetSiblingIndex(0);
        engine::TweenShakeRotation(body, kShakeSeconds, kShakeStrength, kShake)
            .SetUpdate(engine::TweenUpdate::Physics);
    } else {
        t.SetRotation(engine::IdentityRotation());
    }

    // A squash still under way ends at its target first, so each press takes off exactly one
    // step.
    engine::CompleteTweens(piece);
    if (!IsLive()) {
        return; // the completed tween was the piece's removal
    }
    const float to = t.localScale().y - crushAmount * fScale;
    engine::TweenScaleY(t, to, kSquashSeconds)
        .SetUpdate(engine::TweenUpdate::Physics)
        .OnUpdate([this] {
            if (engine::SphereCollider* sphere = sphereCol.GetLive()) {
                sphere->radius = 1 - kRadiusPerScale * (1 - transform().localScale().y);
            }
        });
}

void Crusher::OnCrushedCompletely() {
    engine::SceneObject& piece = object();
    engine::CompleteTweens(piece);
    if (!IsLive()) {
        return;
    }
    engine::TweenScale(transform(), engine::Vec3(0), kSquashSeconds)
        .SetUpdate(engine::TweenUpdate::Physics)
        .OnComplete([this] {
            engine::SceneObject& gone = object();
            engine::KillTweens(gone);
            StopListening();
            engine::Destroy(gone);
        });
}

void Crusher::OnStopPainting() {
    DisablePainters(object());
}

void Crusher::StopListening() {
    if (PlayerManager* pm = _pm.Get()) {
        pm->onPressed.RemoveListener(_pressedId);
        pm->onCrushedCompletely.RemoveListener(_crushedId);
        pm->onStopPainting.RemoveListener(_stopPaintingId);
    }
    _pressedId = _crushedId = _stopPaintingId = 0;
}

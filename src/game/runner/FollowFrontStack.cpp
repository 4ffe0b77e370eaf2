#include "game/runner/FollowFrontStack.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/core/ObjectPool.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TransformTweens.h"
#include "game/runner/Fall.h"
#include "game/runner/PlayerControl.h"
#include "platform/device/Haptics.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

/// The leader point's height above the runner, units.
constexpr float kLeaderHeight = 0.53f;
/// Height of the course surface where thrown pieces come down, units.
constexpr float kCourseHeight = -3.64f;

// The course's stations, reached by the tag of what the item touches (see ContactFor). Heights
// are local units, times seconds, angles degrees.
/// What collectibles and an item that must never be thrown are tagged.
constexpr const char* kStackTag = "Stack";
/// A station shakes the item's body this many times; the second polisher more gently.
constexpr int kStationPulseVibrato = 10;
constexpr int kSoftPulseVibrato = 5;
/// Each pulse: the body's scale shakes by this much, fading out over this time.
constexpr float kPulseSeconds = 0.5f;
constexpr float kPulseStrength = 0.5f;
/// In the water the body sinks to this height, and rises back to 0 on the way out.
constexpr float kWadingBodyY = -0.9f;
constexpr float kWaterSeconds = 0.5f;
/// Each wash adds this to the model's "_Glossiness", which stops at the most.
constexpr float kGlossPerWash = 0.37f;
constexpr float kMostGloss = 0.75f;
/// The gates ("Right", "Left") swing a quarter turn away from the item and close after it.
constexpr float kGateSwingDegrees = 90;
constexpr float kGateSwingSeconds = 0.2f;
constexpr float kGateCloseSeconds = 0.55f;
/// The upper polisher rises while an item is under it, the lower one presses down; the rest
/// heights are where the course puts them.
constexpr float kUpperPolisherRaisedY = 2.0f;
constexpr float kUpperPolisherRestY = 1.26755f;
constexpr float kLowerPolisherPressedY = 0.2f;
constexpr float kLowerPolisherRestY = 0.7125002f;
constexpr float kPolisherSeconds = 0.1f;
/// How far each station throws the crust it knocks off (the pieces' jump power).
constexpr float kCrackerKnockPower = 1;
constexpr float kPolisherKnockPower = 2;
constexpr float kGateKnockPower = 6;
/// The child of a station that holds its particles; an obstacle's burst is the second child
/// of the obstacle's parent.
constexpr int kCrackerParticlesChild = 0;
constexpr int kPolisherParticlesChild = 1;
constexpr int kObstacleBurstChild = 1;

/// Child `index` of `o`, or null.
SceneObject* ChildOf(SceneObject* o, int index) {
    return o && index < o->childCount() ? &o->child(index) : nullptr;
}
SceneObject* BodyOf(SceneObject& item) {
    return ChildOf(&item, 0);
}
SceneObject* ModelOf(SceneObject& item) {
    return ChildOf(BodyOf(item), 1);
}

int IndexIn(const SceneObject& parent, const SceneObject& child) {
    for (int i = 0; i < parent.childCount(); ++i) {
        if (&parent.child(i) == &child) {
            return i;
        }
    }
    return -1;
}

/// Spherical interpolation of two points taken as vectors from the world origin (the length
/// goes linearly), t limited to 0..1. In double: far down the course the angle between two
/// neighbouring items is tiny, and a float arc cosine there would make the line shimmer.
Vec3 SlerpPoints(Vec3 a, Vec3 b, float t) {
    const double s = std::fmin(std::fmax(static_cast<double>(t), 0.0), 1.0);
    const glm::dvec3 da(a);
    const glm::dvec3 db(b);
    const double la = glm::length(da);
    const double lb = glm::length(db);
    if (la < 1e-12 || lb < 1e-12) {
        return Vec3(da + (db - da) * s);
    }
    const glm::dvec3 na = da / la;
    const glm::dvec3 nb = db / lb;
    const double length = la + (lb - la) * s;
    const double angle = std::atan2(glm::length(glm::cross(na, nb)), glm::dot(na, nb));
    if (angle < 1e-12) {
        return Vec3(na * length);
    }
    // The direction turns from na towards nb in their plane.
    const glm::dvec3 ortho = glm::normalize(nb - na * glm::dot(na, nb));
    if (!std::isfinite(ortho.x)) {
        return Vec3(da + (db - da) * s); // opposite directions: no plane to turn in
    }
    const double turned = angle * s;
    return Vec3((na * std::cos(turned) + ortho * std::sin(turned)) * length);
}

/// The body is set back to its size at once, then its scale shakes and fades out.
void Pulse(SceneObject* body, float seconds, float strength, int vibrato) {
    if (!body) {
        return;
    }
    body->transform().SetLocalScale({1, 1, 1});
    engine::ShakeParams shake;
    shake.vibrato = vibrato;
    shake.randomness = 0;
    shake.fadeOut = true;
    engine::TweenShakeScale(body->transform(), seconds, strength, shake);
}
void BodyPulse(SceneObject& item, int vibrato) {
    Pulse(BodyOf(item), kPulseSeconds, kPulseStrength, vibrato);
}

engine::ParticleSystem* ParticlesOn(SceneObject* o) {
    return o ? o->Get<engine::ParticleSystem>() : nullptr;
}
/// Keeps the station's particles going while an item is inside.
void StartParticles(SceneObject* o) {
    if (engine::ParticleSystem* p = ParticlesOn(o)) {
        p->looping = true;
        if (!p->isPlaying()) {
            p->Play();
        }
    }
}
void StopLooping(SceneObject* o) {
    if (engine::ParticleSystem* p = ParticlesOn(o)) {
        p->looping = false;
    }
}

void LightTap() {
    platform::Haptics::Current().Light();
}

/// The burst of an obstacle that threw an item off the line.
void BurstAt(const SceneObject& obstacle) {
    if (engine::ParticleSystem* burst =
            ParticlesOn(ChildOf(obstacle.parent(), kObstacleBurstChild))) {
        burst->Play();
    }
}

/// A water exit: the model's gloss rises.
void Wash(FollowFrontStack& item) {
    SceneObject* mesh = ChildOf(ModelOf(item.object()), 0);
    engine::Renderer* renderer = mesh ? mesh->Get<engine::Renderer>() : nullptr;
    if (engine::Material* material = renderer ? renderer->material() : nullptr) {
        item.value =
            engine::Clamp(material->GetFloat("_Glossiness") + kGlossPerWash, 0.0f, kMostGloss);
        material->SetFloat("_Glossiness", item.value);
    }
}

/// A gate ("Right", "Left") swings away from the item.
void SwingGate(FollowFrontStack& item, SceneObject& gate, float degrees) {
    engine::KillTweens(gate);
    engine::TweenLocalRotate(gate.transform(), {0, degrees, 0}, kGateSwingSeconds);
    BodyPulse(item.object(), kStationPulseVibrato);
    item.ChangeAfterPolish(kGateKnockPower);
    LightTap();
}

void CloseGate(FollowFrontStack& item, SceneObject& gate) {
    engine::KillTweens(gate);
    engine::TweenLocalRotate(gate.transform(), {0, 0, 0}, kGateCloseSeconds);
    BodyPulse(item.object(), kStationPulseVibrato);
}

// ---- what the line is made of -------------------------------------------------------------------

/// Items and models made with the course, so that a pickup or a throw allocates nothing: every
/// item copy is made into a spare item without a model (an item's model loses pieces as it is
/// polished, so only the rest of the item has one shape all run long), and a pickup's fresh
/// model is one of the designer's made ahead. Shared by the line's items; refilled when its
/// holders went with the last course.
struct LinePools {
    engine::ObjectPool items;
    engine::ObjectPool models;
};
LinePools& Pools() {
    static LinePools pools;
    return pools;
}

/// Spare items for each pickup on the course: its own copy, one for an item it may lose to an
/// obstacle, and a few for thrown items picked up again.
constexpr size_t kItemsPerPickup = 2;
constexpr size_t kSpareItems = 8;

int CountTagged(const SceneObject& o, std::string_view tag) {
    int n = o.CompareTag(tag) && !o.Get<FollowFrontStack>() ? 1 : 0;
    for (int i = 0; i < o.childCount(); ++i) {
        n += CountTagged(o.child(i), tag);
    }
    return n;
}

/// Takes the item's model out of its body, its local pose kept, so that the rest of the item
/// can be copied; null when it has none.
SceneObject* LiftModel(SceneObject& item) {
    SceneObject* model = ModelOf(item);
    if (model) {
        model->transform().SetParent(nullptr, false);
    }
    return model;
}
/// Puts a model (back) as the body's child 1 with the local pose it has.
void SetModel(SceneObject& item, SceneObject* model) {
    SceneObject* body = BodyOf(item);
    if (model && body) {
        model->transform().SetParent(&body->transform(), false);
    }
}

/// Gives the model's mesh its own material now, which a wash would make on its first gloss.
void OwnGloss(SceneObject* model) {
    SceneObject* mesh = ChildOf(model, 0);
    if (engine::Renderer* renderer = mesh ? mesh->Get<engine::Renderer>() : nullptr) {
        renderer->material();
    }
}

/// A copy of an item without its model, into a spare when one is left.
SceneObject& CopyItem(engine::World& w, const SceneObject& item, SceneObject* parent) {
    if (SceneObject* spare = Pools().items.Claim()) {
        if (w.CopyInto(item, *spare, parent)) {
            return *spare;
        }
    }
    return w.Copy(item, parent);
}

} // namespace

void FollowFrontStack::Describe(engine::Schema<FollowFrontStack>& s) {
    s.Field("speed", &FollowFrontStack::speed)
        .Doc("Share of its own position the item keeps each frame along x and z (set from its "
             "place in the line)");
    s.Field("z", &FollowFrontStack::z)
        .Doc("Distance along z the item keeps ahead of what it follows");
    s.Field("TargetPos", &FollowFrontStack::TargetPos)
        .Doc("What the item follows along x and z: the previous item, or the leader point");
    s.Field("HeightTarget", &FollowFrontStack::HeightTarget)
        .Doc("What the item follows in height: the next item, or the leader point");
    s.Field("FirstPos", &FollowFrontStack::FirstPos)
        .Doc("The stack's leader point (a child of the runner)");
    s.Field("FirstFollow", &FollowFrontStack::FirstFollow)
        .Doc("Follows TargetPos; otherwise FirstPos (the first item)");
    s.Field("FirstSpeed", &FollowFrontStack::FirstSpeed)
        .Doc("The first item's follow factor, and the base of the others'");
    s.Field("Calculate", &FollowFrontStack::Calculate)
        .Doc("Set and cleared as the line changes; not read");
    s.Field("HeightTargetSpeed", &FollowFrontStack::HeightTargetSpeed)
        .Doc("Follow factor in height (set from its place in the line)");
    s.Field("time", &FollowFrontStack::time)
        .Doc("Seconds counted while the leader point is worked out (set by the game)");
    s.Field("anim", &FollowFrontStack::anim).Doc("The item's animator, with a \"Jump\" trigger");
    s.Field("InstanObj", &FollowFrontStack::InstanObj)
        .Doc("Model a new item gets when what it collected was not a thrown item");
    s.Field("value", &FollowFrontStack::value)
        .Doc("Gloss last written at a water exit (set by the game)");
    s.Method("ChangeAfterPolish", &FollowFrontStack::ChangeAfterPolish);
    s.Method("Recovery", &FollowFrontStack::Recovery);
    s.Method("RecoveryForOtherEffect", &FollowFrontStack::RecoveryForOtherEffect);
    s.Method("CalculateFirstPos", &FollowFrontStack::CalculateFirstPos);
}

void FollowFrontStack::OnStart() {
    value = 0;
    Calculate = true;
    FirstFollow = true;
    if (SceneObject* leader = FirstPos.GetLive()) {
        engine::Transform& t = leader->transform();
        const Vec3 p = t.localPosition();
        t.SetLocalPosition({p.x, kLeaderHeight, p.z});
    }
    FillPools();
}

void FollowFrontStack::FillPools() {
    SceneObject* stack = object().parent();
    LinePools& pools = Pools();
    if (!stack || pools.items.holder()) {
        return; // a copy made in play, or the line's pools are made
    }
    pools = LinePools{};
    int pickups = 0;
    for (SceneObject* root : world().RootObjects()) {
        pickups += CountTagged(*root, kStackTag);
    }
    const size_t count = static_cast<size_t>(pickups);
    engine::World& w = world();
    SceneObject* model = LiftModel(object());
    const size_t items = count * kItemsPerPickup + kSpareItems;
    pools.items.Fill(w, "pool: runner items", items, [&](SceneObject& holder) {
        SceneObject& spare = w.Copy(object(), &holder);
        if (SceneObject* body = BodyOf(spare)) {
            body->transform().ReserveChildren(2); // its anchor, and the model it will get
        }
        return &spare;
    });
    SetModel(object(), model);
    // The line can grow by every spare item.
    stack->transform().ReserveChildren(static_cast<size_t>(stack->childCount()) + items);
    OwnGloss(model);
    if (InstanObj) {
        const engine::Template& t = *InstanObj;
        pools.models.Fill(w, "pool: runner models", count, [&t](SceneObject& holder) {
            SceneObject* made = engine::Instantiate(t, &holder);
            OwnGloss(made);
            return made;
        });
    }
}

// ---- following --------------------------------------------------------------------------------

void FollowFrontStack::AfterUpdate() {
    SceneObject* stack = object().parent();
    if (!stack) {
        return; // a free item is driven by its fall behaviour, if at all
    }
    const int n = stack->childCount();
    if (n < 1) {
        return;
    }
    if (auto* first = stack->child(0).Get<FollowFrontStack>()) {
        first->TargetPos = FirstPos;
    }
    if (auto* last = stack->child(n - 1).Get<FollowFrontStack>()) {
        last->HeightTarget = FirstPos;
    }
    const int i = IndexIn(*stack, object());
    if (i == 0) {
        if (n >= 2) {
            HeightTarget = &stack->child(1);
        }
        FirstFollow = false;
        Calculate = false;
        HeightTargetSpeed = 0.8f;
        Follow(FirstPos.GetLive(), HeightTarget.GetLive(), FirstSpeed);
        return;
    }
    speed = engine::Clamp(static_cast<float>(i) / 7.5f + FirstSpeed, 0.5f, 0.8f);
    HeightTargetSpeed = engine::Clamp(FirstSpeed + static_cast<float>(n - i) / 10.0f, 0.5f, 0.8f);
    FirstFollow = true;
    TargetPos = &stack->child(i - 1);
    if (i + 1 <= n - 1) {
        HeightTarget = &stack->child(i + 1);
    }
    Calculate = false;
    if (!FirstFollow) {
        Follow(FirstPos.GetLive(), HeightTarget.GetLive(), FirstSpeed);
        return;
    }
    if (!TargetPos.GetLive()) {
        TargetPos = FirstPos;
    }
    Follow(TargetPos.GetLive(), HeightTarget.GetLive(), speed);
}

void FollowFrontStack::Follow(const SceneObject* front, const SceneObject* back, float factor) {
    Vec3 p = transform().position();
    if (front) {
        const Vec3 f = front->transform().position();
        p = SlerpPoints({f.x, p.y, f.z + z}, p, factor);
    }
    if (back) {
        p = SlerpPoints({p.x, back->transform().position().y, p.z}, p, HeightTargetSpeed);
    }
    transform().SetPosition(p);
}

// ---- contacts ---------------------------------------------------------------------------------

/// What touching a course object by its tag does to the item: on entry, and on leaving (null
/// where leaving does nothing). Each reaction keeps its own order of steps: knocking the crust
/// off detaches pieces at the body's scale of that moment, so a pulse before or after it differs.
struct FollowFrontStack::Contact {
    std::string_view tag;
    void (*begin)(FollowFrontStack& item, SceneObject& stack, SceneObject& station);
    void (*end)(FollowFrontStack& item, SceneObject& station);
};

const FollowFrontStack::Contact* FollowFrontStack::ContactFor(std::string_view tag) {
    using Item = FollowFrontStack;
    static const Contact kContacts[] = {
        {"WaterBegin",
         [](Item& item, SceneObject&, SceneObject&) {
             BodyPulse(item.object(), kStationPulseVibrato);
             if (SceneObject* body = BodyOf(item.object())) {
                 engine::TweenLocalMoveY(body->transform(), kWadingBodyY, kWaterSeconds);
             }
         },
         nullptr},
        {"WaterOut",
         [](Item& item, SceneObject&, SceneObject&) {
             BodyPulse(item.object(), kStationPulseVibrato);
             if (SceneObject* body = BodyOf(item.object())) {
                 engine::TweenLocalMoveY(body->transform(), 0.0f, kWaterSeconds);
             }
             Wash(item);
             LightTap();
         },
         nullptr},
        {"Cracker",
         [](Item& item, SceneObject&, SceneObject& station) {
             item.ChangeAfterPolish(kCrackerKnockPower);
             StartParticles(ChildOf(&station, kCrackerParticlesChild));
             BodyPulse(item.object(), kStationPulseVibrato);
             LightTap();
         },
         [](Item&, SceneObject& station) {
             StopLooping(ChildOf(&station, kCrackerParticlesChild));
         }},
        {"Right",
         [](Item& item, SceneObject&, SceneObject& station) {
             SwingGate(item, station, -kGateSwingDegrees);
         },
         [](Item& item, SceneObject& station) { CloseGate(item, station); }},
        {"Left",
         [](Item& item, SceneObject&, SceneObject& station) {
             SwingGate(item, station, kGateSwingDegrees);
         },
         [](Item& item, SceneObject& station) { CloseGate(item, station); }},
        {"PolisherUp",
         [](Item& item, SceneObject&, SceneObject& station) {
             engine::KillTweens(station);
             engine::TweenLocalMoveY(station.transform(), kUpperPolisherRaisedY, kPolisherSeconds);
             StartParticles(ChildOf(&station, kPolisherParticlesChild));
             BodyPulse(item.object(), kStationPulseVibrato);
             item.ChangeAfterPolish(kPolisherKnockPower);
             LightTap();
         },
         [](Item&, SceneObject& station) {
             engine::KillTweens(station);
             engine::TweenLocalMoveY(station.transform(), kUpperPolisherRestY, kPolisherSeconds);
             StopLooping(ChildOf(&station, kPolisherParticlesChild));
         }},
        {"PolisherDown",
         [](Item&, SceneObject&, SceneObject& station) {
             engine::KillTweens(station);
             engine::TweenLocalMoveY(station.transform(), kLowerPolisherPressedY, kPolisherSeconds);
         },
         [](Item&, SceneObject& station) {
             engine::KillTweens(station);
             engine::TweenLocalMoveY(station.transform(), kLowerPolisherRestY, kPolisherSeconds);
         }},
        {"Polish1",
         [](Item& item, SceneObject&, SceneObject&) {
             BodyPulse(item.object(), kSoftPulseVibrato);
             item.ChangeAfterPolish(kPolisherKnockPower);
             LightTap();
         },
         nullptr},
        {kStackTag,
         [](Item& item, SceneObject& stack, SceneObject& station) {
             item.Collect(stack, station);
             platform::Haptics::Current().Medium();
         },
         nullptr},
        {"FinishObstacle",
         [](Item& item, SceneObject& stack, SceneObject& station) {
             item.FinishStep(stack, station);
         },
         nullptr},
        {"Obstacle",
         [](Item& item, SceneObject& stack, SceneObject& station) {
             if (stack.childCount() >= 2 && !item.object().CompareTag(kStackTag)) {
                 item.DropLast(stack);
                 BurstAt(station);
                 LightTap();
             }
         },
         nullptr},
    };
    for (const Contact& contact : kContacts) {
        if (contact.tag == tag) {
            return &contact;
        }
    }
    return nullptr;
}

void FollowFrontStack::OnTriggerBegin(engine::Collider& other) {
    SceneObject* stack = object().parent();
    // A free item (a thrown copy, or one that has just left the line) reacts to nothing; nor
    // does anything react to a course object already put away this step (a collectible that
    // another item of the line took a moment ago).
    if (!stack || !other.IsActiveAndEnabled()) {
        return;
    }
    if (const Contact* contact = ContactFor(other.object().tag)) {
        contact->begin(*this, *stack, other.object());
    }
}

void FollowFrontStack::OnTriggerEnd(engine::Collider& other) {
    if (!object().parent()) {
        return;
    }
    const Contact* contact = ContactFor(other.object().tag);
    if (contact && contact->end) {
        contact->end(*this, other.object());
    }
}

// ---- the line changing --------------------------------------------------------------------------

void FollowFrontStack::Collect(SceneObject& stack, SceneObject& collected) {
    collected.SetActive(false);
    engine::World& w = world();
    // The new item is this one's copy, the new last child of the stack, with a model of its own.
    SceneObject* ownModel = LiftModel(object());
    SceneObject& item = CopyItem(w, object(), &stack);
    SetModel(object(), ownModel);
    item.transform().SetPositionAndRotation(transform().position(), transform().rotation());
    SceneObject* body = BodyOf(item);
    if (!body) {
        Calculate = true;
        Recovery();
        return;
    }
    // A thrown item brings back its own model, polish and all (it is put away for good);
    // anything else gives the designer's fresh one.
    SceneObject* model = collected.Get<Fall>() ? ModelOf(collected) : nullptr;
    if (!model && InstanObj) {
        model = Pools().models.Claim();
        if (!model) {
            model = engine::Instantiate(*InstanObj, body);
        }
    }
    if (model) {
        // Under the body with its own local values, as a copy or a fresh one would come.
        model->transform().SetParent(&body->transform(), false);
    }
    if (model) {
        // It stands where this item's model stands in its body, as a copy of it would.
        engine::Transform& t = model->transform();
        if (ownModel) {
            t.SetLocalPosition(ownModel->transform().localPosition());
            t.SetLocalRotationUnit(ownModel->transform().localRotation());
        } else {
            t.SetLocalPosition({0, 0, 0});
            t.SetLocalRotationUnit(engine::IdentityRotation());
        }
        if (!ownModel) {
            t.SetPositionAndRotation(body->transform().position(), body->transform().rotation());
        } else {
            t.SetPositionAndRotation(t.position(), t.rotation());
        }
    }
    Calculate = true;
    Recovery();
}

void FollowFrontStack::FinishStep(SceneObject& stack, SceneObject& obstacle) {
    const int n = stack.childCount();
    if (n <= 1) {
        PlayerControl::Stop = true;
    }
    // The last item is never eaten: one is left to finish the run with.
    if (n >= 2 && !object().CompareTag(kStackTag)) {
        DropLast(stack);
        BurstAt(obstacle);
        LightTap();
    }
}

void FollowFrontStack::DropLast(SceneObject& stack) {
    SceneObject& last = stack.child(stack.childCount() - 1);
    FirstFollow = true;
    Calculate = true;
    // The thrown copy is free: its stack behaviour off, its fall behaviour on (that throws it).
    // It takes the last item's model along, as that item goes.
    SceneObject* model = LiftModel(last);
    SceneObject& thrown = CopyItem(world(), last, nullptr);
    SetModel(thrown, model);
    if (auto* follower = thrown.Get<FollowFrontStack>()) {
        follower->SetEnabled(false);
    }
    if (auto* fall = thrown.Get<Fall>()) {
        fall->SetEnabled(true);
    }
    RecoveryForOtherEffect(7);
    // Out of the line at once, so that a second contact in this step takes the next item and
    // never the same one twice.
    last.transform().SetParent(nullptr, true);
    engine::Destroy(&last);
}

// ---- effects ----------------------------------------------------------------------------------

void FollowFrontStack::ChangeAfterPolish(float power) {
    engine::Random& random = world().random;
    for (int pass = 0; pass < 3; ++pass) {
        SceneObject* model = ModelOf(object());
        if (!model || model->childCount() < 2) {
            continue;
        }
        engine::Transform& piece = model->child(1).transform();
        engine::TweenScale(piece, 0.2f, 0.5f);
        const float a = static_cast<float>(random.RangeInclusive(181, 358));
        const float b = static_cast<float>(random.RangeInclusive(181, 358));
        const float c = static_cast<float>(random.RangeInclusive(181, 358));
        engine::TweenRotate(piece, {a, b, c}, 1.0f, engine::RotateMode::LocalAxisAdd);
        const float x = random.Range(-5.5f, 5.5f);
        const float ahead = random.Range(2.0f, 10.0f);
        engine::TweenJump(piece, {x, kCourseHeight, piece.position().z + ahead}, power, 1, 3.0f);
        piece.SetParent(nullptr, true);
    }
}

void FollowFrontStack::Recovery() {
    SceneObject* stack = object().parent();
    if (!stack) {
        return;
    }
    const int n = stack->childCount();
    for (int i = n - 1; i >= 0; --i) {
        Pulse(BodyOf(stack->child(i)), 0.5f, 0.2f, n >= 5 ? 2 : 1);
    }
    engine::Animator* animator = anim.GetLive();
    if (!animator || n < 5) {
        return;
    }
    animator->speed = n >= 8 ? 3.0f : 2.0f;
    animator->SetTrigger("Jump");
}

void FollowFrontStack::RecoveryForOtherEffect(float animationSpeed) {
    SceneObject* stack = object().parent();
    engine::Animator* animator = anim.GetLive();
    if (!stack || !animator || stack->childCount() < 5) {
        return;
    }
    animator->speed = animationSpeed;
    animator->SetTrigger("Jump");
}

void FollowFrontStack::CalculateFirstPos() {
    time += world().time.deltaTime();
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(time));
    engine::LogDebug(text);
    if (time > 2) {
        if (SceneObject* leader = FirstPos.GetLive()) {
            engine::KillTweens(*leader);
            engine::Transform& t = leader->transform();
            const Vec3 p = t.localPosition();
            t.SetLocalPosition({p.x, kLeaderHeight, p.z});
        }
    }
}

// One item of the runner's line. The items are the children of one stack object, in line
// order; child 0 follows the leader point and every other item the item before it, `z` units
// further along z, while its height follows the item after it (the last one, the leader
// point). Touching a course object makes the item react by the object's tag: collectibles join
// the line, obstacles knock its last item off, washing and polishing stations pulse the items,
// knock the crust off their models and raise their gloss, and the finish obstacles eat the line
// down to one item, which stops the run.
//
// An item's structure: child 0 is the body (pulsed, and lowered in water); the body's child 0
// is an anchor and its child 1 the model; the model's child 0 carries the renderer whose
// material has "_Glossiness", and its children from 1 on are loose pieces.
#pragma once

#include <string_view>

#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/render/Animator.h"

class FollowFrontStack : public engine::Component {
public:
    /// Share of its own position the item keeps each frame along x and z; recomputed from the
    /// item's place in the line.
    float speed = 0.5f;
    /// Units along z the item keeps ahead of what it follows.
    float z = 0.5f;
    /// What the item follows along x and z: the previous item, or the leader point.
    engine::Ref<engine::SceneObject> TargetPos;
    /// What the item follows in height: the next item, or the leader point.
    engine::Ref<engine::SceneObject> HeightTarget;
    /// The leader point, followed by the first item.
    engine::Ref<engine::SceneObject> FirstPos;
    /// True: the item follows TargetPos; false: FirstPos (the first item).
    bool FirstFollow = false;
    /// The first item's follow factor, and the base of the others'.
    float FirstSpeed = 0.5f;
    /// Set and cleared as the line changes; nothing reads it.
    bool Calculate = false;
    /// Follow factor in height; recomputed from the item's place.
    float HeightTargetSpeed = 0.75f;
    /// Seconds counted by CalculateFirstPos.
    float time = 0;
    engine::Ref<engine::Animator> anim;
    /// The model a new item gets when what it collected was not a thrown item.
    engine::AssetRef<engine::Template> InstanObj;
    /// The gloss last written at a water exit.
    float value = 0;

    static void Describe(engine::Schema<FollowFrontStack>& s);
    void OnStart() override;
    void AfterUpdate() override;
    void OnTriggerBegin(engine::Collider& other) override;
    void OnTriggerEnd(engine::Collider& other) override;

    /// Knocks up to three loose pieces off the model, each jumping `power` units high.
    void ChangeAfterPolish(float power);
    /// Pulses every item of the stack and, for long stacks, plays the jump animation.
    void Recovery();
    /// Plays the jump animation at `speed` for stacks of five items or more.
    void RecoveryForOtherEffect(float speed);
    /// Counts seconds and, after two, settles the leader point's height (nothing calls it).
    void CalculateFirstPos();

private:
    struct Contact;
    /// The reaction to touching a course object with this tag, or null for none.
    static const Contact* ContactFor(std::string_view tag);

    /// Makes what the line takes in play (item copies, fresh models), once per course.
    void FillPools();
    void Follow(const engine::SceneObject* front, const engine::SceneObject* back, float factor);
    void Collect(engine::SceneObject& stack, engine::SceneObject& collected);
    void FinishStep(engine::SceneObject& stack, engine::SceneObject& obstacle);
    void DropLast(engine::SceneObject& stack);
};

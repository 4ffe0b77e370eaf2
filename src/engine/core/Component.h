// A component is one piece of behaviour on a scene object. The engine calls its hooks at fixed
// moments; a game class overrides the ones it needs.
//
// Order within a frame: input and pointer events, physics steps (PhysicsUpdate, then the
// simulation and its trigger/contact events), Update, routines and delayed calls, tweens,
// AfterUpdate, rendering, end of frame (EndOfFrame routines, deferred destroys, a pending
// scene load). OnStart runs at the start of the first frame in which the component is enabled
// on an active object, so a component added during a frame starts on the next one.
//
// OnCreate runs once, when the component first exists on an object that is active in the
// hierarchy (at once for one added in code; after the whole file is built for content);
// OnActivate/OnDeactivate bracket the time it is enabled on an active object; OnDestroy runs
// at the end of the frame in which it (or its object) was destroyed, if OnCreate ran.
#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class ComponentType;
class World;
class Collider;
struct Contact;
struct PointerEvent;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& object() const { return *_object; }
    Transform& transform() const;
    World& world() const;
    const ComponentType& type() const { return *_type; }

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// Enabled, on an object active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const { return _active && IsLive(); }

    // Lifecycle hooks.
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnStart() {}
    virtual void PhysicsUpdate() {}
    virtual void Update() {}
    virtual void AfterUpdate() {}
    virtual void OnDestroy() {}

    // Physics events, delivered after each step to every enabled component of the object.
    virtual void OnTriggerBegin(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerEnd(Collider& /*other*/) {}
    virtual void OnContactBegin(const Contact& /*contact*/) {}
    virtual void OnContactEnd(const Contact& /*contact*/) {}

    // Pointer events on this object's UI element or collider.
    virtual void OnPointerDown(PointerEvent& /*pointer*/) {}
    virtual void OnPointerUp(PointerEvent& /*pointer*/) {}
    virtual void OnPointerEnter(PointerEvent& /*pointer*/) {}
    virtual void OnPointerExit(PointerEvent& /*pointer*/) {}
    virtual void OnPointerClick(PointerEvent& /*pointer*/) {}
    virtual void OnPointerDrag(PointerEvent& /*pointer*/) {}

    /// Called on a fresh copy after its designer fields were copied from `source`; engine
    /// components copy their run-time state (a mesh, a material copy) here.
    virtual void OnCopiedFrom(const Component& /*source*/) {}
    /// The component was built on an object that is not active (content that waits to be
    /// shown, an object made ahead into an ObjectPool), so OnCreate, OnActivate and OnStart
    /// will run later, in a frame of play. Make room now for what they will need (a list, a
    /// proxy in a system), so that they allocate nothing then; change nothing else.
    virtual void OnPrepare() {}

    /// Starts a timed sequence owned by this component; its first step runs now.
    /// Refused (null handle, one diagnostic) when the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Calls the operation `method` (from the type's method table) after `seconds` of game time.
    void CallLater(std::string_view method, float seconds);
    /// Cancels pending delayed calls of `method`, or all of them when empty.
    void CancelCallLater(std::string_view method = {});
    bool IsCallLaterPending(std::string_view method) const;

private:
    friend class World;
    friend class SceneObject;

    SceneObject* _object = nullptr; // the owning object; set before any hook runs
    const ComponentType* _type = nullptr;
    bool _enabled = true;
    bool _created = false;  // OnCreate ran
    bool _prepared = false; // OnPrepare ran (it runs at most once, and only before OnCreate)
    bool _active = false;   // between OnActivate and OnDeactivate
    bool _started = false;
    bool _awaitingStart = false;
    size_t _listIndex = 0; // position in the World's component list
};

} // namespace engine

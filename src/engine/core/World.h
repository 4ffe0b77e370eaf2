// The running game: the objects of the active scene and of the process-wide set that survives
// scene loads, game time, the run's random numbers, the routines and delayed calls, and the
// engine systems (input, physics, tweens, rendering, audio) that take part in each frame.
//
// One World is current at a time (World::Current()); hosts make one, tests make their own.
//
// A frame, in order: OnStart of components ready to start; systems' FrameBegin (input and
// pointer events); physics steps (each: PhysicsUpdate, systems' PhysicsStep, routines waiting
// for a step); Update; routines and delayed calls; systems' FrameUpdate (tweens); AfterUpdate;
// systems' FrameLate (rendering, audio); EndOfFrame routines; deferred destroys; a pending
// scene load.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

/// An engine service that takes part in the frame. Lower `order` runs first in each phase.
class System {
public:
    virtual ~System() = default;
    virtual void FrameBegin() {}
    virtual void PhysicsStep(float /*stepSeconds*/) {}
    virtual void FrameUpdate() {}
    virtual void FrameLate() {}
    /// The old scene's objects are gone (their Refs read null); the new one is not built yet.
    virtual void SceneUnloaded() {}
};

/// Where scenes come from: the content loader implements it.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    /// Reads and validates scene `index` without building it; false (reported) when it cannot
    /// be built, in which case the current scene stays.
    virtual bool PrepareScene(int index) = 0;
    /// Builds a prepared scene into the world and runs its creation pass.
    virtual void BuildScene(World& world, int index) = 0;
    /// Build index of the scene with that name, or -1.
    virtual int FindScene(std::string_view name) = 0;
    virtual std::string SceneName(int index) = 0;
};

class World {
public:
    explicit World(uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    Time time;
    Random random;

    // ---- systems --------------------------------------------------------------------------
    template <class T> T& AddSystem(std::unique_ptr<T> system, int order);
    template <class T> T* GetSystem() const;

    // ---- objects --------------------------------------------------------------------------
    /// An empty active object at the origin, at the scene's roots or under `parent` (local
    /// origin).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    /// An empty object at a world pose, optionally under a parent.
    SceneObject& CreateObject(std::string name, Vec3 position, Quat rotation,
                              SceneObject* parent = nullptr);
    /// Marks an object (with its descendants) or a component for destruction: from now on it
    /// gets no calls and is not live; at the end of the frame OnDestroy runs and it is freed.
    void Destroy(Object* target);
    /// Copies a live object with its descendants and the current values of their designer
    /// fields; references inside the copied tree are re-pointed to the copies. The copy keeps
    /// the source's local pose under `parent` (null: at the roots, at the source's world pose).
    SceneObject& Copy(const SceneObject& source, SceneObject* parent = nullptr);
    /// Makes `spare` the copy Copy(source, parent) would make, in place: `spare` is an object
    /// of the same shape (the same children, the same kinds of components in the same order)
    /// copied earlier and kept inactive and not yet created, under a holder (an ObjectPool's).
    /// Names, tags, layers, activity, poses, enabled flags and designer values are copied
    /// into the room the spare has, it moves under `parent` and its components are created
    /// there. False, changing nothing, when the shapes differ or the spare is not waiting.
    bool CopyInto(const SceneObject& source, SceneObject& spare, SceneObject* parent = nullptr);
    /// Runs the creation pass (OnCreate, OnActivate) of a tree that was built silently.
    void Awaken(SceneObject& root);
    /// Objects being built by a loader get no lifecycle calls until Awaken.
    SceneObject& CreateObjectForBuild(std::string name, SceneObject* parent);
    /// Frees a tree that was built but never awakened, with no lifecycle calls (a content file
    /// that turned out to have errors).
    void Discard(SceneObject& unbuiltRoot);
    void KeepAcrossLoads(SceneObject& object);
    bool IsPersistentRoot(const SceneObject& root) const;
    /// Root objects of the active scene, then the persistent ones.
    std::vector<SceneObject*> RootObjects() const;
    /// First object with this name among all objects (roots first), or null.
    SceneObject* FindObject(std::string_view name) const;
    size_t objectCount() const { return _objects.size(); }

    // ---- scenes ---------------------------------------------------------------------------
    void SetSceneSource(SceneSource* source) { _sceneSource = source; }
    /// Replaces the scene at the end of the frame; the first request of a frame wins.
    void LoadScene(int buildIndex);
    void LoadScene(std::string_view name);
    /// Loads at once (a host at start-up, tests); false when the scene cannot be prepared.
    bool LoadSceneNow(int buildIndex);
    int activeSceneIndex() const { return _activeSceneIndex; }
    const std::string& activeSceneName() const { return _activeSceneName; }
    bool sceneLoadPending() const { return _pendingScene >= 0; }
    /// Scenes built so far, the first one included.
    uint64_t sceneLoadCount() const { return _sceneLoads; }

    // ---- frame ----------------------------------------------------------------------------
    /// Runs one frame of `unscaledSeconds`.
    void Frame(float unscaledSeconds);

    // ---- used by components and engine modules ---------------------------------------------
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Component& owner);
    size_t runningRoutineCount() const;
    void CallLater(Component& owner, std::string_view method, float seconds);
    void CancelCallLater(const Component& owner, std::string_view method);
    bool IsCallLaterPending(const Component& owner, std::string_view method) const;

    void Reparent(SceneObject& object, SceneObject* parent, bool keepWorld);
    std::vector<Transform*>& RootTransforms(const SceneObject& object);
    /// Calls `fn(component)` for each enabled, live component of `object`.
    template <class F> void ForEachActiveComponent(SceneObject& object, F&& fn);

    // Lifecycle plumbing for SceneObject and Component.
    void ComponentAdded(Component& component);
    void ComponentEnabledChanged(Component& component);
    void ObjectActiveChanged(SceneObject& object, bool wasActiveInHierarchy);

    struct RoutineScheduler;
    struct Impl;

private:
    /// Not active, and none of its components (or its descendants') created yet.
    static bool WaitingSpare(const SceneObject& object);
    void RunStarts();
    void RunPhysicsSteps();
    void RunUpdates(void (Component::*hook)());
    void RunDelayedCalls();
    void ProcessDestroys();
    void ProcessSceneLoad();
    void DestroyTree(SceneObject& object);
    void FreeObject(SceneObject& object);
    void FreeComponent(Component& component);
    void CreateIfReady(Component& component);
    void ActivateIfReady(Component& component);
    void DeactivateIfNeeded(Component& component);
    void MarkTree(SceneObject& object);
    void MarkComponent(Component& component);
    void CompactComponents();
    void AddRoot(SceneObject& object);
    void RemoveRoot(SceneObject& object);
    void TearDown();

    struct SystemEntry {
        int order;
        std::unique_ptr<System> system;
    };
    std::vector<SystemEntry> _systems;

    std::vector<std::unique_ptr<SceneObject>> _objects;
    std::vector<Transform*> _sceneRoots;
    std::vector<Transform*> _persistentRoots;
    std::vector<Component*> _components; // in order of addition; null once freed
    bool _componentsHaveGaps = false;
    std::vector<ObjectId> _startQueue;
    std::vector<SceneObject*> _objectDestroyQueue;
    std::vector<Component*> _componentDestroyQueue;
    // What the destroy queues were swapped with last; handed back so that they keep their room.
    std::vector<SceneObject*> _spareObjectQueue;
    std::vector<Component*> _spareComponentQueue;
    // Lists of objects that walks of a tree borrow and give back, so that switching an object
    // on or off in play allocates nothing; a walk started inside another takes the next one.
    std::vector<std::vector<SceneObject*>> _objectLists;
    // Kept for CopyInto, so that a copy into a spare allocates nothing once they have grown.
    CopyContext _copyMap;
    std::vector<std::pair<const SceneObject*, SceneObject*>> _copyPairs;
    std::vector<SceneObject*> BorrowObjectList();
    void GiveBack(std::vector<SceneObject*>&& list);

    std::unique_ptr<RoutineScheduler> _routines;
    struct DelayedCall {
        ObjectId owner;
        const MethodInfo* method;
        double due;
        uint64_t frame;
        bool cancelled;
    };
    std::vector<DelayedCall> _delayedCalls;

    SceneSource* _sceneSource = nullptr;
    int _activeSceneIndex = -1;
    std::string _activeSceneName;
    int _pendingScene = -1;
    uint64_t _sceneLoads = 0;

    World* _previousCurrent = nullptr;
};

/// The current world's system of type `T`, or null (no world, or none of that type): what each
/// world-owned service's `CurrentOrNull()` returns.
template <class T> T* CurrentSystemOrNull() {
    World* world = World::CurrentOrNull();
    return world ? world->GetSystem<T>() : nullptr;
}

/// engine::Destroy(x): the current world's Destroy.
inline void Destroy(Object* target) {
    World::Current().Destroy(target);
}
inline void Destroy(Object& target) {
    World::Current().Destroy(&target);
}

// ---- templates ------------------------------------------------------------------------------

template <class T> T& World::AddSystem(std::unique_ptr<T> system, int order) {
    T& ref = *system;
    auto at = _systems.begin();
    while (at != _systems.end() && at->order <= order) {
        ++at;
    }
    _systems.insert(at, SystemEntry{order, std::move(system)});
    return ref;
}

template <class T> T* World::GetSystem() const {
    for (const SystemEntry& e : _systems) {
        if (T* t = dynamic_cast<T*>(e.system.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class F> void World::ForEachActiveComponent(SceneObject& object, F&& fn) {
    // Index loop: a handler may add components to the object.
    for (size_t i = 0; i < object._components.size(); ++i) {
        Component* c = object._components[i].get();
        if (c->IsActiveAndEnabled()) {
            fn(*c);
        }
    }
}

} // namespace engine

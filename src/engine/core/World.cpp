/*
 * Owns the objects of a game world, calls the lifecycle hooks of their components and drives the
 * frame. Frame sets the clock, then runs starts, physics steps, updates, routines, delayed calls
 * and systems, and ends with queued destroys and a requested scene load. CreateIfReady,
 * ActivateIfReady and DeactivateIfNeeded check flags before calling a hook, so other methods may
 * call them without knowing the component's state. Destroy only marks and queues; ProcessDestroys
 * runs the last hooks and frees. Freed components leave null slots until CompactComponents closes
 * them.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Trace.h"

namespace engine {
namespace {
// The constructor sets this to the new World and the destructor puts the previous one back, so
// nested worlds must be destroyed in reverse order of creation.
World* gCurrent = nullptr;
} // namespace

World::World(uint64_t seed) : random(seed), _routines(std::make_unique<RoutineScheduler>()) {
    _previousCurrent = gCurrent;
    gCurrent = this;
    _components.reserve(4096);
    _objects.reserve(4096);
    _startQueue.reserve(1024);
    _delayedCalls.reserve(64);
    _objectDestroyQueue.reserve(256);
    _componentDestroyQueue.reserve(256);
    _spareObjectQueue.reserve(256);
    _spareComponentQueue.reserve(256);
    _objectLists.reserve(16);
    _sceneRoots.reserve(256);
    // A copy into a spare (a cut part) re-points a few dozen references.
    _copyMap.Reserve(256);
    _copyPairs.reserve(64);
}

// Hands out an empty list from a pool. A hook can change the activity of further objects, so
// ObjectActiveChanged may run inside itself, and each run needs lists of its own.
std::vector<SceneObject*> World::BorrowObjectList() {
    if (_objectLists.empty()) {
        std::vector<SceneObject*> list;
        list.reserve(256);
        return list;
    }
    std::vector<SceneObject*> list = std::move(_objectLists.back());
    _objectLists.pop_back();
    return list;
}

void World::GiveBack(std::vector<SceneObject*>&& list) {
    list.clear();
    _objectLists.push_back(std::move(list));
}

// TearDown comes first so that the hooks it triggers still find this world through Current().
World::~World() {
    TearDown();
    gCurrent = _previousCurrent;
}

void World::TearDown() {
    // Everything goes, persistent objects too; lifecycle calls run as for a scene load.
    std::vector<SceneObject*> roots = RootObjects();
    _sceneRoots.clear();
    _persistentRoots.clear();
    for (SceneObject* root : roots) {
        Destroy(root);
    }
    ProcessDestroys();
    _routines->StopAll();
    // Systems go after the objects whose components may talk to them in OnDestroy.
    while (!_systems.empty()) {
        _systems.pop_back();
    }
}

World& World::Current() {
    ENGINE_ASSERT(gCurrent, "no engine World exists");
    return *gCurrent;
}

World* World::CurrentOrNull() {
    return gCurrent;
}

// ---- objects ------------------------------------------------------------------------------

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    // The object's slot in _objects, which lets FreeObject remove it without a search; it must be
    // updated whenever the entry moves.
    ref._worldIndex = _objects.size();
    _objects.push_back(std::move(object));
    if (parent) {
        ref._transform._parent = &parent->_transform;
        parent->_transform._children.push_back(&ref._transform);
    } else {
        AddRoot(ref);
    }
    ref._created = true;
    return ref;
}

SceneObject& World::CreateObject(std::string name, Vec3 position, Quat rotation,
                                 SceneObject* parent) {
    SceneObject& object = CreateObject(std::move(name), parent);
    object.transform().SetPositionAndRotation(position, rotation);
    return object;
}

// While _created is false, ComponentAdded runs neither OnPrepare nor OnCreate, so a whole tree can
// be put together before its hooks run. Awaken has to follow.
SceneObject& World::CreateObjectForBuild(std::string name, SceneObject* parent) {
    SceneObject& object = CreateObject(std::move(name), parent);
    object._created = false;
    return object;
}

void World::AddRoot(SceneObject& object) {
    object._transform._parent = nullptr;
    _sceneRoots.push_back(&object._transform);
}

void World::RemoveRoot(SceneObject& object) {
    for (std::vector<Transform*>* roots : {&_sceneRoots, &_persistentRoots}) {
        auto it = std::find(roots->begin(), roots->end(), &object._transform);
        if (it != roots->end()) {
            roots->erase(it);
            return;
        }
    }
}

// An object found in neither list also gets the scene roots, so callers search the result before
// editing it.
std::vector<Transform*>& World::RootTransforms(const SceneObject& object) {
    const Transform* t = &object.transform();
    if (std::find(_persistentRoots.begin(), _persistentRoots.end(), t) != _persistentRoots.end()) {
        return _persistentRoots;
    }
    return _sceneRoots;
}

std::vector<SceneObject*> World::RootObjects() const {
    std::vector<SceneObject*> roots;
    roots.reserve(_sceneRoots.size() + _persistentRoots.size());
    for (Transform* t : _sceneRoots) {
        roots.push_back(&t->object());
    }
    for (Transform* t : _persistentRoots) {
        roots.push_back(&t->object());
    }
    return roots;
}

// The first live match wins. FreeObject moves the last object into a freed slot, so among objects
// of one name this need not be the oldest.
SceneObject* World::FindObject(std::string_view name) const {
    for (const std::unique_ptr<SceneObject>& o : _objects) {
        if (o->name == name && o->IsLive()) {
            return o.get();
        }
    }
    return nullptr;
}

// Frees the subtree at once, without OnDeactivate or OnDestroy. Each child's FreeObject takes it
// out of the children list, which is what ends the loop.
void World::Discard(SceneObject& root) {
    while (!root._transform._children.empty()) {
        Discard(root._transform._children.back()->object());
    }
    FreeObject(root);
    CompactComponents();
}

// Persistence belongs to whole trees, so the object's root is what moves between the lists. For a
// root that is persistent already, nothing is moved or recorded.
void World::KeepAcrossLoads(SceneObject& object) {
    SceneObject& root = object.transform().root().object();
    auto it = std::find(_sceneRoots.begin(), _sceneRoots.end(), &root._transform);
    if (it != _sceneRoots.end()) {
        _sceneRoots.erase(it);
        _persistentRoots.push_back(&root._transform);
        trace::Record("keep_across_loads", {{"object", root.name}});
    }
}

bool World::IsPersistentRoot(const SceneObject& root) const {
    return std::find(_persistentRoots.begin(), _persistentRoots.end(), &root.transform()) !=
           _persistentRoots.end();
}

// The order matters: the world pose and activity are read under the old parent, then the links
// change, then the pose is restored, and hooks run last, when the hierarchy is consistent again.
void World::Reparent(SceneObject& object, SceneObject* parent, bool keepWorld) {
    Transform& t = object._transform;
    if (parent && parent->_transform.IsChildOf(t)) {
        LogDiagnostic("SetParent: " + object.Path() + " cannot go under its own descendant");
        return;
    }
    if ((parent ? &parent->_transform : nullptr) == t._parent) {
        return;
    }
    const Vec3 worldPosition = t.position();
    const Quat worldRotation = t.rotation();
    const Vec3 worldScale = t.lossyScale();
    const bool wasActive = object.activeInHierarchy();
    const bool wasPersistent = object.persistent();

    if (t._parent) {
        auto& siblings = t._parent->_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
    } else {
        RemoveRoot(object);
    }
    if (parent) {
        t._parent = &parent->_transform;
        parent->_transform._children.push_back(&t);
    } else {
        t._parent = nullptr;
        (wasPersistent ? _persistentRoots : _sceneRoots).push_back(&t);
    }
    if (keepWorld) {
        // World scale divided by the parent's, axis by axis: 2 under a parent of 4 gives local
        // 0.5. Where the parent's scale is 0 no local value could restore it, and 0 is stored.
        Vec3 scale = worldScale;
        if (parent) {
            const Vec3 parentScale = parent->_transform.lossyScale();
            auto safeDivide = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
            scale = {safeDivide(scale.x, parentScale.x), safeDivide(scale.y, parentScale.y),
                     safeDivide(scale.z, parentScale.z)};
        }
        t._localScale = scale;
        // Cleared so that MarkDirty does not return early but counts the change and reaches the
        // descendants.
        t._dirty = false;
        t.MarkDirty();
        t.SetPosition(worldPosition);
        t.SetRotation(worldRotation);
    } else {
        t._dirty = false;
        t.MarkDirty();
    }
    if (wasActive != object.activeInHierarchy()) {
        ObjectActiveChanged(object, wasActive);
    }
}

void World::Awaken(SceneObject& root) {
    // Clear the build flags of the whole tree first: OnCreate of one object may look at others.
    std::vector<SceneObject*> stack{&root};
    std::vector<SceneObject*> order;
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->_created = true;
        order.push_back(o);
        // Pushed in reverse so that the first child is popped first: order then lists parents
        // before children and siblings in sequence.
        for (auto it = o->_transform._children.rbegin(); it != o->_transform._children.rend();
             ++it) {
            stack.push_back(&(*it)->object());
        }
    }
    for (SceneObject* o : order) {
        // A hook of an earlier object may have destroyed this one; Destroy only marks it, so the
        // pointer still holds.
        if (!o->IsLive()) {
            continue;
        }
        if (!o->activeInHierarchy()) {
            // Created later, when shown: in play. They make their room now.
            for (size_t i = 0; i < o->_components.size(); ++i) {
                Component& c = *o->_components[i];
                if (!c._created && !c._prepared) {
                    c._prepared = true;
                    c.OnPrepare();
                }
            }
            continue;
        }
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component& c = *o->_components[i];
            CreateIfReady(c);
            ActivateIfReady(c);
        }
    }
}

// ---- lifecycle ----------------------------------------------------------------------------

void World::ComponentAdded(Component& component) {
    component._listIndex = _components.size();
    _components.push_back(&component);
    const SceneObject& o = *component._object;
    if (o._created && !o.activeInHierarchy() && !component._prepared) {
        // Added to an object that waits (content yet to be shown, a pool's object).
        component._prepared = true;
        component.OnPrepare();
    }
    CreateIfReady(component);
    ActivateIfReady(component);
}

// OnCreate runs once, as soon as the object is built, live and active in the hierarchy. _enabled
// is not asked: a disabled component is created but not activated.
void World::CreateIfReady(Component& c) {
    SceneObject& o = *c._object;
    if (c._created || !c.IsLive() || !o._created || !o.activeInHierarchy()) {
        return;
    }
    // Set before the call, so a hook that leads back here cannot create it twice.
    c._created = true;
    c.OnCreate();
}

void World::ActivateIfReady(Component& c) {
    SceneObject& o = *c._object;
    if (!c._created || c._active || !c._enabled || !c.IsLive() || !o.activeInHierarchy()) {
        return;
    }
    c._active = true;
    // Queued only once, on the first activation. An id is kept because the component may be freed
    // while it waits, and the id then no longer resolves.
    if (!c._started && !c._awaitingStart) {
        c._awaitingStart = true;
        _startQueue.push_back(c.Id());
    }
    c.OnActivate();
}

void World::DeactivateIfNeeded(Component& c) {
    if (!c._active) {
        return;
    }
    c._active = false;
    c.OnDeactivate();
}

// Only the hooks follow this switch; routines are stopped when the object is hidden or the
// component destroyed, not here.
void World::ComponentEnabledChanged(Component& c) {
    if (c._enabled) {
        ActivateIfReady(c);
    } else {
        DeactivateIfNeeded(c);
    }
}

// The caller passes the state from before its change. Affected objects are gathered first and
// hooks run afterwards, so a hook that alters the hierarchy cannot disturb the walk.
void World::ObjectActiveChanged(SceneObject& object, bool wasActiveInHierarchy) {
    const bool nowActive = object.activeInHierarchy();
    if (nowActive == wasActiveInHierarchy) {
        return;
    }
    // The objects whose activity flips are those of the subtree that are active by themselves.
    std::vector<SceneObject*> affected = BorrowObjectList();
    std::vector<SceneObject*> stack = BorrowObjectList();
    stack.push_back(&object);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // The object itself flipped whatever its own flag now says; below it, an object that is
        // inactive by itself stays inactive and hides its subtree.
        if (o != &object && !o->_activeSelf) {
            continue;
        }
        affected.push_back(o);
        for (auto it = o->_transform._children.rbegin(); it != o->_transform._children.rend();
             ++it) {
            stack.push_back(&(*it)->object());
        }
    }
    for (SceneObject* o : affected) {
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component& c = *o->_components[i];
            if (nowActive) {
                // Both helpers check the state anew, so a component that an earlier hook hid or
                // destroyed is not activated.
                CreateIfReady(c);
                ActivateIfReady(c);
            } else {
                _routines->StopOwnedBy(c.Id());
                DeactivateIfNeeded(c);
            }
        }
    }
    GiveBack(std::move(stack));
    GiveBack(std::move(affected));
}

// Takes an object or a single component; null or an already marked target does nothing, which
// keeps a target from being queued twice. An object's whole subtree is marked now but stays in
// memory until ProcessDestroys.
void World::Destroy(Object* target) {
    if (!target || target->IsMarkedForDestroy()) {
        return;
    }
    ++registry::detail::gLifeChanges; // see registry::LifeChanges
    if (auto* object = dynamic_cast<SceneObject*>(target)) {
        MarkTree(*object);
        _objectDestroyQueue.push_back(object);
    } else if (auto* component = dynamic_cast<Component*>(target)) {
        MarkComponent(*component);
        _componentDestroyQueue.push_back(component);
    }
}

void World::MarkComponent(Component& c) {
    c._markedForDestroy = true;
    _routines->StopOwnedBy(c.Id());
    CancelCallLater(c, {});
}

void World::MarkTree(SceneObject& object) {
    object._markedForDestroy = true;
    for (const std::unique_ptr<Component>& c : object._components) {
        // One destroyed on its own earlier was dealt with then; ProcessDestroys skips its queue
        // entry because the object is now marked too.
        if (!c->IsMarkedForDestroy()) {
            MarkComponent(*c);
        }
    }
    for (Transform* child : object._transform._children) {
        MarkTree(child->object());
    }
}

// Works in rounds: each takes both queues as they stand, and whatever hooks destroy meanwhile
// fills the swapped-in queues for the next. Components go before objects, so the object a queued
// component belongs to still exists when it is asked.
void World::ProcessDestroys() {
    // OnDestroy may destroy more; loop until nothing is left.
    while (!_componentDestroyQueue.empty() || !_objectDestroyQueue.empty()) {
        std::vector<Component*> components = std::move(_spareComponentQueue);
        components.clear();
        components.swap(_componentDestroyQueue);
        for (Component* c : components) {
            if (c->_object->IsMarkedForDestroy()) {
                continue; // goes with its object
            }
            DeactivateIfNeeded(*c);
            if (c->_created) {
                c->OnDestroy();
            }
            FreeComponent(*c);
        }
        components.clear();
        _spareComponentQueue = std::move(components);
        std::vector<SceneObject*> objects = std::move(_spareObjectQueue);
        objects.clear();
        objects.swap(_objectDestroyQueue);
        for (SceneObject* o : objects) {
            DestroyTree(*o);
        }
        objects.clear();
        _spareObjectQueue = std::move(objects);
    }
    CompactComponents();
}

// Works from the bottom up, so OnDestroy can still reach the object's parents, but the children it
// had before are gone.
void World::DestroyTree(SceneObject& object) {
    // Children first, each child with its own subtree.
    while (!object._transform._children.empty()) {
        DestroyTree(object._transform._children.back()->object());
    }
    for (size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        DeactivateIfNeeded(c);
        if (c._created) {
            c.OnDestroy();
        }
    }
    // OnDestroy may have added children or components; they go too.
    while (!object._transform._children.empty()) {
        DestroyTree(object._transform._children.back()->object());
    }
    FreeObject(object);
}

// The slot is set to null, not erased, so the other components keep their indices. Erasing the
// unique_ptr deletes the component; c must not be used after that.
void World::FreeComponent(Component& c) {
    _components[c._listIndex] = nullptr;
    _componentsHaveGaps = true;
    auto& list = c._object->_components;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    if (it != list.end()) {
        list.erase(it);
    }
}

// Calls no OnDeactivate or OnDestroy itself. The children must be gone already, as it does not
// detach them.
void World::FreeObject(SceneObject& object) {
    for (const std::unique_ptr<Component>& c : object._components) {
        _components[c->_listIndex] = nullptr;
        _routines->StopOwnedBy(c->Id());
    }
    _componentsHaveGaps = true;
    Transform& t = object._transform;
    if (t._parent) {
        auto& siblings = t._parent->_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
        t._parent = nullptr;
    } else {
        RemoveRoot(object);
    }
    // Swap-remove from the object list.
    const size_t index = object._worldIndex;
    std::unique_ptr<SceneObject> owned = std::move(_objects[index]);
    // The last object fills the hole: freeing slot 1 of 5 moves the object from slot 4 to slot 1.
    // If the freed one is last, there is nothing to move.
    if (index + 1 != _objects.size()) {
        _objects[index] = std::move(_objects.back());
        _objects[index]->_worldIndex = index;
    }
    _objects.pop_back();
    owned.reset();
}

// Closes the gaps in one pass, keeping the order: of A, null, C, the last moves from slot 2 to 1.
// Since indices change and the list shrinks, it must not run inside RunUpdates, which walks up to
// a count taken at its start.
void World::CompactComponents() {
    if (!_componentsHaveGaps) {
        return;
    }
    size_t write = 0;
    for (Component* c : _components) {
        if (c) {
            c->_listIndex = write;
            _components[write++] = c;
        }
    }
    _components.resize(write);
    _componentsHaveGaps = false;
}

// ---- scenes -------------------------------------------------------------------------------

void World::LoadScene(int buildIndex) {
    // The first request wins; later ones are ignored until ProcessSceneLoad takes it.
    if (_pendingScene < 0) {
        _pendingScene = buildIndex;
    }
}

void World::LoadScene(std::string_view name) {
    const int index = _sceneSource ? _sceneSource->FindScene(name) : -1;
    if (index < 0) {
        LogDiagnostic("LoadScene: no scene named \"" + std::string(name) + "\"");
        return;
    }
    LoadScene(index);
}

// Prepares, unloads, then builds; when preparing fails, it returns before anything is destroyed.
// Persistent roots are not in the copied list and so survive.
bool World::LoadSceneNow(int buildIndex) {
    // The new scene is built (silently) before the old one goes, so a broken file leaves the
    // old scene in place; only the roots that were here before are destroyed.
    std::vector<Transform*> roots = _sceneRoots;
    if (!_sceneSource || !_sceneSource->PrepareScene(buildIndex)) {
        LogDiagnostic("LoadScene: scene " + std::to_string(buildIndex) +
                      " cannot be loaded; the current scene stays");
        return false;
    }
    // The old roots lead the list (the prepared scene was added after them); drop them in one
    // go rather than one search and erase per root.
    _sceneRoots.erase(_sceneRoots.begin(),
                      _sceneRoots.begin() + static_cast<std::ptrdiff_t>(roots.size()));
    for (Transform* root : roots) {
        Destroy(&root->object());
    }
    ProcessDestroys();
    // Ids of components just freed no longer resolve; those of persistent objects stay queued.
    _startQueue.erase(std::remove_if(_startQueue.begin(), _startQueue.end(),
                                     [](ObjectId id) { return !registry::Resolve(id); }),
                      _startQueue.end());
    for (SystemEntry& e : _systems) {
        e.system->SceneUnloaded();
    }
    _activeSceneIndex = buildIndex;
    ++_sceneLoads;
    _activeSceneName = _sceneSource->SceneName(buildIndex);
    trace::Record("scene_loaded", {{"index", buildIndex}, {"name", _activeSceneName}});
    _sceneSource->BuildScene(*this, buildIndex);
    return true;
}

void World::ProcessSceneLoad() {
    if (_pendingScene < 0) {
        return;
    }
    const int index = _pendingScene;
    // Cleared before loading, so that a LoadScene called during the load is kept for the next
    // frame.
    _pendingScene = -1;
    LoadSceneNow(index);
}

// ---- the frame ----------------------------------------------------------------------------

void World::RunStarts() {
    // Index loop: OnStart may add components, which start next frame.
    const size_t count = _startQueue.size();
    // Entries to keep move to the front; write never passes i, so no unread entry is overwritten.
    size_t write = 0;
    for (size_t i = 0; i < count; ++i) {
        const ObjectId id = _startQueue[i];
        auto* c = static_cast<Component*>(registry::Resolve(id));
        if (!c || !c->IsLive()) {
            continue;
        }
        if (c->_active && !c->_started) {
            c->_started = true;
            c->_awaitingStart = false;
            c->OnStart();
        } else if (!c->_started) {
            // Its _awaitingStart stays true, so activating it later does not queue it again.
            _startQueue[write++] = id; // disabled for now: starts when first enabled
        } else {
            c->_awaitingStart = false;
        }
    }
    // Keep what OnStart calls queued after `count`.
    _startQueue.erase(_startQueue.begin() + static_cast<std::ptrdiff_t>(write),
                      _startQueue.begin() + static_cast<std::ptrdiff_t>(count));
}

// The count is fixed first, so components added by a hook wait for a later pass. State is checked
// right before each call, which skips one that an earlier hook disabled or destroyed.
void World::RunUpdates(void (Component::*hook)()) {
    const size_t count = _components.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _components[i];
        if (c && c->_active && c->_started && c->IsLive()) {
            (c->*hook)();
        }
    }
}

// Turns scaled frame time into steps of fixed length and carries the rest over. At 1/60 s a frame
// and scale 1, the first frame runs no step and the second runs one, leaving about 0.0133 s.
void World::RunPhysicsSteps() {
    time._stepAccumulator += time._deltaTime;
    int steps = 0;
    // A little slack so that float rounding never skips a step that is due.
    while (time._stepAccumulator >= Time::fixedDeltaTime - 1e-7) {
        time._stepAccumulator -= Time::fixedDeltaTime;
        // A stall of 1 s runs 8 steps, or 0.16 s; the ninth round drops the rest.
        if (++steps > Time::kMaxStepsPerFrame) {
            time._stepAccumulator = 0;
            break;
        }
        ++time._physicsStepCount;
        time._fixedTime += Time::fixedDeltaTime;
        // Makes deltaTime() and time() give the step's values, so it stays set until hooks,
        // systems and resumed routines have all run.
        time._inPhysicsStep = true;
        RunUpdates(&Component::PhysicsUpdate);
        for (SystemEntry& e : _systems) {
            e.system->PhysicsStep(Time::fixedDeltaTime);
        }
        _routines->Resume(WaitKind::NextPhysicsStep, time);
        time._inPhysicsStep = false;
    }
}

// Scale is applied once, here: 0.02 s at scale 0.5 adds 0.02 to the unscaled clock and 0.01 to the
// game clock. A change of scale during the frame counts from the next.
void World::Frame(float unscaledSeconds) {
    ++time._frameCount;
    time._unscaledDeltaTime = unscaledSeconds;
    time._deltaTime = unscaledSeconds * time._timeScale;
    time._unscaledTime += unscaledSeconds;
    time._time += time._deltaTime;

    RunStarts();
    for (SystemEntry& e : _systems) {
        e.system->FrameBegin();
    }
    RunPhysicsSteps();
    RunUpdates(&Component::Update);
    _routines->Resume(WaitKind::Seconds, time);
    RunDelayedCalls();
    for (SystemEntry& e : _systems) {
        e.system->FrameUpdate();
    }
    RunUpdates(&Component::AfterUpdate);
    for (SystemEntry& e : _systems) {
        e.system->FrameLate();
    }
    _routines->Resume(WaitKind::EndOfFrame, time);
    // Runs after the update passes, because freeing compacts the component list they walk.
    ProcessDestroys();
    ProcessSceneLoad();
}

} // namespace engine

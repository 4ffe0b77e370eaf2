// Objects made ahead and handed out in play. A stage that makes the same kind of object again
// and again (a poured sand piece, a slice's pivot, a burst of confetti) fills a pool while its
// level loads, so that the frame which needs one allocates nothing.
//
// Each object waits, built but not switched on, under a holder that is never active, so none
// of its components has been created yet (each had OnPrepare instead, to make room for what
// it will need): Take moves it where it is wanted and its components are created, switched on
// and started there just as a freshly made object's would be. An
// object is handed out once; the pool never takes one back. Waiting objects go with the holder
// when the scene goes.
//
//     pool.Fill(world, "sand pieces", 34, [&](SceneObject& holder) {
//         return Instantiate(*pieceTemplate, &holder);
//     });
//     SceneObject* piece = pool.Take(); // at the scene's roots, as Instantiate puts it
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class World;

class ObjectPool {
public:
    /// Builds one object under `holder` and returns it (null when it cannot).
    using Maker = std::function<SceneObject*(SceneObject& holder)>;

    /// Makes `count` more objects with `make`; the holder (made on the first fill, a root of the
    /// active scene named `name`) keeps them inactive. Returns how many were made.
    size_t Fill(World& world, const std::string& name, size_t count, const Maker& make);

    /// The next waiting object, first made first, moved under `parent` (null: the scene's
    /// roots) with the pose it was made with and switched on; null once none is left.
    SceneObject* Take(SceneObject* parent = nullptr);
    /// The object the next Take hands out, still waiting (to prepare it), or null.
    SceneObject* Peek() const;
    /// The next waiting object, left under the holder for the caller to place (World::CopyInto
    /// moves it out), or null once none is left.
    SceneObject* Claim();

    size_t available() const;
    /// How far Take has gone through the objects, in the order they were made: the object the
    /// last Take handed out was made as number takenCount() - 1 (from 0).
    size_t takenCount() const { return _next; }
    /// The holder, null before the first fill or once its scene is gone.
    SceneObject* holder() const { return _holder.Get(); }

private:
    Ref<SceneObject> _holder;
    std::vector<Ref<SceneObject>> _waiting;
    size_t _next = 0;
};

} // namespace engine

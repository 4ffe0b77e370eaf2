// Copying objects: Copy makes a new tree like a source one, CopyInto reuses a spare tree of the
// same shape (the pooled path). Both fill a CopyContext that maps each source object and
// component to its copy, so that references inside the tree point into the copy.
#include "engine/core/World.h"

namespace engine {

// ---- copying ------------------------------------------------------------------------------

namespace {
// Builds the skeleton of the copy, parent before children: objects, poses, flags and component
// instances, but no field values yet. Each source object and component is entered in `map` beside
// its copy, and `pairs` lists the objects in the order visited, so its first entry is the root.
void CreateCopyTree(World& world, const SceneObject& source, SceneObject* parent, CopyContext& map,
                    std::vector<std::pair<const SceneObject*, SceneObject*>>& pairs) {
    SceneObject& copy = world.CreateObjectForBuild(source.name, parent);
    copy.tag = source.tag;
    copy.layer = source.layer;
    copy.SetActive(source.activeSelf());
    const Transform& st = source.transform();
    copy.transform().SetLocalPose(st.localPosition(), st.localRotation(), st.localScale());
    map.Add(source.Id(), copy.Id());
    pairs.emplace_back(&source, &copy);
    for (const std::unique_ptr<Component>& c : source.components()) {
        // A component whose type has no `create` cannot be instantiated here, so it is left out.
        // Every later walk over the source's components must skip the same ones to stay in step.
        if (!c->type().create) {
            continue;
        }
        Component& cc = copy.AddComponent(c->type());
        cc.SetEnabled(c->enabled());
        map.Add(c->Id(), cc.Id());
    }
    for (const Transform* child : st.children()) {
        CreateCopyTree(world, child->object(), &copy, map, pairs);
    }
}
} // namespace

// Works in two passes, because a field may refer to an object further on in the tree: the skeleton
// and the map must be complete before any field is copied.
SceneObject& World::Copy(const SceneObject& source, SceneObject* parent) {
    CopyContext map;
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
    CreateCopyTree(*this, source, parent, map, pairs);
    SceneObject& root = *pairs.front().second;
    // The skeleton took the source's local pose, which means something else without its parent. A
    // source at local x 2 under an unrotated, unscaled parent at x 10 must stand at x 12 as a
    // root.
    if (!parent) {
        root.transform().SetPositionAndRotation(source.transform().position(),
                                                source.transform().rotation());
        root.transform().SetLocalScale(source.transform().lossyScale());
    }
    for (auto& [from, to] : pairs) {
        size_t j = 0;
        for (const std::unique_ptr<Component>& c : from->components()) {
            if (!c->type().create) {
                continue;
            }
            // `j` counts only the components that were copied. If the source holds A, B and C and
            // B has no `create`, C is paired with the copy's component 1.
            Component& cc = *to->components()[j++];
            c->type().schema.Copy(c.get(), &cc, map);
            cc.OnCopiedFrom(*c);
        }
    }
    // Comes last, so that OnCreate and OnActivate see the copied values and references.
    Awaken(root);
    return root;
}

namespace {
// `a` is the source and `b` the spare. The test is one-sided: components without `create` are
// skipped in `a`, but each one in `b` must have a partner.
bool SameShape(const SceneObject& a, const SceneObject& b) {
    if (a.childCount() != b.childCount()) {
        return false;
    }
    const auto bc = b.components();
    size_t j = 0;
    for (const std::unique_ptr<Component>& c : a.components()) {
        if (!c->type().create) {
            continue; // Copy leaves these out
        }
        if (j >= bc.size() || &bc[j]->type() != &c->type()) {
            return false;
        }
        ++j;
    }
    // Components left over in the spare have no source to take values from.
    if (j != bc.size()) {
        return false;
    }
    for (int i = 0; i < a.childCount(); ++i) {
        if (!SameShape(a.child(i), b.child(i))) {
            return false;
        }
    }
    return true;
}

// Does for an existing tree what CreateCopyTree does for a new one. It indexes `to` without
// checks, so SameShape must have passed first.
void PairTrees(const SceneObject& from, SceneObject& to, CopyContext& map,
               std::vector<std::pair<const SceneObject*, SceneObject*>>& pairs) {
    map.Add(from.Id(), to.Id());
    pairs.emplace_back(&from, &to);
    size_t j = 0;
    for (const std::unique_ptr<Component>& c : from.components()) {
        if (c->type().create) {
            map.Add(c->Id(), to.components()[j++]->Id());
        }
    }
    for (int i = 0; i < from.childCount(); ++i) {
        PairTrees(from.child(i), to.child(i), map, pairs);
    }
}
} // namespace

bool World::WaitingSpare(const SceneObject& o) {
    if (!o.IsLive() || o.activeInHierarchy()) {
        return false;
    }
    for (const std::unique_ptr<Component>& c : o.components()) {
        if (!c->IsLive() || c->_created) {
            return false;
        }
    }
    for (int i = 0; i < o.childCount(); ++i) {
        if (!WaitingSpare(o.child(i))) {
            return false;
        }
    }
    return true;
}

// All the refusals come before the first write, which is what leaves the spare unchanged when the
// result is false.
bool World::CopyInto(const SceneObject& source, SceneObject& spare, SceneObject* parent) {
    if (&source == &spare || !WaitingSpare(spare) || !SameShape(source, spare)) {
        return false;
    }
    for (const Transform* t = parent ? &parent->transform() : nullptr; t; t = t->parent()) {
        if (&t->object() == &spare) {
            return false; // a spare cannot go under itself
        }
    }
    _copyMap.Clear();
    _copyPairs.clear();
    PairTrees(source, spare, _copyMap, _copyPairs);
    for (auto& [from, to] : _copyPairs) {
        to->name = from->name;
        to->tag = from->tag;
        to->layer = from->layer;
        // Sets only the object's own flag; under an inactive holder the spare stays inactive in
        // the hierarchy until it is moved out.
        to->SetActive(from->activeSelf());
        const Transform& st = from->transform();
        to->transform().SetLocalPose(st.localPosition(), st.localRotation(), st.localScale());
        size_t j = 0;
        for (const std::unique_ptr<Component>& c : from->components()) {
            if (c->type().create) {
                to->components()[j++]->SetEnabled(c->enabled());
            }
        }
    }
    // Replaces the local pose set in the loop above. World values are written as local ones
    // because the spare is still under its holder, and Reparent with `keepWorld` false carries the
    // local pose over to the roots, where local and world agree.
    if (!parent) {
        // At the roots, the copy stands where the source stands in the world.
        spare.transform().SetLocalPose(source.transform().position(), source.transform().rotation(),
                                       source.transform().lossyScale());
    }
    for (auto& [from, to] : _copyPairs) {
        size_t j = 0;
        for (const std::unique_ptr<Component>& c : from->components()) {
            if (!c->type().create) {
                continue;
            }
            Component& cc = *to->components()[j++];
            c->type().schema.Copy(c.get(), &cc, _copyMap);
            cc.OnCopiedFrom(*c);
        }
    }
    // Out of its holder, under its parent: its components are created and switched on now,
    // as a fresh copy's are when it is awakened.
    Reparent(spare, parent, false);
    return true;
}

} // namespace engine

// Makes an object cuttable by a plane (the knife's cut). Slice() cuts the object's mesh
// (its MeshFilter) at once: the part on the negative side of the plane stays on the object,
// the part on the positive side goes to a new sibling made by World::Copy, which therefore
// carries copies of every component (this one included), the tag, the layer, the children and
// the material list. Both parts are closed; box and sphere colliders on each part are fitted
// to its new mesh bounds.
//
// Which material slot shows a cut face:
//  - the first cut appends one sub-mesh (slot) after the mesh's own for its faces, holding
//    the cut-face material, on both parts;
//  - every later cut of the same object puts its new faces in that slot again on the object
//    that stays (its old cut faces went with the part that was cut off), so the block keeps
//    its slots + 1;
//  - the part cut off keeps all the slots of the block it came from, earlier cut faces
//    included, and its new faces get a slot of their own appended after them.
// So a block of one material has two slots from its first cut on, and every part cut off it
// from the second cut on has three: outside, the block's earlier cut face, its own cut face.
// The new faces' slot always takes the cut-face material current at that cut.
//
// A level that knows how many cuts it makes has the parts made while it loads (ReserveParts):
// each cut then fills a part made ahead (World::CopyInto) instead of copying, and works in
// buffers kept from the cuts before, so that a cut in play allocates nothing (the parts go
// beside the object: its parent at the cut needs room for them, Transform::ReserveChildren).
#pragma once

#include <functional>

#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/ObjectPool.h"
#include "engine/math/Ray.h"
#include "engine/render/Material.h"

namespace engine {

class Sliceable : public Component {
public:
    static void Describe(Schema<Sliceable>& s);

    struct SliceResult {
        bool cut = false;                ///< false: the plane missed the mesh
        SceneObject* negative = nullptr; ///< this object, now the negative-side part
        SceneObject* positive = nullptr; ///< the new sibling with the positive-side part
    };
    using SliceHandler = std::function<void(const SliceResult&)>;

    /// Cuts along a world plane and reports to `handler` before returning.
    void Slice(const Plane& worldPlane, const SliceHandler& handler);
    /// Makes `count` more parts ahead for the cuts to come, with room for what the cuts will
    /// hold, and readies the slicer's buffers for this object's mesh.
    void ReserveParts(size_t count);
    /// Parts made ahead that no cut has taken yet.
    size_t reservedParts() const { return _parts.available(); }

    /// The material of faces a cut opens (null: they show the first material).
    Material* cutFaceMaterial() const { return _cutFaceMaterial.get(); }
    void SetCutFaceMaterial(Material* material) { _cutFaceMaterial = AssetRef<Material>(material); }
    /// The sub-mesh this object's cut faces are in, or -1 before its first cut.
    int cutFaceSubMesh() const { return _cutFaceSubMesh; }

    void OnCopiedFrom(const Component& source) override;

private:
    AssetRef<Material> _cutFaceMaterial; // "cutFaceMaterial"
    int _cutFaceSubMesh = -1;
    ObjectPool _parts; // made ahead; not copied with the object
};

} // namespace engine

#include "engine/geometry_components/Sliceable.h"

#include <algorithm>

#include "engine/geometry/MeshSlicer.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

MeshSlicer& SharedSlicer() {
    // Cuts happen one at a time on the main thread; the slicer's scratch is reused by all.
    static MeshSlicer slicer;
    return slicer;
}

/// The world plane in the object's mesh space (which the transform may scale unevenly).
Plane ToLocal(const Plane& world, const Transform& t) {
    const Mat4& m = t.localToWorld();
    const Vec3 normal = glm::transpose(Mat3(m)) * world.normal;
    const float distance = glm::dot(world.normal, Vec3(m[3])) + world.distance;
    const float length = glm::length(normal);
    return {normal / length, distance / length};
}

void FitColliders(SceneObject& part, const Bounds& bounds) {
    for (const std::unique_ptr<Component>& c : part.components()) {
        if (auto* box = dynamic_cast<BoxCollider*>(c.get())) {
            box->center = bounds.center();
            box->size = bounds.size();
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(c.get())) {
            const Vec3 e = bounds.extents();
            sphere->center = bounds.center();
            sphere->radius = std::max({e.x, e.y, e.z});
        }
    }
}

/// A part's material list: one material per sub-mesh, the cap's slot showing `cutFace`.
std::vector<Material*> PartMaterials(std::vector<Material*> materials, size_t slots, size_t capSlot,
                                     Material* cutFace) {
    // Sub-meshes without a material of their own show the last one; make that explicit
    // before slots are added after them.
    Material* last = materials.empty() ? nullptr : materials.back();
    materials.resize(std::max(slots, materials.size()), last);
    materials[capSlot] = cutFace ? cutFace : (materials.empty() ? nullptr : materials[0]);
    return materials;
}

} // namespace

void Sliceable::Describe(Schema<Sliceable>& s) {
    s.Field("cutFaceMaterial", &Sliceable::_cutFaceMaterial)
        .Doc("Material given to the faces a cut opens; empty: the mesh's own");
}

void Sliceable::OnCopiedFrom(const Component& source) {
    _cutFaceSubMesh = static_cast<const Sliceable&>(source)._cutFaceSubMesh;
}

void Sliceable::Slice(const Plane& worldPlane, const SliceHandler& handler) {
    SliceResult result;
    MeshFilter* filter = object().Get<MeshFilter>();
    if (!IsLive() || !filter) {
        if (handler) {
            handler(result);
        }
        return;
    }
    const size_t slots = filter->mesh().subMeshes.size();
    const size_t negativeCap = _cutFaceSubMesh >= 0 && static_cast<size_t>(_cutFaceSubMesh) < slots
                                   ? static_cast<size_t>(_cutFaceSubMesh)
                                   : slots;
    const size_t positiveCap = slots;
    Mesh negative, positive;
    if (!SharedSlicer().Slice(filter->mesh(), ToLocal(worldPlane, transform()),
                              {negativeCap, positiveCap}, negative, positive)) {
        if (handler) {
            handler(result);
        }
        return;
    }

    Renderer* renderer = object().Get<Renderer>();
    const std::vector<Material*> before =
        renderer ? renderer->sharedMaterials() : std::vector<Material*>{};
    Material* cutFace = cutFaceMaterial();

    // The copy takes the positive part: put it on this object just while copying, so that it
    // is the only mesh copied.
    filter->SetMesh(std::move(positive));
    SceneObject& copy = world().Copy(object(), object().parent());
    filter->SetMesh(std::move(negative));

    _cutFaceSubMesh = static_cast<int>(negativeCap);
    if (renderer) {
        renderer->SetSharedMaterials(
            PartMaterials(before, filter->mesh().subMeshes.size(), negativeCap, cutFace));
    }
    FitColliders(object(), filter->mesh().bounds());

    if (auto* copied = copy.Get<Sliceable>()) {
        copied->_cutFaceSubMesh = static_cast<int>(positiveCap);
    }
    if (auto* copiedFilter = copy.Get<MeshFilter>()) {
        if (auto* copiedRenderer = copy.Get<Renderer>()) {
            copiedRenderer->SetSharedMaterials(
                PartMaterials(before, copiedFilter->mesh().subMeshes.size(), positiveCap, cutFace));
        }
        FitColliders(copy, copiedFilter->mesh().bounds());
    }
    result.cut = true;
    result.negative = &object();
    result.positive = &copy;
    if (handler) {
        handler(result);
    }
}

} // namespace engine

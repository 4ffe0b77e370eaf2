#include "engine/geometry_components/Sliceable.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/geometry/MeshSlicer.h"
#include "engine/geometry_components/BendBinding.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

/// Cuts happen one at a time on the main thread; the slicer, its scratch and the buffers the
/// two parts are made in are reused by all. The part meshes trade buffers with the meshes
/// they replace, so each cut leaves room for the next.
struct Cutting {
    MeshSlicer slicer;
    Mesh negative, positive;
    std::vector<Material*> before, list;
    // Index lists with room, for the sub-meshes a part gains (its cap) and given back by one
    // that has more than the next cut needs: they move between meshes, never freed in play.
    std::vector<std::vector<uint32_t>> lists;
};

Cutting& Shared() {
    static Cutting cutting;
    return cutting;
}

/// Sub-meshes a part may have: the block's own, its cut face, a part's own cut face.
constexpr size_t kPartSlots = 4;

/// The most edges of `mesh` that one plane square to one of the mesh's axes crosses. A cut
/// across the block adds at most that many split points to a part, and as many corners of
/// its cap.
size_t WidestOutline(const Mesh& mesh) {
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    for (const std::vector<uint32_t>& sub : mesh.subMeshes) {
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            for (size_t k = 0; k < 3; ++k) {
                const uint32_t a = sub[i + k], b = sub[i + (k + 1) % 3];
                edges.emplace_back(std::min(a, b), std::max(a, b));
            }
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::pair<float, int>> ends;
    ends.reserve(2 * edges.size());
    size_t widest = 0;
    for (int axis = 0; axis < 3; ++axis) {
        ends.clear();
        for (const auto& [a, b] : edges) {
            float lo = mesh.positions[a][axis], hi = mesh.positions[b][axis];
            if (lo > hi) {
                std::swap(lo, hi);
            }
            if (lo < hi) { // an edge within such a plane is crossed by none
                ends.emplace_back(lo, 1);
                ends.emplace_back(hi, -1);
            }
        }
        // At one height an edge that ends there is passed before one that starts.
        std::sort(ends.begin(), ends.end());
        long crossed = 0;
        for (const auto& end : ends) {
            crossed += end.second;
            widest = std::max(widest, static_cast<size_t>(std::max(crossed, 0L)));
        }
    }
    return widest;
}

/// Vertices a part of `mesh`, or what is left of it, may hold after `cuts` cuts: each adds at
/// most a split point and a cap corner per edge it crosses; never less than twice the mesh.
size_t PartRoom(const Mesh& mesh, size_t cuts) {
    const size_t v = mesh.vertexCount();
    return std::max(2 * v, v + 2 * cuts * WidestOutline(mesh)) + 64;
}

/// Room for a part of `mesh`, or for the whole of it with a cap: `vertices`, and twice the
/// indices.
void ReserveFor(Mesh& target, const Mesh& mesh, size_t vertices) {
    size_t indices = 0;
    for (const std::vector<uint32_t>& sub : mesh.subMeshes) {
        indices += sub.size();
    }
    target.Reserve(vertices, kPartSlots, 2 * indices + 192);
}

/// Gives `mesh` exactly `count` sub-meshes, trading index lists with `lists`, so that the
/// slicer finds every list it fills already made, with room.
void FitSubMeshes(Mesh& mesh, size_t count, std::vector<std::vector<uint32_t>>& lists) {
    while (mesh.subMeshes.size() > count && lists.size() < lists.capacity()) {
        lists.push_back(std::move(mesh.subMeshes.back()));
        mesh.subMeshes.pop_back();
    }
    while (mesh.subMeshes.size() < count && !lists.empty() &&
           mesh.subMeshes.size() < mesh.subMeshes.capacity()) {
        mesh.subMeshes.push_back(std::move(lists.back()));
        lists.pop_back();
    }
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

/// A part's material list into `out`: one material per sub-mesh, the cap's slot showing
/// `cutFace`.
void PartMaterials(std::vector<Material*>& out, const std::vector<Material*>& materials,
                   size_t slots, size_t capSlot, Material* cutFace) {
    out.assign(materials.begin(), materials.end());
    // Sub-meshes without a material of their own show the last one; make that explicit
    // before slots are added after them.
    Material* last = out.empty() ? nullptr : out.back();
    out.resize(std::max(slots, out.size()), last);
    out[capSlot] = cutFace ? cutFace : (out.empty() ? nullptr : out[0]);
}

} // namespace

void Sliceable::Describe(Schema<Sliceable>& s) {
    s.Field("cutFaceMaterial", &Sliceable::_cutFaceMaterial)
        .Doc("Material given to the faces a cut opens; empty: the mesh's own");
}

void Sliceable::OnCopiedFrom(const Component& source) {
    _cutFaceSubMesh = static_cast<const Sliceable&>(source)._cutFaceSubMesh;
}

void Sliceable::ReserveParts(size_t count) {
    const MeshFilter* filter = object().Get<MeshFilter>();
    if (!filter || count == 0) {
        return;
    }
    const Mesh& mesh = filter->mesh();
    const size_t room = PartRoom(mesh, count);
    Cutting& c = Shared();
    // The two buffers and this object's own mesh take turns holding the parts (see Slice).
    ReserveFor(c.negative, mesh, room);
    ReserveFor(c.positive, mesh, room);
    // Its own gets room in place, keeping its sub-meshes (and its version: nothing changed).
    Mesh& own = object().Get<MeshFilter>()->mutableMesh();
    size_t indices = 0;
    for (const std::vector<uint32_t>& sub : own.subMeshes) {
        indices += sub.size();
    }
    own.subMeshes.reserve(kPartSlots);
    own.Reserve(room, 0, 2 * indices + 192);
    c.before.reserve(kPartSlots * 2);
    c.list.reserve(kPartSlots * 2);
    constexpr size_t kLists = 16;
    c.lists.reserve(kLists);
    while (c.lists.size() < kLists / 2) {
        c.lists.emplace_back();
    }
    for (std::vector<uint32_t>& list : c.lists) {
        list.reserve(2 * indices + 192);
    }
    c.slicer.Reserve(room, 2 * mesh.triangleCount() + 64);
    // Its material list takes a slot for each cut face.
    if (Renderer* renderer = object().Get<Renderer>()) {
        renderer->ReserveSlots(kPartSlots);
    }

    World& w = world();
    SceneObject& source = object();
    _parts.Fill(w, "slice-parts", count, [&](SceneObject& holder) {
        SceneObject& part = w.Copy(source, &holder);
        if (auto* partFilter = part.Get<MeshFilter>()) {
            ReserveFor(partFilter->mutableMesh(), mesh, room);
        }
        if (auto* bend = part.Get<BendBinding>()) {
            bend->ReserveRest(room); // the slice bends from the shape the cut gives it
        }
        return &part;
    });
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
    Cutting& c = Shared();
    const size_t slots = filter->mesh().subMeshes.size();
    const size_t negativeCap = _cutFaceSubMesh >= 0 && static_cast<size_t>(_cutFaceSubMesh) < slots
                                   ? static_cast<size_t>(_cutFaceSubMesh)
                                   : slots;
    const size_t positiveCap = slots;
    FitSubMeshes(c.negative, std::max(slots, negativeCap + 1), c.lists);
    FitSubMeshes(c.positive, std::max(slots, positiveCap + 1), c.lists);
    if (!c.slicer.Slice(filter->mesh(), ToLocal(worldPlane, transform()),
                        {negativeCap, positiveCap}, c.negative, c.positive)) {
        if (handler) {
            handler(result);
        }
        return;
    }

    Renderer* renderer = object().Get<Renderer>();
    if (renderer) {
        c.before.assign(renderer->sharedMaterials().begin(), renderer->sharedMaterials().end());
    } else {
        c.before.clear();
    }
    Material* cutFace = cutFaceMaterial();

    // The copy takes the positive part: it is put on this object just while copying, so that
    // it is the only mesh copied. A part made ahead takes it into its own room.
    filter->SwapMesh(c.positive);
    SceneObject* copy = nullptr;
    if (SceneObject* spare = _parts.Claim()) {
        const MeshFilter* room = spare->Get<MeshFilter>();
        static bool reported = false;
        if (room && room->mesh().positions.capacity() < c.positive.vertexCount() && !reported) {
            reported = true;
            LogDiagnostic("Sliceable: a part of " + object().Path() +
                          " outgrew the room made for it; its cut allocates (reported once)");
        }
        if (world().CopyInto(object(), *spare, object().parent())) {
            copy = spare;
        } else {
            Destroy(spare); // not of this object's shape any more
        }
    }
    if (!copy) {
        copy = &world().Copy(object(), object().parent());
    }
    // This object keeps the negative part; the meshes it had go back to the buffers.
    filter->SwapMesh(c.positive);
    filter->SwapMesh(c.negative);

    _cutFaceSubMesh = static_cast<int>(negativeCap);
    if (renderer) {
        PartMaterials(c.list, c.before, filter->mesh().subMeshes.size(), negativeCap, cutFace);
        renderer->AssignSharedMaterials(c.list);
    }
    FitColliders(object(), filter->mesh().bounds());

    if (auto* copied = copy->Get<Sliceable>()) {
        copied->_cutFaceSubMesh = static_cast<int>(positiveCap);
    }
    if (auto* copiedFilter = copy->Get<MeshFilter>()) {
        if (auto* copiedRenderer = copy->Get<Renderer>()) {
            PartMaterials(c.list, c.before, copiedFilter->mesh().subMeshes.size(), positiveCap,
                          cutFace);
            copiedRenderer->AssignSharedMaterials(c.list);
        }
        FitColliders(*copy, copiedFilter->mesh().bounds());
    }
    result.cut = true;
    result.negative = &object();
    result.positive = copy;
    if (handler) {
        handler(result);
    }
}

} // namespace engine

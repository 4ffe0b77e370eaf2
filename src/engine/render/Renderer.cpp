#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/MeshFilter.h"

namespace engine {
namespace {

// OnDeactivate always runs before a component's memory goes, and the destructor takes a
// renderer off the list of all, so neither list ever holds a freed renderer.
std::vector<Renderer*>& ActiveList() {
    static std::vector<Renderer*> list;
    return list;
}

std::vector<Renderer*>& AllList() {
    static std::vector<Renderer*> list;
    return list;
}

void Remove(std::vector<Renderer*>& list, const Renderer* r) {
    auto it = std::find(list.begin(), list.end(), r);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

} // namespace

const std::vector<Renderer*>& ActiveRenderers() {
    return ActiveList();
}

Renderer::Renderer() {
    AllList().push_back(this);
}

Renderer::~Renderer() {
    Remove(AllList(), this);
}
const std::vector<Renderer*>& AllRenderers() {
    return AllList();
}

const std::vector<Material*>& Renderer::List() const {
    if (!_listed) {
        _listed = true;
        _materials.reserve(_designerMaterials.size());
        for (const AssetRef<Material>& m : _designerMaterials) {
            _materials.push_back(m.get());
        }
    }
    return _materials;
}

void Renderer::AssignSharedMaterials(std::span<Material* const> materials) {
    _listed = true;
    _materials.assign(materials.begin(), materials.end());
    _ownCopies.erase(std::remove_if(_ownCopies.begin(), _ownCopies.end(),
                                    [this](const Material* m) {
                                        return std::find(_materials.begin(), _materials.end(), m) ==
                                               _materials.end();
                                    }),
                     _ownCopies.end());
}

void Renderer::SetSharedMaterials(std::vector<Material*> materials) {
    _listed = true;
    _materials = std::move(materials);
    // Forget copies that are no longer shown, so the list stays as short as the slots.
    _ownCopies.erase(std::remove_if(_ownCopies.begin(), _ownCopies.end(),
                                    [this](const Material* m) {
                                        return std::find(_materials.begin(), _materials.end(), m) ==
                                               _materials.end();
                                    }),
                     _ownCopies.end());
}

void Renderer::SetSharedMaterial(Material* material) {
    List();
    if (_materials.empty()) {
        _materials.push_back(material);
    } else {
        _materials[0] = material;
    }
    SetSharedMaterials(std::move(_materials));
}

void Renderer::ReserveSlots(size_t count) {
    List();
    _materials.reserve(count);
    _ownCopies.reserve(count);
}

bool Renderer::OwnsCopy(const Material* m) const {
    return m && std::find(_ownCopies.begin(), _ownCopies.end(), m) != _ownCopies.end();
}

Material* Renderer::material() {
    if (List().empty() || !_materials[0]) {
        return nullptr;
    }
    if (!OwnsCopy(_materials[0])) {
        _materials[0] = Material::Instantiate(*_materials[0]);
        _ownCopies.push_back(_materials[0]);
    }
    return _materials[0];
}

std::vector<Material*> Renderer::materials() {
    return ownMaterials();
}

const std::vector<Material*>& Renderer::ownMaterials() {
    List();
    for (Material*& m : _materials) {
        if (m && !OwnsCopy(m)) {
            m = Material::Instantiate(*m);
            _ownCopies.push_back(m);
        }
    }
    return _materials;
}

Bounds Renderer::worldBounds() const {
    const Mesh* m = mesh();
    const Mat4& toWorld = transform().localToWorld();
    if (!m || m->vertexCount() == 0) {
        const Vec3 p(toWorld[3]);
        return {p, p};
    }
    const Bounds& local = m->bounds();
    Bounds world{Vec3(toWorld * Vec4(local.min, 1)), Vec3(toWorld * Vec4(local.min, 1))};
    for (int corner = 1; corner < 8; ++corner) {
        const Vec3 p{(corner & 1) ? local.max.x : local.min.x,
                     (corner & 2) ? local.max.y : local.min.y,
                     (corner & 4) ? local.max.z : local.min.z};
        world.Encapsulate(Vec3(toWorld * Vec4(p, 1)));
    }
    return world;
}

void Renderer::OnCreate() {
    // A copied renderer keeps what its source showed; content gives the designer's list, unless
    // something set a list (or changed a copy) before the object was first active.
    List();
}

void Renderer::OnPrepare() {
    // Shown later, in play: the list is made now, with room for the slots a cut adds and the
    // copies asked for, and the list of active renderers has room.
    List();
    _materials.reserve(8);
    _ownCopies.reserve(8);
    std::vector<Renderer*>& active = ActiveList();
    if (active.capacity() < active.size() + 64) {
        active.reserve(active.size() + 256);
    }
}

void Renderer::OnActivate() {
    ActiveList().push_back(this);
}

void Renderer::OnDeactivate() {
    Remove(ActiveList(), this);
}

void Renderer::OnCopiedFrom(const Component& source) {
    // Like the source, the copy shows the same material instances until it asks for its own.
    const auto& from = static_cast<const Renderer&>(source);
    _materials = from.List();
    _ownCopies.clear();
    _listed = true;
}

void MeshRenderer::Describe(Schema<MeshRenderer>& s) {
    s.Field("materials", &MeshRenderer::_designerMaterials)
        .Doc("One material per sub-mesh of the object's mesh");
}

const Mesh* MeshRenderer::mesh() const {
    const MeshFilter* filter = object().Get<MeshFilter>();
    return filter ? &filter->mesh() : nullptr;
}

} // namespace engine

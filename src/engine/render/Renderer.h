// Renderers draw an object: MeshRenderer draws the mesh of the object's MeshFilter with one
// material per sub-mesh. Every renderer has an on/off flag (the component's enabled flag) and
// a list of shared materials; material() / materials() hand out the renderer's own copies,
// made on first use, so that a change affects this renderer alone. A renderer on an object
// that has never been active has not been created yet, but its materials are there all the
// same: a colour given to it then is what it shows once it is.
//
// Content: { "type": "MeshRenderer", "materials": ["materials/glass", ...] }. A sub-mesh
// without a material of its own is drawn with the last material of the list.
#pragma once

#include <span>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    /// The materials as given (shared with other renderers until a copy is asked for).
    const std::vector<Material*>& sharedMaterials() const { return List(); }
    void SetSharedMaterials(std::vector<Material*> materials);
    /// The same, copied into the room the list has: allocates nothing once it has grown.
    void AssignSharedMaterials(std::span<Material* const> materials);
    Material* sharedMaterial() const { return List().empty() ? nullptr : List()[0]; }
    void SetSharedMaterial(Material* material);

    /// The renderer's own copy of its first material (made on first call); null without any.
    Material* material();
    /// Own copies of all materials, read and written back as a whole.
    std::vector<Material*> materials();
    /// Own copies of all materials (made on first call), the renderer's list itself.
    const std::vector<Material*>& ownMaterials();
    void SetMaterials(const std::vector<Material*>& materials) { SetSharedMaterials(materials); }
    /// Room for `count` materials and an own copy of each, so that a list given or copied in
    /// play (AssignSharedMaterials, material(), ownMaterials()) allocates nothing here up to
    /// that many; the copies themselves come from the spares.
    void ReserveSlots(size_t count);
    /// Whether `m` is a copy this renderer made for itself.
    bool OwnsCopy(const Material* m) const;
    /// The list content gave; what the renderer shows once it is created.
    const std::vector<AssetRef<Material>>& designerMaterials() const { return _designerMaterials; }

    /// The mesh drawn, or null (subclasses: a plain mesh, a blended skinned mesh, ...).
    virtual const Mesh* mesh() const = 0;
    /// Bounds in world space, for sorting and culling (empty at the object's position
    /// without a mesh).
    Bounds worldBounds() const;

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnCopiedFrom(const Component& source) override;
    /// Takes the designer's materials now and makes room among the active renderers.
    void OnPrepare() override;

protected:
    std::vector<AssetRef<Material>> _designerMaterials; // read from content: "materials"

private:
    /// `_materials`, first taken from the designer's list if nothing has set it yet.
    const std::vector<Material*>& List() const;

    // Filled lazily, so that an uncreated renderer (an inactive object's) answers like a live one.
    mutable std::vector<Material*> _materials;
    mutable bool _listed = false; // `_materials` holds a list (designer's, set, or copied)
    std::vector<const Material*> _ownCopies; // copies this renderer made (owned by the run)
};

class MeshRenderer : public Renderer {
public:
    static void Describe(Schema<MeshRenderer>& s);
    /// The MeshFilter's mesh on the same object, or null.
    const Mesh* mesh() const override;
};

/// Renderers that are enabled on active objects (what a frame draws), in no fixed order.
const std::vector<Renderer*>& ActiveRenderers();
/// Every renderer that exists, active or not, created or not.
const std::vector<Renderer*>& AllRenderers();

} // namespace engine

// Renderers draw an object: MeshRenderer draws the mesh of the object's MeshFilter with one
// material per sub-mesh. Every renderer has an on/off flag (the component's enabled flag) and
// a list of shared materials; material() / materials() hand out the renderer's own copies,
// made on first use, so that a change affects this renderer alone.
//
// Content: { "type": "MeshRenderer", "materials": ["materials/glass", ...] }. A sub-mesh
// without a material of its own is drawn with the last material of the list.
#pragma once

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
    const std::vector<Material*>& sharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<Material*> materials);
    Material* sharedMaterial() const { return _materials.empty() ? nullptr : _materials[0]; }
    void SetSharedMaterial(Material* material);

    /// The renderer's own copy of its first material (made on first call); null without any.
    Material* material();
    /// Own copies of all materials, read and written back as a whole.
    std::vector<Material*> materials();
    void SetMaterials(const std::vector<Material*>& materials) { SetSharedMaterials(materials); }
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
    void TakeDesignerMaterials();
    std::vector<Material*> _materials;
    std::vector<const Material*> _ownCopies; // copies this renderer made (owned by the run)
    bool _copied = false;                    // materials came from a copied renderer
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

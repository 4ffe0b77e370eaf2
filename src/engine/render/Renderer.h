// Renderers draw an object: MeshRenderer draws the mesh of the object's MeshFilter with one
// material per sub-mesh. Every renderer has an on/off flag (the component's enabled flag) and
// a list of shared materials; material() / materials() hand out the renderer's own copies,
// made on first use, so that a change affects this renderer alone.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

class Renderer : public Component {
public:
    /// The materials as given (shared with other renderers until a copy is asked for).
    const std::vector<Material*>& sharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<Material*> materials);
    Material* sharedMaterial() const { return _materials.empty() ? nullptr : _materials[0]; }
    void SetSharedMaterial(Material* material);

    /// The renderer's own copy of its first material (made on first call).
    Material* material();
    /// Own copies of all materials, read and written back as a whole.
    std::vector<Material*> materials();
    void SetMaterials(const std::vector<Material*>& materials) { SetSharedMaterials(materials); }

    /// Bounds in world space, for sorting and culling.
    virtual Bounds worldBounds() const = 0;

    void OnCopiedFrom(const Component& source) override;

protected:
    std::vector<AssetRef<Material>> _designerMaterials; // read from content: "materials"
    void ApplyDesignerMaterials();

private:
    std::vector<Material*> _materials;
    std::vector<std::unique_ptr<Material>> _ownCopies; // copies this renderer made
};

class MeshRenderer : public Renderer {
public:
    static void Describe(Schema<MeshRenderer>& s);
    void OnCreate() override;
    Bounds worldBounds() const override;
    /// The mesh drawn: the MeshFilter's on the same object, or null.
    const Mesh* mesh() const;
};

} // namespace engine

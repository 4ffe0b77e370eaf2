/*
 * Describes a material's two fields with their limits, and registers the loader that reads a
 * material from its file through that same schema.
 */
#include "engine/physics/PhysicMaterial.h"

#include <array>

namespace engine {

void PhysicMaterial::Describe(Schema<PhysicMaterial>& s) {
    s.Field("friction", &PhysicMaterial::friction)
        .Min(0.0f)
        .Doc("Friction coefficient: 0 slides freely");
    s.Field("bounciness", &PhysicMaterial::bounciness)
        .Min(0.0f)
        .Max(1.0f)
        .Doc("Share of the approach speed given back after an impact, 0 to 1");
}

void RegisterPhysicMaterialKind(AssetLibrary& library) {
    library.RegisterKind(
        PhysicMaterial::kAssetKind,
        [](const Value& file, AssetLoadContext& context) -> std::unique_ptr<Asset> {
            auto material = std::make_unique<PhysicMaterial>();
            const TypeSchema& schema = SchemaOf<PhysicMaterial>();
            context.read.owner = "PhysicMaterial";
            static constexpr std::array<std::string_view, 1> kReserved{"kind"};
            // "kind" is passed as reserved because the file carries it but the schema has no such
            // field.
            schema.ReadObject(material.get(), file, context.read, kReserved);
            schema.Check(material.get(), context.read);
            // Errors from both reading and checking gather in the context; any of them discards
            // the material and returns null.
            if (!context.read.ok()) {
                return nullptr;
            }
            return material;
        });
}

} // namespace engine

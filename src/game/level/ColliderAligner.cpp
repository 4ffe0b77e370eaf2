#include "game/level/ColliderAligner.h"

#include <cmath>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"

namespace {

// 2π as the single-precision number the ring count is worked out with, so that a radius and
// segment size give the same count everywhere (fractions are cut off).
constexpr float kTwoPi = 6.2831855f;
constexpr float kLowerWallHeight = 3;
constexpr float kUpperWallHeight = 2;
constexpr float kWallThickness = 0.1f;
constexpr float kFloorThickness = 0.2f;
/// How far the upper ring leans outward, in degrees.
constexpr float kFunnelTilt = 20;
/// More boxes than this per ring can only be a slip of the designer's (a segment size near 0);
/// building them would stall the level for nothing.
constexpr float kMaxRingBoxes = 10000;

engine::PhysicMaterial* WallMaterial() {
    std::string error = "no asset library";
    engine::PhysicMaterial* material = nullptr;
    if (engine::AssetLibrary* library = engine::AssetLibrary::CurrentOrNull()) {
        material = library->Get<engine::PhysicMaterial>(ColliderAligner::kWallMaterialPath, &error);
    }
    if (!material) {
        engine::LogDiagnostic(std::string("vessel walls built without their physic material \"") +
                              ColliderAligner::kWallMaterialPath + "\": " + error);
    }
    return material;
}

engine::BoxCollider& AddBox(engine::SceneObject& object, engine::Vec3 size, engine::Vec3 center) {
    engine::BoxCollider& box = object.Add<engine::BoxCollider>();
    box.size = size;
    box.center = center;
    return box;
}

/// Turns `wall` so that its forward axis points level at `centre` (world).
void FaceCentre(engine::Transform& wall, engine::Vec3 centre) {
    engine::Vec3 look = centre - wall.position();
    look.y = 0;
    if (glm::length(look) > 0) {
        wall.SetRotation(engine::LookRotation(look, engine::kUp));
    }
}

} // namespace

void ColliderAligner::Describe(engine::Schema<ColliderAligner>& s) {
    s.Field("radius", &ColliderAligner::radius)
        .Doc("Radius of the vessel's rings of wall boxes, local units");
    s.Field("segmentSize", &ColliderAligner::segmentSize)
        .Doc("Width of one wall box; sets how many boxes make a ring");
}

void ColliderAligner::OnStart() {
    engine::World& w = world();
    engine::SceneObject& self = object();

    // The floor is a square of side `radius` resting on the origin, not a disc of the rings'
    // diameter; it takes the engine's default surface.
    engine::SceneObject& bottom = w.CreateObject("bottom", &self);
    AddBox(bottom, {radius, kFloorThickness, radius}, {0, kFloorThickness / 2, 0});

    // A zero or negative segment size would ask for endless or no boxes: the floor is all.
    if (!(segmentSize > 0)) {
        return;
    }
    const float ringBoxes = kTwoPi * radius / segmentSize;
    if (!std::isfinite(ringBoxes) || ringBoxes < 1) {
        return;
    }
    if (ringBoxes > kMaxRingBoxes) {
        engine::LogDiagnostic(self.Path() + ": ColliderAligner: radius / segmentSize asks for " +
                              std::to_string(static_cast<long long>(ringBoxes)) +
                              " wall boxes per ring; only the floor is built");
        return;
    }
    const int n = static_cast<int>(ringBoxes);
    const float step = kTwoPi / static_cast<float>(n); // radians
    engine::PhysicMaterial* material = WallMaterial();
    const engine::Vec3 centre = transform().position();

    for (int ring = 0; ring < 2; ++ring) {
        const bool upper = ring == 1;
        const float height = upper ? kUpperWallHeight : kLowerWallHeight;
        for (int i = 0; i < n; ++i) {
            engine::SceneObject& wall = w.CreateObject(std::to_string(i), &self);
            AddBox(wall, {segmentSize, height, kWallThickness}, {0, height / 2, 0}).material =
                material;
            const float angle = step * static_cast<float>(i);
            engine::Transform& t = wall.transform();
            t.SetLocalPosition({std::sin(angle) * radius, upper ? kLowerWallHeight : 0.0f,
                                std::cos(angle) * radius});
            FaceCentre(t, centre);
            if (upper) {
                // Tipping the forward axis up leans the top of the box outward: a funnel.
                engine::Vec3 euler = t.localEulerAngles();
                euler.x -= kFunnelTilt;
                t.SetLocalEulerAngles(euler);
            }
        }
    }
}

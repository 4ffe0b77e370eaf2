// Small physics scenes shared by the physics tests and the physics benchmark: a World with its
// PhysicsSystem, helpers for boxes and balls, and the glass vessel with sand boxes and presser.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace physics_scenes {

using namespace engine;

/// A World that steps its physics one fixed step per frame.
struct PhysicsWorld {
    World world{7};
    PhysicsSystem& physics = world.AddSystem(std::make_unique<PhysicsSystem>(world), 0);

    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            world.Frame(Time::fixedDeltaTime);
        }
    }

    /// A box collider on a new object; static unless given a body.
    SceneObject& Box(const std::string& name, Vec3 position, Vec3 size,
                     SceneObject* parent = nullptr) {
        SceneObject& o = world.CreateObject(name, parent);
        o.transform().SetPosition(position);
        o.Add<BoxCollider>().size = size;
        return o;
    }

    SceneObject& Ball(const std::string& name, Vec3 position, float radius) {
        SceneObject& o = world.CreateObject(name);
        o.transform().SetPosition(position);
        o.Add<SphereCollider>().radius = radius;
        return o;
    }

    /// A static floor whose top face is at y = 0.
    SceneObject& Floor(const std::string& tag = "Ground") {
        SceneObject& o = Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        o.tag = tag;
        return o;
    }
};

/// Moves a kinematic body up and down between two heights.
struct Presser final : Component {
    float top = 6.5f;    // m
    float bottom = 0.7f; // m: its lower face just reaches a layer of sand boxes
    float period = 2.0f; // s
    double clock = 0;
    void PhysicsUpdate() override {
        clock += Time::fixedDeltaTime;
        const float phase = static_cast<float>(0.5 + 0.5 * std::cos(2 * kPi * clock / period));
        object().Get<RigidBody>()->MovePosition({0, bottom + (top - bottom) * phase, 0});
    }
};

struct VesselScene {
    SceneObject* vessel = nullptr;
    SceneObject* presser = nullptr;
    std::vector<RigidBody*> sand;
    size_t wallBoxes = 0;
};

/// The glass vessel's walls as the level builds them: a floor and two rings of thin boxes of
/// `segment` width around `radius` (the upper ring leaning 20° outward), then `pieces` small
/// dynamic boxes (0.3 m) dropped inside in jittered layers, and a kinematic presser above.
/// The floor spans the whole ring here, so nothing can leave the vessel.
inline VesselScene BuildVessel(PhysicsWorld& w, int pieces, float radius = 2.2f,
                               float segment = 0.276f) {
    VesselScene scene;
    World& world = w.world;
    SceneObject& vessel = world.CreateObject("Vessel");
    scene.vessel = &vessel;
    SceneObject& bottom = world.CreateObject("bottom", &vessel);
    auto& floor = bottom.Add<BoxCollider>();
    floor.size = {2 * radius, 0.2f, 2 * radius};
    floor.center = {0, 0.1f, 0};
    bottom.tag = "Ground";
    const int n = static_cast<int>(6.2831855f * radius / segment);
    const float step = 6.2831855f / static_cast<float>(n);
    for (int ring = 0; ring < 2; ++ring) {
        for (int i = 0; i < n; ++i) {
            SceneObject& wall = world.CreateObject(std::to_string(i), &vessel);
            const float a = step * static_cast<float>(i);
            wall.transform().SetLocalPosition(
                {std::sin(a) * radius, ring == 0 ? 0.0f : 3.0f, std::cos(a) * radius});
            const Vec3 toCentre = vessel.transform().position() - wall.transform().position();
            wall.transform().SetRotation(LookRotation({toCentre.x, 0, toCentre.z}));
            if (ring == 1) {
                Vec3 euler = wall.transform().localEulerAngles();
                euler.x -= 20;
                wall.transform().SetLocalEulerAngles(euler);
            }
            auto& box = wall.Add<BoxCollider>();
            box.size = {segment, ring == 0 ? 3.0f : 2.0f, 0.1f};
            box.center = {0, ring == 0 ? 1.5f : 1.0f, 0};
        }
    }
    scene.wallBoxes = 1 + 2 * static_cast<size_t>(n);
    for (int i = 0; i < pieces; ++i) {
        SceneObject& piece = world.CreateObject("Sand" + std::to_string(i), &vessel);
        piece.tag = "Sand";
        // Layers of 4 × 4, a little jittered, so that they tumble as they land.
        const int k = i % 16;
        const float x =
            -0.75f + 0.5f * static_cast<float>(k % 4) + world.random.Range(-0.05f, 0.05f);
        const float y = 1.0f + 0.5f * static_cast<float>(i / 16);
        const float z =
            -0.75f + 0.5f * static_cast<float>(k / 4) + world.random.Range(-0.05f, 0.05f);
        piece.transform().SetPosition({x, y, z});
        piece.Add<BoxCollider>().size = {0.3f, 0.3f, 0.3f};
        scene.sand.push_back(&piece.Add<RigidBody>());
    }
    SceneObject& presser = world.CreateObject("Presser");
    presser.transform().SetPosition({0, 6.5f, 0});
    presser.Add<BoxCollider>().size = {3.4f, 0.5f, 3.4f};
    presser.Add<RigidBody>().isKinematic = true;
    presser.Add<Presser>();
    scene.presser = &presser;
    return scene;
}

} // namespace physics_scenes

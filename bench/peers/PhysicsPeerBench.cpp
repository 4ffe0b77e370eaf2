// The physics step beside Bullet used directly, on the same scene: the glass vessel's 101 wall
// boxes, 40 sand boxes dropped in and a kinematic presser (the physics tests' BuildVessel).
// The Bullet scene is copied from ours once it is built: every box collider becomes a box of
// the same pose, size and margin, static, dynamic (1 kg) or kinematic as ours is.
//
//  - AtRest: settled for 8 s with the presser held up; with sleeping (the pieces asleep) and,
//    for Bullet, with sleeping turned off (every body simulated every step).
//  - Pressing: settled, the presser going up and down through the top layer.
//  - Raycast: a ray from above into the settled vessel (ours reads the scene first).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsScenes.h"

namespace {

using namespace engine;
using physics_scenes::PhysicsWorld;

constexpr float kStep = Time::fixedDeltaTime;

btVector3 Bt(Vec3 v) {
    return {v.x, v.y, v.z};
}

/// Bullet alone, holding the copy of one of our vessels.
struct RawVessel {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* presser = nullptr;

    RawVessel(PhysicsWorld& ours, const physics_scenes::VesselScene& scene, bool sleeping) {
        world.setGravity({0, -9.81f, 0});
        std::vector<BoxCollider*> boxes;
        ours.world.RootObjects()[0]->GetAllInChildren(boxes, false);
        scene.presser->GetAllInChildren(boxes, false);
        for (BoxCollider* box : boxes) {
            const Transform& t = box->transform();
            const Vec3 half = 0.5f * glm::abs(box->size) * glm::abs(t.lossyScale());
            const float margin = std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z}));
            auto shape = std::make_unique<btBoxShape>(Bt(half - Vec3(margin)));
            shape->setMargin(margin);
            const Quat q = t.rotation();
            const btTransform pose(btQuaternion(q.x, q.y, q.z, q.w),
                                   Bt(t.TransformPoint(box->center)));
            RigidBody* ourBody = box->object().Get<RigidBody>();
            if (!ourBody) {
                auto o = std::make_unique<btCollisionObject>();
                o->setCollisionShape(shape.get());
                o->setWorldTransform(pose);
                o->setFriction(0.6f);
                world.addCollisionObject(o.get());
                statics.push_back(std::move(o));
            } else {
                const float mass = ourBody->isKinematic ? 0.0f : 1.0f;
                btVector3 inertia(0, 0, 0);
                if (mass > 0) {
                    shape->calculateLocalInertia(mass, inertia);
                }
                auto b = std::make_unique<btRigidBody>(
                    btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape.get(), inertia));
                b->setWorldTransform(pose);
                b->setFriction(0.6f);
                b->setDamping(0, 0.05f);
                if (ourBody->isKinematic) {
                    b->setCollisionFlags(b->getCollisionFlags() |
                                         btCollisionObject::CF_KINEMATIC_OBJECT);
                    b->setActivationState(DISABLE_DEACTIVATION);
                    presser = b.get();
                } else if (!sleeping) {
                    b->setActivationState(DISABLE_DEACTIVATION);
                }
                world.addRigidBody(b.get());
                bodies.push_back(std::move(b));
            }
            shapes.push_back(std::move(shape));
        }
    }
    ~RawVessel() {
        for (auto& b : bodies) {
            world.removeRigidBody(b.get());
        }
        for (auto& o : statics) {
            world.removeCollisionObject(o.get());
        }
    }

    /// The presser where our Presser component puts it at `clock` seconds.
    void MovePresser(double clock) {
        const float phase = static_cast<float>(0.5 + 0.5 * std::cos(2 * kPi * clock / 2.0));
        btTransform t = presser->getWorldTransform();
        t.setOrigin({0, 0.7f + (6.5f - 0.7f) * phase, 0});
        presser->setWorldTransform(t);
    }
    void Step() { world.stepSimulation(kStep, 0); }
    int Sleeping() const {
        int n = 0;
        for (const auto& b : bodies) {
            n += b.get() != presser && !b->isActive() ? 1 : 0;
        }
        return n;
    }
};

/// Our vessel, and Bullet's copy of it made before either has stepped.
struct Pair {
    PhysicsWorld ours;
    physics_scenes::VesselScene scene = physics_scenes::BuildVessel(ours, 40);
    std::unique_ptr<RawVessel> raw;
    explicit Pair(bool sleeping) {
        ours.physics.Sync();
        raw = std::make_unique<RawVessel>(ours, scene, sleeping);
    }
};

void Report(benchmark::State& state, int sleeping) {
    state.counters["sleeping"] = sleeping;
}

void BM_AtRest_Ours(benchmark::State& state) {
    Pair p(true);
    p.scene.presser->Get<physics_scenes::Presser>()->SetEnabled(false);
    p.ours.Steps(400);
    for (auto _ : state) {
        p.ours.world.Frame(kStep);
    }
    int sleeping = 0;
    for (RigidBody* b : p.scene.sand) {
        sleeping += b->IsSleeping() ? 1 : 0;
    }
    Report(state, sleeping);
}

void BM_AtRest_Bullet(benchmark::State& state) {
    const bool sleeping = state.range(0) != 0;
    Pair p(sleeping);
    for (int i = 0; i < 400; ++i) {
        p.raw->Step();
    }
    for (auto _ : state) {
        p.raw->Step();
    }
    Report(state, p.raw->Sleeping());
}

void BM_Pressing_Ours(benchmark::State& state) {
    Pair p(true);
    p.ours.Steps(200);
    for (auto _ : state) {
        p.ours.world.Frame(kStep);
    }
}

void BM_Pressing_Bullet(benchmark::State& state) {
    Pair p(true);
    double clock = 0;
    auto step = [&] {
        clock += kStep;
        p.raw->MovePresser(clock);
        p.raw->Step();
    };
    for (int i = 0; i < 200; ++i) {
        step();
    }
    for (auto _ : state) {
        step();
    }
}

void BM_Raycast_Ours(benchmark::State& state) {
    Pair p(true);
    p.ours.Steps(200);
    const Ray ray{{0.3f, 10, 0.2f}, {0, -1, 0}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Physics::Raycast(ray));
    }
}

void BM_Raycast_Bullet(benchmark::State& state) {
    Pair p(true);
    for (int i = 0; i < 200; ++i) {
        p.raw->Step();
    }
    for (auto _ : state) {
        btCollisionWorld::ClosestRayResultCallback hit({0.3f, 10, 0.2f}, {0.3f, -1e5f, 0.2f});
        p.raw->world.rayTest({0.3f, 10, 0.2f}, {0.3f, -1e5f, 0.2f}, hit);
        benchmark::DoNotOptimize(hit.m_collisionObject);
    }
}

BENCHMARK(BM_AtRest_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtRest_Bullet)->Arg(1)->Arg(0)->ArgName("sleeping")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pressing_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pressing_Bullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raycast_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raycast_Bullet)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

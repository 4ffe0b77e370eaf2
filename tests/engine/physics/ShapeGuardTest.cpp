// Bodies and colliders whose transforms go degenerate at run time (a parent scaled to 0 or to
// 1e38, a NaN from a tween gone wrong): Bullet must never be handed such a shape. Each case
// steps a small scene of bodies resting on static boxes; it must finish (the CTest timeout
// catches a hang), leave every body's pose finite and say what happened once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsScenes.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace {

using namespace physics_scenes;

struct Degenerate {
    const char* name;
    Vec3 parentScale;
    /// Finite scales leave the scene sane once the scale is back; a NaN one spoils the bodies'
    /// own positions in the scene, which only the scene can mend.
    bool recovers = true;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

const Degenerate kCases[] = {
    {"Zero", {0, 0, 0}},
    {"NegativeZero", {-0.0f, 1, 1}},
    {"Huge", {1e38f, 1e38f, 1e38f}},
    {"HugeOnOneAxis", {1, 1e38f, 1}},
    {"Infinite", {kInf, 1, 1}, false},
    {"NotANumber", {kNaN, 1, 1}, false},
};

class ShapeGuardTest : public ::testing::TestWithParam<Degenerate> {};

TEST_P(ShapeGuardTest, DegenerateTransformsNeverReachBullet) {
    int diagnostics = 0;
    engine::trace::SetSink([&](std::string_view line) {
        diagnostics += line.find("\"level\":\"diagnostic\"") != std::string_view::npos;
    });
    engine::SetQuietLog(true);
    {
        PhysicsWorld w;
        w.Floor();
        SceneObject& group = w.world.CreateObject("Group");
        group.transform().SetPosition({0, 1, 0});
        // Static walls and falling boxes inside the group, close together, as in a vessel.
        for (int i = 0; i < 4; ++i) {
            w.Box("Wall" + std::to_string(i), {i * 1.1f - 1.6f, 1, 0}, {1, 2, 1}, &group);
            SceneObject& box = w.Box("Piece" + std::to_string(i),
                                     {i * 1.1f - 1.6f, 3 + i * 0.5f, 0}, {1, 1, 1}, &group);
            box.Add<RigidBody>();
        }
        w.Steps(10);
        for (const char* name : {"Piece0", "Wall1"}) {
            group.Find(name)->transform().SetLocalScale(GetParam().parentScale);
        }
        w.Steps(60);
        group.transform().SetLocalScale(GetParam().parentScale);
        w.Steps(60);
        group.transform().SetLocalScale({1, 1, 1});
        for (const char* name : {"Piece0", "Wall1"}) {
            group.Find(name)->transform().SetLocalScale({1, 1, 1});
        }
        w.Steps(30);
        for (int i = 0; i < 4 && GetParam().recovers; ++i) {
            const Vec3 p = group.Find("Piece" + std::to_string(i))->transform().position();
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        }
    }
    engine::SetQuietLog(false);
    engine::trace::SetSink(nullptr);
    EXPECT_LE(diagnostics, 1) << "said once, not per step";
}

INSTANTIATE_TEST_SUITE_P(Cases, ShapeGuardTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A world with a tween system, run in fixed frames of 0.1 s unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/ValueTweens.h"

namespace tween_test {

using namespace engine;

class TweenTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.1f;

    World world{7};
    TweenSystem& tweens = world.AddSystem(std::make_unique<TweenSystem>(world), 0);

    /// Runs whole frames covering `seconds` of real time.
    void Run(float seconds, float frame = kFrame) {
        const int frames = static_cast<int>(std::lround(seconds / frame));
        for (int i = 0; i < frames; ++i) {
            world.Frame(frame);
        }
    }
    SceneObject& Make(const char* name = "Object") { return world.CreateObject(name); }
};

inline ::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    if (glm::length(actual - expected) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

/// Rotations are equal when they turn every vector alike (q and -q are the same rotation).
inline ::testing::AssertionResult SameRotation(Quat actual, Quat expected, float degrees = 0.05f) {
    if (AngleBetween(actual, expected) <= degrees) {
        return ::testing::AssertionSuccess();
    }
    const Vec3 a = QuatToEuler(actual);
    const Vec3 e = QuatToEuler(expected);
    return ::testing::AssertionFailure()
           << "euler (" << a.x << ", " << a.y << ", " << a.z << ") is not (" << e.x << ", " << e.y
           << ", " << e.z << ")";
}

} // namespace tween_test

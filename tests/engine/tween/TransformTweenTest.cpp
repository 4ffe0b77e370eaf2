// Rotation modes, scales, jumps, shakes and From tweens of transforms.
#include <algorithm>
#include <vector>

#include "TweenFixture.h"

namespace tween_test {
namespace {

TEST_F(TweenTest, ShortestRotationTakesTheShortWayRound) {
    SceneObject& o = Make();
    // 270 about y is also 90 the other way, so the short path passes -45 at half time, where the
    // long one would pass 135.
    TweenRotate(o.transform(), {0, 270, 0}, 1).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_TRUE(SameRotation(o.transform().rotation(), EulerToQuat({0, -45, 0})));
    Run(0.5f);
    EXPECT_TRUE(SameRotation(o.transform().rotation(), EulerToQuat({0, 270, 0})));
}

TEST_F(TweenTest, FullTurnGoesThroughTheWholeAngleEvenWhenStartEqualsEnd) {
    SceneObject& o = Make();
    o.transform().SetEulerAngles({0, 0, 30});
    // The falling slice's turn: to its own angles minus 360 about z, five times over.
    TweenRotate(o.transform(), o.transform().eulerAngles() - Vec3(0, 0, 360), 1,
                RotateMode::FullTurn)
        .SetEase(Ease::Linear)
        .SetLoops(5);
    std::vector<float> angles;
    for (int i = 0; i < 4; ++i) {
        Run(0.25f, 0.05f);
        angles.push_back(o.transform().eulerAngles().z);
    }
    // Each quarter second takes 90 off the 30 it began with: -60, -150, -240 and -330, which read
    // back as 300, 210, 120 and 30.
    EXPECT_NEAR(angles[0], 300, 0.01f);
    EXPECT_NEAR(angles[1], 210, 0.01f);
    EXPECT_NEAR(angles[2], 120, 0.01f);
    EXPECT_NEAR(angles[3], 30, 0.01f);
    // The four loops still to run take one second each. As every loop is a whole turn, the piece
    // ends at the angles it had before the first.
    Run(4.0f);
    EXPECT_TRUE(SameRotation(o.transform().rotation(), EulerToQuat({0, 0, 30})));
}

class FullTurnTest : public TweenTest, public ::testing::WithParamInterface<Vec3> {};

// Each angle is expected to run separately from start to target, without being cut to the short
// way. For the target (10, 20, -330) the middle is (10, 20, -150): x and y stand still while z
// goes through a whole turn.
TEST_P(FullTurnTest, HalfWayIsHalfOfEveryAngle) {
    SceneObject& o = Make();
    const Vec3 start(10, 20, 30);
    o.transform().SetLocalEulerAngles(start);
    TweenLocalRotate(o.transform(), GetParam(), 1, RotateMode::FullTurn).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_TRUE(
        SameRotation(o.transform().localRotation(), EulerToQuat((start + GetParam()) * 0.5f)));
    Run(0.5f);
    EXPECT_TRUE(SameRotation(o.transform().localRotation(), EulerToQuat(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(OneOrMoreAxes, FullTurnTest,
                         ::testing::Values(Vec3(10, 20, -330), Vec3(10, 380, 30),
                                           Vec3(100, -200, 400)));

TEST_F(TweenTest, LocalAxisAddTurnsAboutTheObjectsOwnAxes) {
    SceneObject& o = Make();
    const Quat start = EulerToQuat({90, 0, 0});
    o.transform().SetLocalRotation(start);
    TweenLocalRotate(o.transform(), {0, 270, 0}, 1, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
    Run(0.5f);
    // Multiplying on the right applies the turn in the object's own frame, which the 90 about x
    // has tipped over; on the left it would turn about the parent's y. Half of 270 is 135, so the
    // added angle isn't shortened either.
    EXPECT_TRUE(SameRotation(o.transform().localRotation(), start * AngleAxis(135, kUp)));
    Run(0.5f);
    EXPECT_TRUE(SameRotation(o.transform().localRotation(), start * AngleAxis(270, kUp)));
}

TEST_F(TweenTest, ScalesUniformlyOrOneAxisAtATime) {
    SceneObject& o = Make();
    o.transform().SetLocalScale({2, 2, 2});
    TweenScale(o.transform(), 1.5f, 0.5f);
    TweenScaleZ(o.transform(), 0.25f, 0.5f);
    Run(0.5f);
    // The z tween started later and takes over that axis alone, so the uniform scale still brings
    // x and y to 1.5.
    EXPECT_EQ(o.transform().localScale(), Vec3(1.5f, 1.5f, 0.25f));
}

TEST_F(TweenTest, JumpHopsOverTheStraightLine) {
    SceneObject& o = Make();
    // Two hops of height 2 share the second, so each lasts 0.5 s and peaks at its middle. At 0.25
    // s a quarter of the way along the line is (2.5, 0, 1), with the full height of 2 on top.
    TweenJump(o.transform(), {10, 0, 4}, 2, 2, 1).SetEase(Ease::Linear);
    Run(0.25f, 0.05f);
    EXPECT_TRUE(Near(o.transform().position(), {2.5f, 2, 1}, 1e-3f)) << "top of the first hop";
    Run(0.25f, 0.05f);
    EXPECT_TRUE(Near(o.transform().position(), {5, 0, 2}, 1e-3f)) << "down between hops";
    Run(0.5f, 0.05f);
    EXPECT_EQ(o.transform().position(), Vec3(10, 0, 4));
}

TEST_F(TweenTest, FromTweenRunsFromTheGivenValueToTheCurrentOne) {
    SceneObject& o = Make();
    o.transform().SetLocalPosition({1, 2, 3});
    TweenLocalMoveY(o.transform(), 12, 1).SetEase(Ease::Linear).From();
    Run(0.1f);
    // From swaps the ends: y goes from 12 down to the 2 it had, and a tenth of the way is 12 - 10
    // * 0.1 = 11. The other axes keep their values.
    EXPECT_TRUE(Near(o.transform().localPosition(), {1, 11, 3}));
    Run(0.9f);
    EXPECT_EQ(o.transform().localPosition(), Vec3(1, 2, 3));
}

// ---- shakes ---------------------------------------------------------------------------------

/// Local positions of a position shake sampled every 0.02 s.
std::vector<Vec3> ShakePath(uint64_t seed, Vec3 strength, ShakeParams params,
                            float seconds = 1.0f) {
    // A world of its own for each call makes the path depend on the arguments alone, so two calls
    // can be compared sample by sample.
    World world(seed);
    world.AddSystem(std::make_unique<TweenSystem>(world), 0);
    SceneObject& o = world.CreateObject("shaken");
    o.transform().SetLocalPosition({1, 1, 1});
    TweenShakePosition(o.transform(), seconds, strength, params);
    std::vector<Vec3> path;
    // Rounded, not cut off: a float quotient a hair under 50 would otherwise lose the last frame,
    // the one in which the shake comes to rest.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) {
        world.Frame(0.02f);
        // The object rests at (1, 1, 1), so what is kept is the offset from its start; sample i
        // belongs to the time (i + 1) * 0.02 s.
        path.push_back(o.transform().localPosition() - Vec3(1));
    }
    return path;
}

// Longest offset in the samples from `from` up to but not including `to`. The caller keeps `to`
// within the path; an empty range gives 0.
float Largest(const std::vector<Vec3>& path, size_t from, size_t to) {
    float m = 0;
    for (size_t i = from; i < to; ++i) {
        m = std::max(m, glm::length(path[i]));
    }
    return m;
}

TEST(TweenShakeTest, SameSeedSameShakeAndItEndsWhereItStarted) {
    const std::vector<Vec3> a = ShakePath(3, Vec3(1), {});
    const std::vector<Vec3> b = ShakePath(3, Vec3(1), {});
    const std::vector<Vec3> c = ShakePath(4, Vec3(1), {});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.back(), Vec3(0));
    // Without this a shake that doesn't move at all would still pass the checks for repeating and
    // for ending at its start.
    EXPECT_GT(Largest(a, 0, a.size()), 0.3f);
}

TEST(TweenShakeTest, StaysWithinItsStrengthPerAxis) {
    const Vec3 strength(0.5f, 2, 0);
    for (const Vec3& offset : ShakePath(9, strength, {20, 90, false})) {
        EXPECT_LE(std::fabs(offset.x), strength.x + 1e-5f);
        EXPECT_LE(std::fabs(offset.y), strength.y + 1e-5f);
        // An axis of strength 0 has to stay exactly still, so it gets no tolerance.
        EXPECT_EQ(offset.z, 0.0f);
    }
}

TEST(TweenShakeTest, FadeOutShrinksTheSwings) {
    const std::vector<Vec3> faded = ShakePath(5, Vec3(1), {10, 90, true});
    const std::vector<Vec3> steady = ShakePath(5, Vec3(1), {10, 90, false});
    // Samples 35 to 49 cover 0.72 to 1.0 s and samples 0 to 14 the first 0.3 s, so the late swings
    // must be less than half the early ones.
    EXPECT_LT(Largest(faded, 35, 50), 0.5f * Largest(faded, 0, 15));
    // Stops before sample 49, the end of the shake, and shows that without fading the late swings
    // are still large. The length is taken over three axes of strength 1 and may exceed 1.
    EXPECT_GT(Largest(steady, 35, 49), 0.9f);
}

TEST(TweenShakeTest, NoRandomnessSwingsBackAndForthOnOneLine) {
    const std::vector<Vec3> path = ShakePath(6, Vec3(1), {8, 0, true});
    // One early offset gives the direction; it must not be zero, or normalising it fails. The
    // cross product vanishes for offsets along the line to either side, so swings back pass as
    // well as swings out.
    const Vec3 line = glm::normalize(path[3]);
    for (const Vec3& offset : path) {
        EXPECT_LT(glm::length(glm::cross(offset, line)), 1e-4f);
    }
}

TEST(TweenShakeTest, ShakeTooLongToKeepItsSwingsRepeatsAndStaysWithinItsStrength) {
    // Ten swings a second for ten minutes: worked out as they come, not all at its start.
    auto firstSecond = [](uint64_t seed) {
        World world(seed);
        world.AddSystem(std::make_unique<TweenSystem>(world), 0);
        SceneObject& o = world.CreateObject("shaken");
        TweenShakePosition(o.transform(), 600, Vec3(1, 0.5f, 0), {10, 90, false});
        std::vector<Vec3> path;
        // 50 frames of 0.02 s play only the first second of the 600, enough to compare seeds and
        // check the bounds.
        for (int i = 0; i < 50; ++i) {
            world.Frame(0.02f);
            path.push_back(o.transform().localPosition());
        }
        return path;
    };
    const std::vector<Vec3> a = firstSecond(3);
    EXPECT_EQ(a, firstSecond(3));
    EXPECT_NE(a, firstSecond(4));
    for (const Vec3& offset : a) {
        EXPECT_LE(std::fabs(offset.x), 1 + 1e-5f);
        EXPECT_LE(std::fabs(offset.y), 0.5f + 1e-5f);
        EXPECT_EQ(offset.z, 0.0f);
    }
    EXPECT_GT(Largest(a, 0, a.size()), 0.3f);
}

TEST_F(TweenTest, RotationShakeOnPhysicsStepsReturnsToItsStart) {
    SceneObject& o = Make();
    const Quat start = EulerToQuat({0, 40, 0});
    o.transform().SetLocalRotation(start);
    TweenShakeRotation(o.transform(), 0.4f, 6, {10, 90, true}).SetUpdate(TweenUpdate::Physics);
    world.Frame(0.1f);
    // Proves the shake moved the object on the way, so that the return checked below means
    // something.
    EXPECT_FALSE(SameRotation(o.transform().localRotation(), start));
    Run(0.3f);
    EXPECT_TRUE(SameRotation(o.transform().localRotation(), start, 1e-3f));
}

TEST_F(TweenTest, ScaleShakeWithOneVibrationStillSwingsOnce) {
    SceneObject& o = Make();
    TweenShakeScale(o.transform(), 0.5f, 0.2f, {1, 0, true});
    Run(0.2f, 0.05f);
    // With a single vibration there is little to sample, so the test looks at 0.2 s, before the
    // end, for a clear departure from scale 1.
    EXPECT_GT(glm::length(o.transform().localScale() - Vec3(1)), 0.1f);
    Run(0.3f, 0.05f);
    EXPECT_EQ(o.transform().localScale(), Vec3(1));
}

} // namespace
} // namespace tween_test

// Particle systems: bursts and continuous emission, the playing state, looping changed while
// playing, stop, play on awake, gravity and colour over life, the pool, a system made ahead
// (prepared while it waits), and repeatability.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"

#include "AllocationCounter.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60;

class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystem& Add(bool playOnAwake = false) {
        SceneObject& o = world.CreateObject("Effect");
        o.SetActive(false);
        ParticleSystem& p = o.Add<ParticleSystem>();
        p.playOnAwake = playOnAwake;
        p.startLifetime = {1, 1};
        p.rateOverTime = 0;
        o.SetActive(true);
        return p;
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
            world.Frame(kFrame);
        }
    }
    World world;
};

TEST_F(ParticleSystemTest, BurstEmitsItsCountOnTheFirstFrame) {
    ParticleSystem& p = Add();
    p.bursts = {{0, 12}, {0.5f, 3}};
    p.duration = 2;
    p.Play();
    Run(kFrame);
    EXPECT_EQ(p.particleCount(), 12);
    Run(0.5f);
    EXPECT_EQ(p.particleCount(), 15);
}

TEST_F(ParticleSystemTest, ContinuousEmissionFollowsTheRate) {
    ParticleSystem& p = Add();
    p.rateOverTime = 30;
    p.startLifetime = {10, 10};
    p.duration = 10;
    p.Play();
    Run(1.0f);
    EXPECT_NEAR(p.particleCount(), 30, 1);
}

TEST_F(ParticleSystemTest, OneShotIsPlayingUntilItsLastParticleDies) {
    ParticleSystem& p = Add();
    p.looping = false;
    p.duration = 0.5f;
    p.bursts = {{0, 5}};
    p.Play();
    Run(0.75f);
    EXPECT_FALSE(p.isEmitting());
    EXPECT_TRUE(p.isPlaying()) << "particles still alive";
    Run(0.5f);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticleSystemTest, ClearingLoopingWhilePlayingFinishesTheCurrentCycle) {
    ParticleSystem& p = Add();
    p.looping = true;
    p.duration = 1;
    p.bursts = {{0, 4}};
    p.Play();
    Run(1.5f); // two cycles have started: two bursts
    EXPECT_TRUE(p.isEmitting());
    p.looping = false;
    Run(0.75f); // the second cycle ends at 2 s; no third burst
    EXPECT_FALSE(p.isEmitting());
    Run(1.0f);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(ParticleSystemTest, StopEndsPlayingAtOnceAndPlayOnAPlayingSystemChangesNothing) {
    ParticleSystem& p = Add();
    p.duration = 5;
    p.rateOverTime = 10;
    p.Play();
    Run(0.5f);
    const int before = p.particleCount();
    p.Play();
    Run(kFrame);
    EXPECT_GE(p.particleCount(), before) << "Play on a playing system does not restart it";
    p.Stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_GT(p.particleCount(), 0) << "the living particles fade out on their own";
    p.Stop(true);
    EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsWhenEnabledAndDisablingClears) {
    ParticleSystem& p = Add(true);
    EXPECT_TRUE(p.isPlaying());
    p.rateOverTime = 20;
    Run(0.5f);
    EXPECT_GT(p.particleCount(), 0);
    p.object().SetActive(false);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 0);
    p.object().SetActive(true);
    EXPECT_TRUE(p.isPlaying());
}

TEST_F(ParticleSystemTest, GravityPullsDownAndColourFollowsTheLifeCurve) {
    ParticleSystem& p = Add();
    p.shape = EmitterShape::Point;
    p.startSpeed = {0, 0};
    p.gravityModifier = 1;
    p.startColors = {Color(1, 0, 0, 1)};
    p.colorOverLifetime = {Color(1, 1, 1, 1), Color(1, 1, 1, 0)};
    p.startLifetime = {2, 2};
    p.Emit(1);
    p.Simulate(1.0f);
    ASSERT_EQ(p.particleCount(), 1);
    const Particle& q = p.particles()[0];
    EXPECT_NEAR(q.position.y, -9.81f, 1e-3f); // one step of a second: v = -9.81, then moved
    EXPECT_NEAR(p.ColorOf(q).a, 0.5f, 1e-5f);
    EXPECT_EQ(p.ColorOf(q).r, 1.0f);
}

TEST_F(ParticleSystemTest, FullPoolDropsParticlesInsteadOfGrowing) {
    ParticleSystem& p = Add();
    p.maxParticles = 10; // the pool was reserved larger; the limit still holds
    p.Emit(25);
    EXPECT_EQ(p.particleCount(), 10);
}

TEST_F(ParticleSystemTest, PresetFillsTheFieldsTheDesignerLeftAtTheirDefaults) {
    SceneObject& o = world.CreateObject("Confetti");
    o.SetActive(false);
    ParticleSystem& p = o.Add<ParticleSystem>();
    p.preset = ParticlePreset::Confetti;
    p.startSpeed = {1, 2}; // the designer's own value wins
    o.SetActive(true);
    EXPECT_FALSE(p.looping);
    EXPECT_EQ(p.look, ParticleLook::Square);
    EXPECT_FALSE(p.bursts.empty());
    EXPECT_EQ(p.startSpeed, Vec2(1, 2));
    EXPECT_EQ(PresetParams(ParticlePreset::Dust).look, ParticleLook::SoftDisc);
}

// A burst made ahead (built on an inactive object, as a pool's are) resolves its preset and
// makes its pool while it waits, so that the frame that shows it takes nothing from the heap.
TEST_F(ParticleSystemTest, APreparedSystemWakesWithItsPresetAndAllocatesNothing) {
    SceneObject& warm = world.CreateObject("Warm");
    warm.SetActive(false);
    warm.SetActive(true); // the world's own lists for switching objects on, made once

    SceneObject& o = world.CreateObjectForBuild("Confetti", nullptr);
    o.SetActive(false);
    ParticleSystem& p = o.Add<ParticleSystem>();
    p.preset = ParticlePreset::Confetti;
    p.startSpeed = {1, 2}; // the designer's own value wins
    world.Awaken(o);
    ASSERT_EQ(p.particleCount(), 0);

    testing_alloc::StartCounting();
    o.SetActive(true);
    p.Simulate(kFrame);
    const size_t allocations = testing_alloc::StopCounting();
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), PresetParams(ParticlePreset::Confetti).bursts.at(0).count);
    EXPECT_FALSE(p.looping);
    EXPECT_EQ(p.look, ParticleLook::Square);
    EXPECT_EQ(p.startSpeed, Vec2(1, 2));
}

// A preset set after the system was made ready (code adding it to an inactive object) is still
// the one it plays.
TEST_F(ParticleSystemTest, APresetSetAfterPreparingIsResolvedWhenShown) {
    SceneObject& o = world.CreateObject("Confetti");
    o.SetActive(false);
    ParticleSystem& p = o.Add<ParticleSystem>(); // prepared at once: no preset yet
    p.preset = ParticlePreset::Confetti;
    o.SetActive(true);
    EXPECT_FALSE(p.looping);
    EXPECT_EQ(p.maxParticles, PresetParams(ParticlePreset::Confetti).maxParticles);
}

TEST_F(ParticleSystemTest, TheSameRunGivesTheSameParticles) {
    auto positions = [] {
        World w;
        SceneObject& o = w.CreateObject("Dust");
        ParticleSystem& p = o.Add<ParticleSystem>();
        p.ApplyPreset(ParticlePreset::Dust);
        p.Play();
        for (int i = 0; i < 30; ++i) {
            w.Frame(kFrame);
        }
        std::vector<Vec3> out;
        for (const Particle& q : p.particles()) {
            out.push_back(q.position);
        }
        return out;
    };
    const std::vector<Vec3> a = positions();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, positions());
}

} // namespace

/*
 * Checks two helpers that act around startup: one runs a callback after a number of frames or
 * seconds, the other starts the social SDK and reports activations. Both are driven by running
 * frames of 1/60 s in a small world. The delay manager holds one timed request at a time, and the
 * SDK object lives outside the worlds, so its state carries over from one scene to the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "game/shell/DelayManager.h"
#include "game/shell/FBInitalizer.h"
#include "platform/device/SocialSdk.h"

namespace {

using namespace engine;
using BriskTemplate::DelayManager;
using BriskTemplate::FBInitalizer;

constexpr float kFrame = 1.0f / 60;

class DelayManagerTest : public ::testing::Test {
protected:
    World world;
    // Uses world in its initialiser, so it must be declared after it; the world owns the
    // component.
    DelayManager& delay = world.CreateObject("DelayManager").Add<DelayManager>();
    std::vector<char> ran;
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Frame(kFrame);
        }
    }
};

TEST_F(DelayManagerTest, FrameCountOfOneRunsAtTheNextCountdown) {
    Frames(1);
    // The int argument counts frames, while the float calls below count seconds, so the literal's
    // type decides the meaning.
    delay.Delay(1, [&] { ran.push_back('c'); });
    Frames(1);
    EXPECT_EQ(ran, std::vector<char>{'c'});
}

TEST_F(DelayManagerTest, ANewTimedRequestReplacesThePendingOne) {
    Frames(1);
    delay.Delay(0.5f, [&] { ran.push_back('a'); });
    Frames(10);
    delay.Delay(2.0f, [&] { ran.push_back('b'); });
    // 119 frames are about 1.98 s, well past the 0.5 s of the first request, and still nothing has
    // run. Two more make about 2.02 s, leaving a frame of room on each side for rounding.
    Frames(119);
    EXPECT_TRUE(ran.empty());
    Frames(2);
    EXPECT_EQ(ran, std::vector<char>{'b'});
}

TEST_F(DelayManagerTest, ACallbackThatDelaysItselfAgainKeepsTheNewRequest) {
    Frames(1);
    int runs = 0;
    std::function<void()> again = [&] {
        if (++runs < 3) {
            // The new request is made while the old one is being run, so the manager must not
            // clear its pending request after the callback returns, or the chain would stop at one
            // run.
            delay.Delay(0.1f, again);
        }
    };
    delay.Delay(0.1f, again);
    Frames(60);
    EXPECT_EQ(runs, 3);
}

TEST_F(DelayManagerTest, SecondManagerDestroysItself) {
    DelayManager& copy = world.CreateObject("Copy").Add<DelayManager>();
    // The copy is already dead when Add returns, with no frame run, and the first manager stays
    // the instance.
    EXPECT_FALSE(copy.IsLive());
    EXPECT_EQ(DelayManager::instance.Get(), &delay);
}

TEST(FBInitalizerTest, InitialisesOnceThenOnlyReportsActivation) {
    platform::TraceSocialSdk sdk;
    platform::SocialSdk::SetCurrent(&sdk);
    int activations = 0;
    std::vector<std::string> lines;
    trace::SetSink([&](std::string_view line) {
        // Either text marks an activation, and a line that holds both still counts once.
        if (line.find("\"call\":\"activate_app\"") != std::string_view::npos ||
            line.find("ActivateApp") != std::string_view::npos) {
            ++activations;
        }
        lines.emplace_back(line);
    });
    {
        World world;
        world.CreateObject("FB").Add<FBInitalizer>();
        world.Frame(kFrame);
        EXPECT_TRUE(sdk.IsInitialized());
    }
    {
        // A second world with the same SDK plays the part of a later scene: the SDK is already
        // initialised, so only the activation is reported.
        World world;
        world.CreateObject("FB").Add<FBInitalizer>();
        world.Frame(kFrame);
    }
    trace::SetSink(nullptr);
    platform::SocialSdk::SetCurrent(nullptr);
    EXPECT_EQ(activations, 2) << "one after the first init, one in the later scene";
}

TEST(FBInitalizerTest, ShownAgainSetsTimeScaleToOne) {
    World world;
    FBInitalizer& fb = world.CreateObject("FB").Add<FBInitalizer>();
    world.time.SetTimeScale(0);
    // The argument tells whether the game is shown: false leaves the time scale at 0, true sets it
    // to 1.
    fb.OnHideGame(false);
    EXPECT_EQ(world.time.timeScale(), 0);
    fb.OnHideGame(true);
    EXPECT_EQ(world.time.timeScale(), 1);
}

} // namespace

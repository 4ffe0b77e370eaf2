// The default social SDK behaves as the start-up code expects of a vendor SDK: it initialises
// (or fails to), calls back on the caller's thread, keeps its state across scenes, and relays
// hide/show of the game.
#include "platform/device/SocialSdk.h"

#include <gtest/gtest.h>

#include "TraceLines.h"

namespace platform {
namespace {

class SocialSdkTest : public ::testing::Test {
protected:
    void SetUp() override { DefaultSocialSdk().Reset(); }
    void TearDown() override { DefaultSocialSdk().Reset(); }
    sandart_test::TraceLines trace;
};

TEST_F(SocialSdkTest, InitCompletesBeforeReturningAndLeavesItInitialized) {
    SocialSdk& sdk = SocialSdk::Current();
    ASSERT_FALSE(sdk.IsInitialized());
    bool initializedInCallback = false;
    int completions = 0;
    sdk.Init(
        [&] {
            ++completions;
            initializedInCallback = SocialSdk::Current().IsInitialized();
            SocialSdk::Current().ActivateApp();
        },
        [](bool) {});
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(initializedInCallback);
    EXPECT_TRUE(sdk.IsInitialized());
    const std::vector<std::string> expected = {
        R"({"frame":0,"time":0,"event":"social_sdk","call":"init"})",
        R"({"frame":0,"time":0,"event":"social_sdk","call":"init_complete","initialized":true})",
        R"({"frame":0,"time":0,"event":"social_sdk","call":"activate_app"})",
    };
    EXPECT_EQ(trace.lines, expected);
}

TEST_F(SocialSdkTest, FailedInitStillCompletesButStaysUninitialized) {
    DefaultSocialSdk().SetInitSucceeds(false);
    bool called = false;
    SocialSdk::Current().Init([&] { called = true; }, nullptr);
    EXPECT_TRUE(called);
    EXPECT_FALSE(SocialSdk::Current().IsInitialized());
    EXPECT_NE(trace.lines.back().find(R"("initialized":false)"), std::string::npos);
}

TEST_F(SocialSdkTest, StateOutlivesTheCallerAsAcrossSceneLoads) {
    SocialSdk::Current().Init(nullptr, nullptr);
    // A later scene's start-up code asks again and finds it initialised.
    EXPECT_TRUE(SocialSdk::Current().IsInitialized());
    DefaultSocialSdk().SetInitSucceeds(false);
    SocialSdk::Current().Init(nullptr, nullptr);
    EXPECT_TRUE(SocialSdk::Current().IsInitialized()); // a failed retry does not undo it
}

TEST_F(SocialSdkTest, HidingAndShowingTheGameReachesTheLatestCallback) {
    std::vector<bool> first, latest;
    SocialSdk::Current().Init(nullptr, [&](bool shown) { first.push_back(shown); });
    SocialSdk::Current().Init(nullptr, [&](bool shown) { latest.push_back(shown); });
    DefaultSocialSdk().ShowOrHideGame(false);
    DefaultSocialSdk().ShowOrHideGame(true);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(latest, (std::vector<bool>{false, true}));
    EXPECT_NE(trace.lines.back().find(R"("call":"shown_or_hidden","shown":true)"),
              std::string::npos);
}

TEST_F(SocialSdkTest, ShowingBeforeAnyInitCallsNothing) {
    DefaultSocialSdk().ShowOrHideGame(true);
    EXPECT_EQ(trace.lines.size(), 1u);
}

} // namespace
} // namespace platform

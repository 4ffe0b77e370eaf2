/*
 * Drives the input manager of a loaded scene 0 with queued pointer events and checks the movement
 * vector and the press and release events it gives out. Events enter through the engine's input
 * queue and take effect in the frame that Pointer runs, so each call is one event and one frame.
 * Listeners added in SetUp write to a log that the tests compare. The last test needs no scene and
 * checks only the content rule on the component.
 */
#include "game/ShellFixture.h"

#include "game/shell/InputManager.h"

namespace {

using BriskTemplate::InputManager;
using engine::PointerAction;
using engine::Vec2;

class InputManagerTest : public game_testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        Start(0);
        input = InputManager::instance.Get();
        ASSERT_NE(input, nullptr);
        input->onPress.AddListener([this] { log.push_back("press"); });
        input->onRelease.AddListener([this] {
            // The vector is read inside the listener, so the log keeps what a listener sees during
            // the release, while the tests read the value left after the frame.
            log.push_back("release " + std::to_string(input->input.x) + " " +
                          std::to_string(input->input.y));
        });
    }
    void Pointer(PointerAction::Kind kind, Vec2 at) {
        engine::Input::Current().QueuePointer({kind, 0, at, true});
        Frames(1);
    }
    InputManager* input = nullptr;
    std::vector<std::string> log;
};

TEST_F(InputManagerTest, InputIsTheLastFramesMovementClampedAndScaled) {
    const Vec2 middle(540, 1100); // empty screen: only the full-screen catcher is there
    Pointer(PointerAction::Kind::Down, middle);
    EXPECT_EQ(log, std::vector<std::string>{"press"});
    Frames(3);
    EXPECT_EQ(input->input, Vec2(0, 0)) << "held still";
    Pointer(PointerAction::Kind::Move, middle + Vec2(0, 50));
    // 50 units of movement give 0.5, so full deflection is 100 units here. The later jump of 300
    // to the side would give 3 and is cut to 1.
    EXPECT_TRUE(engine::ApproxEqual(input->input, Vec2(0, 0.5f)));
    Frames(1);
    EXPECT_EQ(input->input, Vec2(0, 0)) << "the finger stopped";
    Pointer(PointerAction::Kind::Move, middle + Vec2(300, 50));
    EXPECT_FLOAT_EQ(input->input.x, 1.0f) << "a fast swipe saturates";
    Pointer(PointerAction::Kind::Up, middle + Vec2(300, 50));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].substr(0, 8), "release ");
    EXPECT_EQ(input->input, Vec2(0, 0));
    EXPECT_EQ(input->eventData, nullptr);
}

// A direct HandlePointerUp does not swallow the real one that follows, so a single press can raise
// two releases and listeners have to cope with the second.
TEST_F(InputManagerTest, ForcedReleaseThenRealReleaseRaiseTwoReleases) {
    Pointer(PointerAction::Kind::Down, {540, 1100});
    input->HandlePointerUp();
    Pointer(PointerAction::Kind::Up, {540, 1100});
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& s) { return s.rfind("release", 0) == 0; }),
              2);
}

TEST_F(InputManagerTest, PressesOnButtonsDoNotReachTheCatcher) {
    Pointer(PointerAction::Kind::Down, {540, 480}); // the start button
    Pointer(PointerAction::Kind::Up, {540, 480});
    EXPECT_TRUE(log.empty());
}

TEST(InputManagerContentTest, MaxDistanceMustBePositive) {
    const engine::TypeSchema& schema = engine::ComponentType::Of<InputManager>().schema;
    // Both zero and a negative distance must give exactly one error, and a fresh context for each
    // value keeps the counts apart.
    for (float bad : {0.0f, -100.0f}) {
        InputManager m;
        m.maxDistance = bad;
        engine::ReadContext context;
        schema.Check(&m, context);
        ASSERT_EQ(context.errors.size(), 1u);
        EXPECT_NE(context.errors[0].find("maxDistance"), std::string::npos);
    }
}

} // namespace

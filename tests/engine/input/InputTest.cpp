/*
 * Feeds pointer actions into a world's input system and checks what components read during the
 * same frame. Each test queues actions, steps one frame and compares the snapshot a watching
 * component took in its Update. Some also query the input object after the frame, where that
 * frame's touches and actions are still readable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace {

using namespace engine;
using Kind = PointerAction::Kind;

constexpr float kFrame = 1.0f / 60.0f;

// What game code sees in Update.
struct Seen {
    bool down, up, held;
    Vec2 position;
    int touches;
};

// Takes one snapshot per Update, so the tests judge the state game code met during the frame and
// not what is left after it.
class Watcher : public Component {
public:
    std::vector<Seen> frames;
    void Update() override {
        const Input& in = Input::Current();
        frames.push_back({in.GetButtonDown(0), in.GetButtonUp(0), in.GetButton(0),
                          in.pointerPosition(), in.touchCount()});
    }
};

class InputTest : public ::testing::Test {
protected:
    World world;
    // Initialised from the world, as is the watcher below, so the world must stay declared first.
    Input& input = world.AddSystem(std::make_unique<InputSystem>(), InputSystem::kOrder).input();
    Watcher& watcher = world.CreateObject("Watcher").Add<Watcher>();

    void Frame(std::initializer_list<PointerAction> actions = {}) {
        // Queued before the step, in the order given, so this frame's Update already sees them.
        for (const PointerAction& a : actions) {
            input.QueuePointer(a);
        }
        world.Frame(kFrame);
    }
    // Needs a frame in which the watcher has updated; back() on an empty vector is undefined.
    const Seen& Last() const { return watcher.frames.back(); }
};

TEST_F(InputTest, UpdatesReadTheFramesPressAndRelease) {
    Frame(); // the watcher starts
    Frame({{Kind::Down, 0, {10, 20}}});
    EXPECT_TRUE(Last().down);
    EXPECT_TRUE(Last().held);
    EXPECT_FALSE(Last().up);
    EXPECT_EQ(Last().position, Vec2(10, 20));

    Frame({{Kind::Move, 0, {30, 40}}});
    EXPECT_FALSE(Last().down);
    EXPECT_TRUE(Last().held);
    EXPECT_EQ(Last().position, Vec2(30, 40));

    Frame({{Kind::Up, 0, {35, 45}}});
    EXPECT_TRUE(Last().up);
    EXPECT_FALSE(Last().held);
    EXPECT_EQ(Last().position, Vec2(35, 45));

    Frame();
    EXPECT_FALSE(Last().up);
    EXPECT_FALSE(Last().down);
}

TEST_F(InputTest, TapWithinOneFrameIsBothDownAndUp) {
    Frame();
    // Held reflects the state after both actions, while the down and up flags each remember that
    // their edge occurred in this frame.
    Frame({{Kind::Down, 0, {5, 5}}, {Kind::Up, 0, {5, 5}}});
    EXPECT_TRUE(Last().down);
    EXPECT_TRUE(Last().up);
    EXPECT_FALSE(Last().held);
    EXPECT_EQ(input.frameActions().size(), 2u);
    Frame();
    EXPECT_TRUE(input.frameActions().empty());
}

TEST_F(InputTest, PrimaryPointerIsTheFirstFingerDown) {
    Frame();
    // The pointer ids start at 3, so being primary cannot depend on having id 0.
    Frame({{Kind::Down, 3, {100, 100}, true}});
    Frame({{Kind::Down, 4, {500, 500}, true}});
    EXPECT_FALSE(Last().down); // a second finger is no new press of the button
    EXPECT_EQ(Last().touches, 2);
    EXPECT_EQ(Last().position, Vec2(100, 100));

    Frame({{Kind::Move, 4, {550, 500}, true}});
    EXPECT_EQ(Last().position, Vec2(100, 100)); // the primary did not move
    ASSERT_EQ(input.touchCount(), 2);
    // GetTouch takes an index in the list, not a pointer id: 0 is finger 3 and 1 is finger 4,
    // whose delta is 550 - 500 = 50.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(1).deltaPosition, Vec2(50, 0));

    // The button follows the primary finger alone, so it is released though finger 4 is still
    // down. The ended touch stays listed for this frame and is gone in the next, leaving one.
    Frame({{Kind::Up, 3, {100, 100}, true}});
    EXPECT_TRUE(Last().up);
    EXPECT_FALSE(Last().held);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Last().touches, 1);
}

TEST_F(InputTest, MouseHoverMovesThePointerWithoutTouches) {
    Frame({{Kind::Move, 0, {300, 200}}});
    EXPECT_EQ(input.pointerPosition(), Vec2(300, 200));
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.GetButton(0));
}

// A plain TEST, since the fixture would add an input system. Current() must still return something
// readable without one.
TEST(InputCurrentTest, WorldWithoutInputReadsIdle) {
    World world;
    EXPECT_FALSE(Input::Current().GetButton(0));
    EXPECT_EQ(Input::Current().touchCount(), 0);
}

} // namespace

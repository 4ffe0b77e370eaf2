// The runner scene as shipped: frozen until the start button, steered by dragging, and ended
// with success and the end panel that leads back to the sand-art level.
#include "game/ShellFixture.h"

#include "game/runner/FollowFrontStack.h"
#include "game/runner/PlayerControl.h"
#include "game/ui/EndPanel.h"
#include "game/ui/UIManager.h"

namespace {

using engine::PointerAction;
using engine::SceneObject;

// The tests share one order: StartLevel opens scene 2 with a saved level, PressStart lets the time
// run, and after that pointer events can steer.
class RunnerSceneTest : public game_testing::ShellFixture {
protected:
    void StartLevel(int level) {
        // The level goes into the saves before the store opens and the scene starts, so it is
        // already there when the course is chosen.
        saves.values["level"] = level;
        OpenStore();
        Start(2);
    }
    void PressStart() { Tap(540, 480); } // the start panel's button, reference pixels

    void Pointer(PointerAction::Kind kind, float x, float y) {
        // Each event gets a frame of its own, so a row of moves reaches the game as separate
        // steps.
        engine::Input::Current().QueuePointer({kind, 0, {x, y}, true});
        Frames(1);
    }
    SceneObject& Find(const char* name) const {
        SceneObject* o = world->FindObject(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    float LeaderX() const { return world->FindObject("FirstPos")->transform().localPosition().x; }

    /// Runs until the level ends (or a minute of game time has passed).
    void RunToTheEnd() {
        // The trace is checked once per game second, so the run may go on for up to a second past
        // the end. The cap of 60 keeps a run without an end from hanging the test.
        for (int s = 0; s < 60 && !Traced("\"event\":\"level_end\""); ++s) {
            Seconds(1);
        }
    }
};

TEST_F(RunnerSceneTest, NothingMovesButTheSpinnersBeforeTheStartButton) {
    StartLevel(1);
    SceneObject& runner = Find("Runner");
    SceneObject& pickup = Find("Pickup");
    // A copy of the rotation, taken before the wait, to measure the turn against. The pickup has
    // to turn even though the time scale is 0.
    const engine::Quat turned = pickup.transform().rotation();
    Seconds(2);
    EXPECT_EQ(world->time.timeScale(), 0.0f);
    EXPECT_EQ(runner.transform().position().z, 0.0f);
    EXPECT_GT(engine::AngleBetween(pickup.transform().rotation(), turned), 1.0f);

    PressStart();
    EXPECT_EQ(world->time.timeScale(), 1.0f);
    Seconds(1);
    EXPECT_GT(runner.transform().position().z, 4.0f);
}

TEST_F(RunnerSceneTest, DraggingSteersTheLeaderPointWithinTheCourse) {
    StartLevel(1);
    PressStart();
    Pointer(PointerAction::Kind::Down, 540, 1100);
    for (int i = 1; i <= 4; ++i) {
        Pointer(PointerAction::Kind::Move, 540 + 50.0f * static_cast<float>(i), 1100); // input 0.5
    }
    Frames(2);
    // Four moves of 50 pixels at 0.5 each add up to 2.0.
    EXPECT_NEAR(LeaderX(), 2.0f, 1e-4f);

    // At the rate of the first drag, these 1000 pixels would carry the point from 2.0 to -8.0, so
    // -4.2 can only come from the limit.
    for (int i = 1; i <= 10; ++i) {
        Pointer(PointerAction::Kind::Move, 740 - 100.0f * static_cast<float>(i), 1100);
    }
    Frames(2);
    EXPECT_NEAR(LeaderX(), -4.2f, 1e-4f) << "held at the course's reach";

    Pointer(PointerAction::Kind::Up, 0, 1100);
    // Read after the release has had its frame, so the check is about drift afterwards and not
    // about the jump of the pointer to x 0.
    const float released = LeaderX();
    Frames(10);
    EXPECT_EQ(LeaderX(), released);
}

TEST_F(RunnerSceneTest, TheLineStopsSteeringOnceTheRunIsOver) {
    StartLevel(1);
    PressStart();
    // Set by hand while the run is going, so this flag alone has to hold the point at 0 during the
    // drag.
    PlayerControl::Stop = true;
    Pointer(PointerAction::Kind::Down, 540, 1100);
    Pointer(PointerAction::Kind::Move, 640, 1100);
    Frames(2);
    EXPECT_EQ(LeaderX(), 0.0f);
}

TEST_F(RunnerSceneTest, PastTheLastTemplateTheLoopRuleChoosesTheCourse) {
    StartLevel(11);
    // Level 11 lies past the ten courses. The traced path shows that it plays course 3.
    EXPECT_TRUE(Traced("\"path\":\"levels/level-3-2\""));
}

TEST_F(RunnerSceneTest, ARunEndsWithSuccessAndTheEndPanelLeadsToTheSandArtLevel) {
    StartLevel(3);
    PressStart();
    RunToTheEnd();
    EXPECT_TRUE(Traced("\"event\":\"level_end\",\"success\":true,\"scene\":2"));
    EXPECT_EQ(Find("Stack").childCount(), 1) << "the finish leaves one item";
    Seconds(1);
    EXPECT_TRUE(BriskTemplate::UIManager::instance->endPanel->object().activeSelf());
    Tap(540, 540); // its button: centred, 420 below the middle
    Frames(2);
    EXPECT_EQ(world->activeSceneIndex(), 0);
}

} // namespace

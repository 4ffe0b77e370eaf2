// The ten shipped courses: complete, rising in difficulty, using every course tag between
// them, and each one playable to its end.
#include "game/ShellFixture.h"

#include <algorithm>
#include <set>

#include "engine/content/Template.h"
#include "engine/physics/Collider.h"
#include "game/runner/CourseEnd.h"
#include "game/runner/DragSteering.h"
#include "game/runner/FollowCamera.h"
#include "game/runner/FollowFrontStack.h"
#include "game/runner/PlayerControl.h"

namespace {

using engine::SceneObject;

// Sets the range of both parameterized suites and of the loops over all courses, so a new course
// is covered once this number is raised.
constexpr int kCourses = 10;

/// What one course is made of, read from its built (but not started) tree.
struct Survey {
    std::set<std::string> tags;
    int obstacles = 0; // "Obstacle" objects
    int pickups = 0;   // "Stack" objects
    float speed = 0;   // per physics step
    // Starts far below any course position, so the first finish obstacle replaces it and later
    // ones count only if they lie further on.
    float lastFinishObstacleZ = -1e9f;
    float courseEndZ = 1e9f;
    // The area starts inside out: the first Finish object sets both ends, and a course with finish
    // obstacles but no Finish object fails both range checks.
    float finishAreaFrom = 1e9f;
    float finishAreaTo = -1e9f;
    bool runnerComplete = false;
    bool cameraFollows = false;
    bool stackReady = false;
};

// Visits the object and then its children, adding to the same survey. Positions are world
// positions, so objects nested at different depths can be compared along z.
void Walk(SceneObject& o, Survey& s) {
    s.tags.insert(o.tag);
    const float z = o.transform().position().z;
    s.obstacles += o.CompareTag("Obstacle") ? 1 : 0;
    s.pickups += o.CompareTag("Stack") ? 1 : 0;
    if (o.CompareTag("FinishObstacle")) {
        s.lastFinishObstacleZ = std::max(s.lastFinishObstacleZ, z);
    }
    if (o.CompareTag("Finish")) {
        const auto* box = o.Get<engine::BoxCollider>();
        // A box reaches half its length to either side: a size of 60 at z 100 covers 70 to 130.
        // Without a box the object counts as a single point.
        const float half = box ? box->size.z / 2 : 0;
        s.finishAreaFrom = std::min(s.finishAreaFrom, z - half);
        s.finishAreaTo = std::max(s.finishAreaTo, z + half);
    }
    if (const auto* control = o.Get<PlayerControl>()) {
        s.speed = control->Speed + control->otherSpeed;
        const auto* steer = o.Get<DragSteering>();
        // These references have to be set in the template itself, since nothing has been started
        // that could fill them in.
        s.runnerComplete =
            control->CamPos && control->LastPos && control->Confetti && steer && steer->FirstPos;
    }
    if (const auto* camera = o.Get<FollowCamera>()) {
        s.cameraFollows = static_cast<bool>(camera->FollowObj);
    }
    if (o.Get<CourseEnd>()) {
        s.courseEndZ = z;
    }
    // The name finds the holder of the line, while the tag of the same spelling counts pickups
    // above. The first child stands for the line's item, and an empty holder leaves stackReady
    // false.
    if (o.name == "Stack" && o.childCount() > 0) {
        const auto* item = o.child(0).Get<FollowFrontStack>();
        s.stackReady = item && item->FirstPos && item->InstanObj && item->anim;
    }
    for (int i = 0; i < o.childCount(); ++i) {
        Walk(o.child(i), s);
    }
}

class ShippedCoursesTest : public game_testing::ShellFixture {
protected:
    // Builds course n into the world without starting it, reads it and removes it again. For n = 3
    // the path is levels/level-3-2.
    Survey SurveyCourse(int n) {
        const std::string path = "levels/level-" + std::to_string(n) + "-2";
        engine::Template* t = engine::LoadTemplate(path);
        Survey s;
        // ASSERT macros need a function that returns void, so a failure is recorded here and an
        // empty survey is handed back.
        EXPECT_NE(t, nullptr) << path;
        if (!t) {
            return s;
        }
        auto built = engine::BuildTemplate(*world, *t, {}, *library);
        EXPECT_TRUE(built.ok()) << path << ": " << built.error();
        if (built.ok()) {
            for (SceneObject* root : built.value()) {
                Walk(*root, s);
                // Discarded only after the walk. The survey holds copies of tags and numbers, so
                // it stays valid, and the next course is not built on top of this one.
                world->Discard(*root);
            }
        }
        return s;
    }
};

// The parameter is added in a class of its own, so the plain tests below can use SurveyCourse
// without one.
class EachCourseTest : public ShippedCoursesTest, public ::testing::WithParamInterface<int> {};

TEST_P(EachCourseTest, HasItsRunnerStackCameraAndFinish) {
    const Survey s = SurveyCourse(GetParam());
    EXPECT_TRUE(s.runnerComplete);
    EXPECT_TRUE(s.cameraFollows);
    EXPECT_TRUE(s.stackReady);
    EXPECT_GT(s.pickups, 0);
    EXPECT_GT(s.obstacles, 0);
    EXPECT_TRUE(s.tags.count("FinishObstacle"));
    // A run always ends: past the finish obstacles there is the course's end.
    EXPECT_GT(s.courseEndZ, s.lastFinishObstacleZ);
    // Thrown items fly 30 to 55 units; those thrown at the finish come down on its floor.
    EXPECT_LE(s.finishAreaFrom, s.lastFinishObstacleZ - 7);
    // With the last finish obstacle at z 200, the floor has to begin at 193 or before and reach
    // 255 or beyond.
    EXPECT_GE(s.finishAreaTo, s.lastFinishObstacleZ + 55);
}

// Range leaves out its upper end, hence the + 1: the courses run from 1 to 10.
INSTANTIATE_TEST_SUITE_P(Courses, EachCourseTest, ::testing::Range(1, kCourses + 1));

TEST_F(ShippedCoursesTest, TogetherTheyUseEveryCourseTag) {
    std::set<std::string> used;
    for (int n = 1; n <= kCourses; ++n) {
        const Survey s = SurveyCourse(n);
        // Tags are gathered over all ten courses, so a single course may lack some of them.
        used.insert(s.tags.begin(), s.tags.end());
    }
    for (const char* tag :
         {"Stack", "Obstacle", "FinishObstacle", "WaterBegin", "WaterOut", "Cracker", "Right",
          "Left", "PolisherUp", "PolisherDown", "Polish1", "Finish"}) {
        EXPECT_TRUE(used.count(tag)) << tag;
    }
}

TEST_F(ShippedCoursesTest, DifficultyRisesFromCourseToCourse) {
    // Each course is compared with the one before it. Speed and obstacle count may stay level, but
    // the last finish obstacle has to lie further away each time.
    Survey previous = SurveyCourse(1);
    for (int n = 2; n <= kCourses; ++n) {
        const Survey s = SurveyCourse(n);
        EXPECT_GE(s.speed, previous.speed) << n;
        EXPECT_GT(s.lastFinishObstacleZ, previous.lastFinishObstacleZ) << n << " is longer";
        EXPECT_GE(s.obstacles, previous.obstacles) << n;
        previous = s;
    }
}

// ---- playing them -----------------------------------------------------------------------------

class PlayedCourseTest : public ShippedCoursesTest {
protected:
    // Saves the level, opens scene 2 and taps the start button, so on return the run is already
    // moving.
    void Play(int level) {
        saves.values["level"] = level;
        OpenStore();
        Start(2);
        Tap(540, 480); // start
    }
    /// Runs until the level ends (or a minute of game time has passed).
    void RunToTheEnd() {
        for (int s = 0; s < 60 && !Traced("\"event\":\"level_end\""); ++s) {
            Seconds(1);
        }
    }
    SceneObject& Stack() const { return *world->FindObject("Stack"); }
};

class EachPlayedCourseTest : public PlayedCourseTest, public ::testing::WithParamInterface<int> {};

TEST_P(EachPlayedCourseTest, HandsOffItEndsInSuccessWithOneItemLeft) {
    Play(GetParam());
    RunToTheEnd();
    // The exact count also catches an end that is reported twice, which a plain search of the
    // trace would let through.
    EXPECT_EQ(CountTraced("\"event\":\"level_end\",\"success\":true"), 1);
    EXPECT_TRUE(PlayerControl::Stop);
    EXPECT_EQ(Stack().childCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Courses, EachPlayedCourseTest, ::testing::Range(1, kCourses + 1));

TEST_F(PlayedCourseTest, TheFinishObstaclesEatALongerLineThanAnyCourseGives) {
    Play(1);
    SceneObject& runner = *world->FindObject("Runner");
    // Advances one frame at a time, so the extra items join on the first frame past z 60.
    while (runner.transform().position().z < 60) {
        Frames(1);
    }
    // Thirty more items join at once, behind the last obstacle.
    SceneObject& first = Stack().child(0);
    for (int i = 0; i < 30; ++i) {
        world->Copy(first, &Stack());
    }
    // The 30 copies and the first item make at least 31. A shorter line would prove nothing, so
    // the test stops here if they did not join.
    ASSERT_GE(Stack().childCount(), 31);
    RunToTheEnd();
    EXPECT_EQ(CountTraced("\"event\":\"level_end\",\"success\":true"), 1);
    EXPECT_EQ(Stack().childCount(), 1);
    const float end = world->FindObject("CourseEnd")->transform().position().z;
    // Stopping short of CourseEnd shows that the finish obstacles used up even this line.
    EXPECT_LT(runner.transform().position().z, end) << "the finish obstacles ended it, not the end";
}

} // namespace

// Camera conversions: screen points to world points and back, depth along the view axis, and
// rays through screen points, for cameras turned every way and screens of two shapes.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"

namespace {

using namespace engine;

// Checks that a camera's projection and its inverse agree. Each pose sets the shared screen size
// and builds a one-camera world; points then go from screen to world and back, and rays are held
// against the same world points. Two plain tests, which don't use the poses, pin down the axis
// directions and which camera Main picks. The screen size has to be set before any conversion,
// because screen coordinates are measured in its pixels.
struct Pose {
    const char* name;
    Vec3 position;
    Vec3 euler;
    float fov;
    int width, height;
};

class CameraRoundTripTest : public ::testing::TestWithParam<Pose> {
protected:
    void SetUp() override {
        // A copy by value: the screen is shared by the whole run, so TearDown must put the old
        // size back for the tests that follow.
        saved = Screen::Current();
        Screen::Current().width = GetParam().width;
        Screen::Current().height = GetParam().height;
        SceneObject& o = world.CreateObject("Camera");
        o.transform().SetPosition(GetParam().position);
        o.transform().SetEulerAngles(GetParam().euler);
        camera = &o.Add<Camera>();
        camera->fieldOfView = GetParam().fov;
    }
    void TearDown() override { Screen::Current() = saved; }
    Screen saved;
    World world;
    Camera* camera = nullptr;
};

TEST_P(CameraRoundTripTest, ScreenToWorldAndBackGivesTheSamePointAndDepth) {
    // x and y are pixels, z is depth. {719, 1279} is the far corner pixel of a 720 x 1280 screen
    // and an inner point on the larger ones.
    const Vec3 points[] = {{0, 0, 1}, {360, 640, 5}, {719, 1279, 30}, {100, 1000, 0.5f}};
    for (const Vec3& p : points) {
        const Vec3 world = camera->ScreenToWorldPoint(p);
        const Vec3 back = camera->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
        EXPECT_NEAR(back.z, p.z, 1e-3f);
        // Depth is the distance along the view axis, not to the eye.
        const Vec3 eye = camera->transform().position();
        EXPECT_NEAR(glm::dot(world - eye, camera->transform().forward()), p.z, 1e-3f);
    }
}

TEST_P(CameraRoundTripTest, RayThroughAScreenPointMeetsTheWorldPointsBehindIt) {
    const Vec2 screen{200, 900};
    const Ray ray = camera->ScreenPointToRay(screen);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    for (float depth : {2.0f, 12.0f}) {
        // Both depths must lie beyond the near plane, where the ray starts, or toTarget would
        // point backwards.
        const Vec3 target = camera->ScreenToWorldPoint({screen.x, screen.y, depth});
        const Vec3 toTarget = glm::normalize(target - ray.origin);
        // The dot product of two unit vectors is the cosine of the angle between them; 1e-4 short
        // of 1 allows about 0.8 degrees.
        EXPECT_NEAR(glm::dot(toTarget, ray.direction), 1.0f, 1e-4f);
    }
    const float nearDepth =
        glm::dot(ray.origin - camera->transform().position(), camera->transform().forward());
    EXPECT_NEAR(nearDepth, camera->nearClip, 1e-4f) << "rays start on the near plane";
}

INSTANTIATE_TEST_SUITE_P(
    Poses, CameraRoundTripTest,
    ::testing::Values(Pose{"Unturned", {0, 0, 0}, {0, 0, 0}, 60, 720, 1280},
                      Pose{"LevelRig", {0, 4, -20.64f}, {5, 0, 0}, 45, 720, 1280},
                      Pose{"TurnedAllWays", {3, -2, 7}, {30, 120, 10}, 75, 1080, 1920},
                      Pose{"LookingDownOnATablet", {0, 1.9f, 1.3f}, {80, 0, 0}, 40, 1536, 2048}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraTest, LooksAlongPlusZWithPlusXToTheRightAndYUp) {
    World world;
    Camera& camera = world.CreateObject("Camera").Add<Camera>();
    const Screen& s = Screen::Current();
    const Vec3 centre = camera.WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, s.width * 0.5f, 1e-3f);
    EXPECT_NEAR(centre.y, s.height * 0.5f, 1e-3f);
    EXPECT_GT(camera.WorldToScreenPoint({1, 0, 10}).x, centre.x);
    EXPECT_GT(camera.WorldToScreenPoint({0, 1, 10}).y, centre.y);
    EXPECT_LT(camera.WorldToScreenPoint({0, 0, -10}).z, 0) << "behind the camera";
}

TEST(CameraTest, MainPrefersTheCameraTaggedMainCamera) {
    World world;
    // Made before the tagged camera, so picking simply the first one would fail the check below.
    Camera& first = world.CreateObject("A").Add<Camera>();
    SceneObject& tagged = world.CreateObject("B");
    tagged.tag = "MainCamera";
    Camera& main = tagged.Add<Camera>();
    EXPECT_EQ(Camera::Main(), &main);
    main.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &first);
}

} // namespace

// Dragging a trophy by pointer input in a small room built in code: a camera looking along +z,
// a pane the drag rays meet 3 units nearer the camera than the trophy's place, a shelf with
// that one place, and a real trophy in front of the pane.
#include "game/trophy_room/TrophyRoomFixture.h"

#include "engine/content/Template.h"

namespace {

using namespace DragAndDrop;

constexpr engine::Vec3 kPlace{0, 1, 5};
// 5 - 3 = 2, so a held trophy stays 3 units away from its place in depth, however well it is
// aimed.
constexpr float kPaneZ = kPlace.z - 3; // the front face the rays meet
// At z 0, between the camera at -10 and the pane at 2, so a ray aimed at the trophy meets it
// before the pane.
constexpr engine::Vec3 kStart{-2, 0, 0};

class TrophyDragTest : public trophy_testing::TrophyRoomFixture {
protected:
    // Builds the room before any trophy exists. ScreenOf needs the CameraManager instance, and the
    // place is put under the shelf before the ShelfController is added, so the child is already
    // there when the controller looks for its places.
    void SetUp() override {
        TrophyRoomFixture::SetUp();
        engine::SceneObject& camera =
            world->CreateObject("Camera", {0, 0, -10}, engine::IdentityRotation());
        camera.Add<engine::Camera>().fieldOfView = 45;
        camera.Add<CameraManager>();
        // The box is 0.1 thick and centred at 2.05, which puts its front face at 2.05 - 0.05 = 2,
        // exactly kPaneZ.
        engine::SceneObject& pane =
            world->CreateObject("Pane", {0, 0, kPaneZ + 0.05f}, engine::IdentityRotation());
        pane.Add<engine::BoxCollider>().size = {40, 40, 0.1f};
        engine::SceneObject& shelfObject = world->CreateObject("Shelf");
        world->CreateObject("Place", kPlace, engine::IdentityRotation(), &shelfObject);
        shelfObject.Add<ShelfController>();
    }

    /// Puts trophy `template` at `start` and sets it up as the trophy of `number`.
    DraggableObject& MakeTrophy(int number, engine::Vec3 start = kStart, int templateNumber = 1) {
        // The number decides which place the trophy belongs to, while templateNumber only picks
        // the model. MakeTrophy(5) therefore gives trophy 5 with the model of template 1.
        engine::Template* t =
            engine::LoadTemplate("_drag-and-drop/_objects/" + std::to_string(templateNumber));
        EXPECT_NE(t, nullptr);
        engine::SceneObject* made = engine::Instantiate(*t, start, engine::IdentityRotation());
        EXPECT_NE(made, nullptr);
        _trophy = made->Get<DraggableObject>();
        // Records the ghost's state inside the callback, because the order of hiding and reporting
        // can no longer be told afterwards.
        _trophy->Construct(number, [this] {
            ++successes;
            ghostShownAtSuccess = Ghost().activeSelf();
        });
        Frames(1);
        return *_trophy;
    }
    DraggableObject& Trophy() const { return *_trophy; }
    // Child 0 of a place is its label and child 1 the trophy copy.
    engine::SceneObject& Ghost() const { return shelf().placePoints[0]->object().child(1); }
    // Transforms the collider's local centre on each call, so the point follows a trophy that has
    // been moved or scaled. It must be read again after a drag.
    engine::Vec3 Middle() const {
        const engine::SceneObject& t = _trophy->object();
        return t.transform().TransformPoint(t.Get<engine::BoxCollider>()->center);
    }
    /// Presses the trophy, drags it to where the ray meets the pane at (x, y) and lets go.
    void DragTo(float x, float y) { Drag(ScreenOf(Middle()), ScreenOf({x, y, kPaneZ})); }
    // A frame need not contain a physics step, so this runs frames until the step counter changes
    // instead of trusting a fixed number of them.
    void WaitForAPhysicsStep() {
        const uint64_t before = world->time.physicsStepCount();
        while (world->time.physicsStepCount() == before) {
            Frames(1);
        }
    }

    int successes = 0;
    // Starts as true so that a callback that never runs cannot pass for a ghost hidden in time.
    bool ghostShownAtSuccess = true;

private:
    engine::Ref<DraggableObject> _trophy;
};

struct ReleaseCase {
    const char* name;
    float dx, dy; // from the place, in x and y
    bool placed;
};

class ReleaseDistanceTest : public TrophyDragTest,
                            public ::testing::WithParamInterface<ReleaseCase> {};

// The held trophy is at z 2 and the place at z 5, so their full distance is never below 3. A
// release can only count if depth is ignored. The lowest target has y 1 - 0.49 = 0.51, above the
// starting height of 0, so the height limit does not disturb these cases.
TEST_P(ReleaseDistanceTest, CountsOnlyXAndY) {
    const ReleaseCase& c = GetParam();
    MakeTrophy(1);
    const engine::Vec3 target{kPlace.x + c.dx, kPlace.y + c.dy, kPaneZ};
    Pointer(engine::PointerAction::Kind::Down, ScreenOf(Middle()));
    Frames(3);
    Pointer(engine::PointerAction::Kind::Move, ScreenOf(target));
    Frames(3);
    EXPECT_TRUE(glm::length(Trophy().transform().position() - target) < 1e-3f)
        << "held 3 units nearer the camera than the place";
    Pointer(engine::PointerAction::Kind::Up, ScreenOf(target));
    Frames(1);
    // The extra 0.05 seconds takes the check past the end of the glide, whether it leads to the
    // place or back to the start.
    Seconds(DraggableObject::kGlideSeconds + 0.05f);
    const engine::Vec3 now = Trophy().transform().position();
    if (c.placed) {
        // A placed trophy rests 0.05 above the origin of its place, not on it.
        EXPECT_TRUE(glm::length(now - (kPlace + engine::Vec3(0, 0.05f, 0))) < 1e-4f)
            << now.x << " " << now.y << " " << now.z;
        EXPECT_EQ(successes, 1);
        EXPECT_FALSE(Ghost().activeSelf());
    } else {
        EXPECT_TRUE(glm::length(now - kStart) < 1e-4f) << now.x << " " << now.y << " " << now.z;
        EXPECT_EQ(successes, 0);
        EXPECT_TRUE(Ghost().activeSelf());
    }
}

// The cases close in on a radius of 0.5. 0.3465 on both axes is a distance of about 0.49 and is
// accepted; 0.3606 on both is about 0.51 and is refused. In that last case each axis alone is
// below 0.5, so a check per axis would wrongly accept it.
INSTANTIATE_TEST_SUITE_P(
    Table, ReleaseDistanceTest,
    ::testing::Values(ReleaseCase{"InXJustInside", 0.49f, 0, true},
                      ReleaseCase{"InXJustOutside", 0.51f, 0, false},
                      ReleaseCase{"BelowJustInside", 0, -0.49f, true},
                      ReleaseCase{"DiagonalJustInside", 0.3465f, 0.3465f, true},
                      ReleaseCase{"DiagonalJustOutside", -0.3606f, 0.3606f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrophyDragTest, TheGhostDisappearsOnlyWhenTheGlideEnds) {
    MakeTrophy(1);
    DragTo(kPlace.x + 0.2f, kPlace.y);
    // Looks 0.05 seconds before the glide ends; the 0.1 seconds that follow lead to about 0.05
    // after it.
    Seconds(DraggableObject::kGlideSeconds - 0.05f);
    EXPECT_TRUE(Ghost().activeSelf());
    EXPECT_EQ(successes, 0);
    Seconds(0.1f);
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(ghostShownAtSuccess) << "hidden by the time onSuccess is raised";
}

// The held height is the larger of the starting height and the height where the ray meets the
// pane: 0.2 gives 1.5, and 2.5 gives 2.5. Only y is limited, so x still follows the finger to 1.
TEST_F(TrophyDragTest, NeverSinksBelowItsStartingHeight) {
    const engine::Vec3 raised{-2, 1.5f, 0};
    MakeTrophy(1, raised);
    Pointer(engine::PointerAction::Kind::Down, ScreenOf(Middle()));
    Frames(3);
    ASSERT_TRUE(Trophy().isHeld());
    Pointer(engine::PointerAction::Kind::Move, ScreenOf({1, 0.2f, kPaneZ}));
    Frames(3);
    EXPECT_NEAR(Trophy().transform().position().x, 1, 1e-3);
    EXPECT_FLOAT_EQ(Trophy().transform().position().y, 1.5f) << "over a lower surface";
    Pointer(engine::PointerAction::Kind::Move, ScreenOf({1, 2.5f, kPaneZ}));
    Frames(3);
    EXPECT_NEAR(Trophy().transform().position().y, 2.5f, 1e-3) << "over a higher one it rises";
}

TEST_F(TrophyDragTest, AFingerThatSlidesOntoTheTrophyPicksItUp) {
    MakeTrophy(1);
    // Lands on the pane at x 3, well away from the trophy at x -2. The finger stays down from here
    // on, so the later pick-up comes from a move and not from a new press.
    Pointer(engine::PointerAction::Kind::Down, ScreenOf({3, -2, kPaneZ}));
    Frames(6);
    EXPECT_FALSE(Trophy().isHeld()) << "a press on the pane picks nothing up";
    EXPECT_TRUE(glm::length(Trophy().transform().position() - kStart) < 1e-5f);
    Pointer(engine::PointerAction::Kind::Move, ScreenOf(Middle()));
    Frames(1);
    // The pick-up is looked for only after a physics step, as a single frame may pass without one.
    WaitForAPhysicsStep();
    EXPECT_TRUE(Trophy().isHeld());
    Pointer(engine::PointerAction::Kind::Move, ScreenOf({1, 1, kPaneZ}));
    Frames(3);
    EXPECT_NEAR(Trophy().transform().position().x, 1, 1e-3);
}

TEST_F(TrophyDragTest, HeldTrophyLetsTheRaysThroughAndGrows) {
    MakeTrophy(1);
    auto* collider = Trophy().object().Get<engine::Collider>();
    Pointer(engine::PointerAction::Kind::Down, ScreenOf(Middle()));
    Frames(3);
    Seconds(DraggableObject::kScaleSeconds + 0.05f);
    // With its collider on, the held trophy would stop the very rays that have to reach the pane
    // behind it.
    EXPECT_FALSE(collider->enabled());
    EXPECT_FLOAT_EQ(Trophy().transform().localScale().x, DraggableObject::kHeldScale);
    // The release is about 2 units from the place in x, so this checks that the collider and size
    // come back on a trophy that returns, not on a placed one.
    Pointer(engine::PointerAction::Kind::Up, ScreenOf(Middle()));
    Frames(1);
    Seconds(DraggableObject::kScaleSeconds + 0.05f);
    EXPECT_TRUE(collider->enabled());
    EXPECT_FLOAT_EQ(Trophy().transform().localScale().x, 1.0f);
}

TEST_F(TrophyDragTest, WithoutAPlaceTheTrophyGoesBackAndStaysDraggable) {
    MakeTrophy(5); // the shelf has a place for trophy 1 only
    EXPECT_EQ(Trophy().place(), nullptr);
    // Aimed exactly at the place of trophy 1, where a matching trophy would be accepted; only the
    // number stands in the way.
    DragTo(kPlace.x, kPlace.y);
    Seconds(DraggableObject::kGlideSeconds + 0.05f);
    EXPECT_TRUE(glm::length(Trophy().transform().position() - kStart) < 1e-4f);
    EXPECT_EQ(successes, 0);
    // A new press shows that the failed drag left the trophy ready to be picked up again.
    Pointer(engine::PointerAction::Kind::Down, ScreenOf(Middle()));
    Frames(3);
    EXPECT_TRUE(Trophy().isHeld());
}

TEST_F(TrophyDragTest, ACopyThatWasNeverSetUpIgnoresTheFinger) {
    MakeTrophy(1);
    // The shelf's copy of the same trophy stands at the place; make it reachable.
    engine::SceneObject& copy = Ghost();
    // Moves the copy in front of the pane, so that a press can reach it. Construct was never
    // called on it, and that alone must keep it still.
    copy.transform().SetPosition({2, 0, 0});
    Pointer(engine::PointerAction::Kind::Down, ScreenOf({2, 0.3f, 0}));
    Frames(3);
    Pointer(engine::PointerAction::Kind::Move, ScreenOf({-1, 1, kPaneZ}));
    Frames(3);
    EXPECT_FALSE(copy.Get<DraggableObject>()->isHeld());
    EXPECT_TRUE(glm::length(copy.transform().position() - engine::Vec3(2, 0, 0)) < 1e-5f);
}

} // namespace

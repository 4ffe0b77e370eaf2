// Placing the objects the shattering reveals: a cup that the finger drags across the screen in
// front of the camera rig, and its place on a shelf. Presses reach the cup as they do in the
// game, through pointer routing and a ray from the camera onto its collider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "game/level/DraggableObject.h"
#include "game/level/LevelPartsFixture.h"
#include "game/shell/CameraManager.h"
#include "game/shell/LevelManager.h"

namespace {

using level_testing::Near;
using Kind = engine::PointerAction::Kind;

// The start lies about 6.4 units from the place, 4 across and 5 up, far outside the drop distance
// of 1.5, so a cup let go near its start counts as a miss.
constexpr engine::Vec3 kStart{-2, -3, 0};
constexpr engine::Vec3 kPlace{2, 2, 0};

// Holds a world with one cup, its place on a shelf and a camera that turns world points into
// screen points. Tests either send pointer events through the input, UI and physics systems or
// call the cup's drag operations directly with DropAt, then let Glide run the movement out.
class DraggableObjectTest : public level_testing::LevelPartsFixture {
protected:
    void SetUp() override {
        LevelPartsFixture::SetUp();
        engine::Screen::Current().width = 1080;
        engine::Screen::Current().height = 1920;
        world->AddSystem(std::make_unique<engine::InputSystem>(), engine::InputSystem::kOrder);
        auto& ui =
            world->AddSystem(std::make_unique<engine::UiSystem>(*world), engine::UiSystem::kOrder);
        world->AddSystem(std::make_unique<engine::PhysicsSystem>(*world), 100);
        // The picker looks up the main camera at each press, not here, so it can be set before the
        // rig exists. Without a camera, or when the ray hits nothing, it returns null and the
        // press has no world target.
        ui.SetWorldPicker([](engine::Vec2 screenPoint) -> engine::SceneObject* {
            engine::Camera* camera = engine::Camera::Main();
            auto hit = camera ? engine::Physics::Raycast(camera->ScreenPointToRay(screenPoint))
                              : std::nullopt;
            return hit && hit->collider ? &hit->collider->object() : nullptr;
        });

        Make("LevelManager").Add<BriskTemplate::LevelManager>();
        engine::SceneObject& rigObject = Make("Rig");
        rigObject.tag = "MainCamera";
        rigObject.transform().SetPosition({0, 0, -10});
        camera = &rigObject.Add<engine::Camera>();
        rigObject.Add<BriskTemplate::CameraManager>();

        // These match the three zeros the base fixture puts in chosenColors, which is why DropTest
        // can expect a successful level_end. With an amount of 1, a single placement is enough to
        // have the level judged.
        pm->requiredColors = {0, 0, 0};
        pm->draggableObjectAmount = 1;
        shelf = &Make("Shelf");
        cup = &Cup(kStart, kPlace);
        Frames(1);
    }

    // The place is a child of the shelf while the cup has no parent, so a test can tell a placed
    // cup by its parent. Every cup made here adds to the same begins and ends counters.
    DraggableObject& Cup(engine::Vec3 at, engine::Vec3 placeAt) {
        engine::SceneObject& place = Make("Place", shelf);
        place.transform().SetPosition(placeAt);
        engine::SceneObject& o = Make("Cup");
        o.transform().SetPosition(at);
        o.Add<engine::BoxCollider>();
        DraggableObject& d = o.Add<DraggableObject>();
        d.dragPlace = &place;
        d.OnBeginDrag.AddListener([this] { ++begins; });
        d.OnEndDrag.AddListener([this] { ++ends; });
        return d;
    }

    engine::Vec3 Screen(engine::Vec3 world) const { return camera->WorldToScreenPoint(world); }
    engine::Vec2 ScreenXY(engine::Vec3 world) const {
        const engine::Vec3 p = Screen(world);
        return {p.x, p.y};
    }
    engine::Vec3 At(const DraggableObject& d) const { return d.transform().position(); }
    // Queues one pointer event and runs a frame so that it is handled before the next one. Each
    // call therefore also moves game time on by 0.05 s.
    void Pointer(Kind kind, engine::Vec2 at, int id = 0) {
        engine::Input::Current().QueuePointer({kind, id, at, true});
        Frames(1);
    }
    /// Drops `d` at a world point through its public operations, as a release there would.
    void DropAt(DraggableObject& d, engine::Vec3 where) {
        // No frame runs between these calls, so the drop is judged exactly at `where`. The cup has
        // only begun its glide on return; call Glide before checking where it rests.
        d.BeginDrag();
        d.transform().SetPosition(where);
        d.EndDrag();
    }
    // Adds one frame to the glide time, so rounding to whole frames cannot leave the glide a step
    // short.
    void Glide() { Seconds(DraggableObject::kGlideSeconds + 0.05f); }
    // Counts level_end events whether they report success or failure.
    int Judgements() const { return CountTraced("\"event\":\"level_end\""); }

    engine::Camera* camera = nullptr;
    engine::SceneObject* shelf = nullptr;
    DraggableObject* cup = nullptr;
    int begins = 0;
    int ends = 0;
};

// ---- where a drop lands ----------------------------------------------------------------

struct DropCase {
    const char* name;
    engine::Vec3 fromPlace; // where the cup is dropped, relative to its place
    bool placed;
};

class DropTest : public DraggableObjectTest, public ::testing::WithParamInterface<DropCase> {};

// isPlaced is read before Glide because the outcome is settled at the release, not on arrival. A
// placed cup moves under the shelf and its place is hidden; a missed one keeps no parent and
// leaves the place showing.
TEST_P(DropTest, NearEnoughGlidesInOtherwiseBack) {
    const DropCase& c = GetParam();
    engine::SceneObject& place = *cup->dragPlace;
    DropAt(*cup, kPlace + c.fromPlace);
    EXPECT_EQ(cup->isPlaced, c.placed);
    Glide();
    if (c.placed) {
        EXPECT_TRUE(Near(At(*cup), kPlace));
        EXPECT_EQ(cup->object().parent(), shelf);
        EXPECT_FALSE(place.activeSelf());
        EXPECT_EQ(pm->draggedObjectAmount, 1);
        EXPECT_EQ(CountTraced("\"event\":\"level_end\",\"success\":true"), 1);
    } else {
        EXPECT_TRUE(Near(At(*cup), kStart));
        EXPECT_EQ(cup->object().parent(), nullptr);
        EXPECT_TRUE(place.activeSelf());
        EXPECT_EQ(pm->draggedObjectAmount, 0);
        EXPECT_EQ(Judgements(), 0);
    }
}

// The distance must be strictly below 1.5 and is measured in x and y only. (0.9, -1.1) is about
// 1.42 away and is placed, (1.1, 1.1) is about 1.56 away and is not, and (0, 1, 40) counts as 1.
// The boundary case is exact, since 2 + 1.5 has no rounding in floating point.
INSTANTIATE_TEST_SUITE_P(Drops, DropTest,
                         ::testing::Values(DropCase{"JustInside", {1.49f, 0, 0}, true},
                                           DropCase{"ExactlyAtTheDistance", {1.5f, 0, 0}, false},
                                           DropCase{"DiagonalInside", {0.9f, -1.1f, 0}, true},
                                           DropCase{"DiagonalOutside", {1.1f, 1.1f, 0}, false},
                                           DropCase{"FarInDepthOnly", {0, 1, 40}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the finger ----------------------------------------------------------------------------

TEST_F(DraggableObjectTest, FollowsTheFingerAtItsDepthKeepingItsGrip) {
    // The press is 30 pixels right of the cup's centre and 20 below it in y, so a cup that jumped
    // to centre itself under the finger would be noticed.
    const engine::Vec2 grip = ScreenXY(kStart) + engine::Vec2(30, -20);
    const float depth = Screen(kStart).z;
    Pointer(Kind::Down, grip);
    ASSERT_TRUE(cup->isBeingDragged);
    EXPECT_EQ(begins, 1);
    const engine::Vec2 to = grip + engine::Vec2(200, 300);
    for (int i = 1; i <= 5; ++i) {
        Pointer(Kind::Move, grip + (to - grip) * (static_cast<float>(i) / 5));
    }
    const engine::Vec3 seen = Screen(At(*cup));
    // The centre must keep its offset from the finger: the grip added (30, -20), so the cup is
    // expected at the finger's last point minus that.
    EXPECT_NEAR(seen.x, to.x - 30, 0.5f);
    EXPECT_NEAR(seen.y, to.y + 20, 0.5f);
    EXPECT_NEAR(seen.z, depth, 1e-3f);
    Pointer(Kind::Up, to);
    EXPECT_FALSE(cup->isBeingDragged);
    EXPECT_EQ(ends, 1);
    Glide();
    EXPECT_TRUE(Near(At(*cup), kStart)); // released far from its place
}

TEST_F(DraggableObjectTest, DraggedOntoItsPlaceByTheFingerItIsPlacedAndReported) {
    const engine::Vec2 from = ScreenXY(kStart);
    // The finger takes the cup by its centre and lets go 8 and 5 pixels off the place, so only the
    // glide can bring it exactly onto kPlace.
    const engine::Vec2 to = ScreenXY(kPlace) + engine::Vec2(8, 5);
    Pointer(Kind::Down, from);
    for (int i = 1; i <= 10; ++i) {
        Pointer(Kind::Move, from + (to - from) * (static_cast<float>(i) / 10));
    }
    Pointer(Kind::Up, to);
    ASSERT_TRUE(cup->isPlaced);
    Glide();
    EXPECT_TRUE(Near(At(*cup), kPlace));
    EXPECT_EQ(pm->draggedObjectAmount, 1);
    EXPECT_EQ(Judgements(), 1);
}

// The drag belongs to the finger that began it: finger 1 pressing and lifting on the cup fires
// neither event, and only the release of finger 0 ends the drag.
TEST_F(DraggableObjectTest, SecondFingerOnTheHeldObjectDoesNotDropIt) {
    Pointer(Kind::Down, ScreenXY(kStart), 0);
    Pointer(Kind::Down, ScreenXY(kStart), 1);
    Pointer(Kind::Up, ScreenXY(kStart), 1);
    EXPECT_TRUE(cup->isBeingDragged);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 0);
    Pointer(Kind::Up, ScreenXY(kStart), 0);
    EXPECT_EQ(ends, 1);
}

// ---- returns and repeats ---------------------------------------------------------------------

TEST_F(DraggableObjectTest, AlwaysReturnsToWhereItStoodBeforeItsFirstDrag) {
    DropAt(*cup, {10, 10, 0});
    Seconds(0.25f);
    const engine::Vec3 halfway = At(*cup);
    // Makes sure the glide is still under way after five frames; otherwise the next drag would
    // begin at home and prove nothing about the remembered start.
    ASSERT_FALSE(Near(halfway, kStart, 0.5f));
    // Caught on its way back, it leaves from there; missed again, it still goes home.
    cup->BeginDrag();
    Frames(2);
    cup->transform().SetPosition({-8, 8, 0});
    cup->EndDrag();
    Glide();
    EXPECT_TRUE(Near(At(*cup), kStart));
    // The second drag began partway home, yet dragStartPosition still holds the first start.
    // Recording it anew at each drag would leave the cup stranded at the halfway point.
    EXPECT_TRUE(Near(cup->dragStartPosition, kStart));
    DropAt(*cup, {0, -9, 0});
    Glide();
    EXPECT_TRUE(Near(At(*cup), kStart));
}

TEST_F(DraggableObjectTest, PlacedObjectIgnoresEveryPress) {
    DropAt(*cup, kPlace);
    // isPlaced is already set during the glide, so this drag must be refused and begins stays at
    // 1.
    cup->BeginDrag(); // while it glides in
    Glide();
    ASSERT_EQ(begins, 1);
    ASSERT_EQ(ends, 1);
    Pointer(Kind::Down, ScreenXY(kPlace));
    Pointer(Kind::Move, ScreenXY(kPlace) + engine::Vec2(300, 0));
    Pointer(Kind::Up, ScreenXY(kPlace) + engine::Vec2(300, 0));
    // Calls the operations directly as well, so the refusal has to come from the object itself and
    // not just from the pointer routing.
    cup->BeginDrag();
    cup->EndDrag();
    Frames(2);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(cup->isBeingDragged);
    EXPECT_TRUE(Near(At(*cup), kPlace));
    EXPECT_EQ(pm->draggedObjectAmount, 1);
    EXPECT_EQ(Judgements(), 1);
}

TEST_F(DraggableObjectTest, LevelIsJudgedOnTheLastPlacementOnly) {
    std::vector<DraggableObject*> cups{cup, &Cup({-2, 0, 0}, {4, 0, 0}),
                                       &Cup({-2, 3, 0}, {6, 3, 0})};
    // Raised before the first drop, because with the 1 from SetUp the first placement would
    // already have the level judged.
    pm->draggableObjectAmount = 3;
    Frames(1);
    for (size_t i = 0; i < cups.size(); ++i) {
        // Each cup is dropped exactly on its own place. The count goes 1, 2, 3 while the number of
        // judgements goes 0, 0, 1.
        DropAt(*cups[i], cups[i]->dragPlace->transform().position());
        Glide();
        EXPECT_EQ(pm->draggedObjectAmount, static_cast<int>(i) + 1);
        EXPECT_EQ(Judgements(), i + 1 == cups.size() ? 1 : 0) << i;
    }
}

} // namespace

// The shelf of the shipped room: plates and labels, collected trophies and ghosts by the saved
// level, the one-instance rule across reloads, and the content rule that every trophy needs a
// place.
#include "game/trophy_room/TrophyRoomFixture.h"

#include "engine/content/Template.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/WorldText.h"
#include "support/TempContent.h"

namespace {

using namespace DragAndDrop;
using trophy_testing::TrophyRoomFixture;

class ShelfTest : public TrophyRoomFixture {};

/// Whether every renderer of a place's trophy copy shows ghosts of its designer colours.
struct CopyLook {
    // Both flags start true and a material slot can only turn them off, so one wrong slot in one
    // renderer is enough. A copy without renderers would keep both true, which is why LookOf
    // reports an empty list as a failure.
    bool ghost = true;
    bool real = true;
};
CopyLook LookOf(const engine::SceneObject& copy) {
    CopyLook look;
    std::vector<engine::Renderer*> renderers;
    copy.GetAllInChildren<engine::Renderer>(renderers, true);
    EXPECT_FALSE(renderers.empty());
    for (engine::Renderer* r : renderers) {
        const auto& designed = r->designerMaterials();
        const auto& shown = r->sharedMaterials();
        EXPECT_EQ(shown.size(), designed.size());
        // Stops at the shorter list, so a size mismatch, already reported above, does not read
        // past the end of either one.
        for (size_t j = 0; j < shown.size() && j < designed.size(); ++j) {
            const engine::Color want = designed[j]->color();
            const engine::Color got = shown[j]->color();
            // Alpha is left out here because it is the one colour channel a ghost changes; it is
            // compared with kGhostAlpha separately.
            const bool sameRgb = std::abs(want.r - got.r) < 1e-6f &&
                                 std::abs(want.g - got.g) < 1e-6f &&
                                 std::abs(want.b - got.b) < 1e-6f;
            look.ghost = look.ghost && sameRgb && shown[j]->shader == "transparent" &&
                         shown[j]->transparent && std::abs(got.a - PlacePoint::kGhostAlpha) < 1e-6f;
            // Compares pointers, not colours: a collected trophy must show the very materials it
            // was designed with, and a duplicate with equal values would not count.
            look.real = look.real && shown[j] == designed[j].get();
        }
    }
    return look;
}

struct ShelfCase {
    const char* name;
    int level;
    // Zero-based index into placePoints, and so also the number of collected trophies. With 6,
    // indices 0 to 5 (places 1 to 6) show real colours and index 6 (place 7) is the first ghost.
    int firstGhost; // places before it show collected trophies
};

class ShelfLevelTest : public ShelfTest, public ::testing::WithParamInterface<ShelfCase> {};

TEST_P(ShelfLevelTest, CollectedPlacesKeepTheirColoursAndTheRestAreGhosts) {
    StartRoom(GetParam().level);
    // Asserted rather than expected, because the loop below indexes all 24 places.
    ASSERT_EQ(shelf().placePoints.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE("place " + std::to_string(i));
        PlacePoint& place = *shelf().placePoints[static_cast<size_t>(i)];
        EXPECT_EQ(place.level, i + 1);
        // The label has to be child 0, since it is looked up by that index on the next line.
        ASSERT_EQ(place.object().childCount(), 2);
        const auto* label = place.object().child(0).GetInChildren<engine::WorldText>(true);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "LEVEL " + std::to_string(i + 1));
        EXPECT_FLOAT_EQ(label->fontSize, 0.9f);
        engine::SceneObject& copy = *place.trophyCopy();
        EXPECT_TRUE(engine::ApproxEqual(copy.transform().localPosition(), {0, 0.02f, 0}));
        const CopyLook look = LookOf(copy);
        if (i < GetParam().firstGhost) {
            EXPECT_TRUE(look.real) << "collected trophies keep their materials";
        } else {
            EXPECT_TRUE(look.ghost) << "the designer's colours at alpha 0.2, ghost shader";
        }
    }
}

// The number of collected places is (level - 1) modulo 24: level 7 gives 6, level 24 gives 23, and
// level 25 gives 24 modulo 24, which is 0, so the shelf starts again with ghosts only.
INSTANTIATE_TEST_SUITE_P(Table, ShelfLevelTest,
                         ::testing::Values(ShelfCase{"FirstLevelAllGhosts", 1, 0},
                                           ShelfCase{"LevelSevenSixCollected", 7, 6},
                                           ShelfCase{"LevelTwentyFourOneGhost", 24, 23},
                                           ShelfCase{"LevelTwentyFiveStartsAgain", 25, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShelfTest, AnOpaqueRedTrophyBecomesARedGhost) {
    StartRoom(1);
    // The apple (trophy 8) is red in its first material.
    engine::SceneObject& apple = *shelf().placePoints[7]->trophyCopy();
    auto* renderer = apple.GetInChildren<engine::Renderer>(true);
    ASSERT_NE(renderer, nullptr);
    const engine::Material& designed = *renderer->designerMaterials()[0];
    // These three assertions fix the starting point: a lit, opaque, red material. If the design
    // were already transparent, the checks on the ghost could pass without any conversion having
    // happened.
    ASSERT_EQ(designed.shader, "lit");
    ASSERT_GT(designed.color().r, 0.8f);
    ASSERT_EQ(designed.color().a, 1.0f);
    const engine::Material& ghost = *renderer->sharedMaterials()[0];
    EXPECT_EQ(ghost.shader, "transparent");
    EXPECT_EQ(ghost.color(),
              engine::Color(designed.color().r, designed.color().g, designed.color().b, 0.2f));
    EXPECT_EQ(designed.color().a, 1.0f) << "the shared material itself is left alone";
}

// The newest component takes over the static instance. An older one that is destroyed later may
// clear the instance only while it still points to itself; otherwise the room would lose its live
// shelf or camera. The last part checks the other half of the rule: when the current holder goes,
// the instance becomes empty.
TEST_F(ShelfTest, AnOldShelfGoingNeverClearsTheNewOnesInstance) {
    StartRoom(3);
    // Kept as plain pointers because the instance moves on to the newer objects below. They are
    // used only to destroy the old objects and must not be touched after the next frame.
    ShelfController* old = ShelfController::instance.Get();
    CameraManager* oldCamera = CameraManager::instance.Get();
    ASSERT_NE(old, nullptr);
    ASSERT_NE(oldCamera, nullptr);
    // A second shelf and camera come into being while the first ones are still there.
    engine::SceneObject& other = world->CreateObject("OtherShelf");
    ShelfController& newer = other.Add<ShelfController>();
    engine::SceneObject& otherCamera = world->CreateObject("OtherCamera");
    otherCamera.Add<engine::Camera>();
    CameraManager& newerCamera = otherCamera.Add<CameraManager>();
    EXPECT_EQ(ShelfController::instance.Get(), &newer);
    EXPECT_EQ(CameraManager::instance.Get(), &newerCamera);
    engine::Destroy(&old->object());
    engine::Destroy(&oldCamera->object());
    // Gives the destruction a frame to take effect, so the checks see the state after the old
    // components are gone.
    Frames(1);
    EXPECT_EQ(ShelfController::instance.Get(), &newer);
    EXPECT_EQ(CameraManager::instance.Get(), &newerCamera);
    engine::Destroy(&other);
    engine::Destroy(&otherCamera);
    Frames(1);
    EXPECT_FALSE(ShelfController::instance);
    EXPECT_FALSE(CameraManager::instance);
}

TEST_F(ShelfTest, AReloadedRoomKeepsItsOwnShelfAndCamera) {
    StartRoom(3);
    // Loads the scene that StartRoom opened once more, so an outgoing and an incoming shelf and
    // camera compete for the same instances as in a real reload.
    world->LoadScene(1);
    Frames(2);
    ASSERT_TRUE(ShelfController::instance.IsLive());
    ASSERT_TRUE(CameraManager::instance.IsLive());
    EXPECT_EQ(ShelfController::instance->placePoints.size(), 24u);
    EXPECT_NE(trophy().place(), nullptr) << "the new trophy found its place on the new shelf";
}

struct RuleCase {
    const char* name;
    const char* file;
    // A part of the error text, not all of it: the path of the object, its component and the start
    // of the message.
    const char* expected;
};

class ContentRuleTest : public ShelfTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ContentRuleTest, IsReportedWithTheObjectThatBreaksIt) {
    testing_support::TempContent content;
    content.Write("room", GetParam().file);
    // Written for both cases though only the second refers to it. With the picture available, the
    // number of pictures is the only thing wrong in that file.
    content.Write("picture", R"({ "kind": "sprite", "shape": "star" })");
    engine::AssetLibrary& fixtureLibrary = content.library();
    engine::RegisterSpriteKind(fixtureLibrary);
    engine::Template* t = fixtureLibrary.Get<engine::Template>("room");
    ASSERT_NE(t, nullptr);
    auto built = engine::BuildTemplate(*world, *t, {}, fixtureLibrary);
    // Makes the fixture's own library the current one before the result is asserted, because a
    // failing ASSERT returns at once and would skip this.
    engine::AssetLibrary::SetCurrent(library.get());
    ASSERT_FALSE(built) << "the file must create nothing";
    EXPECT_NE(built.error().find(GetParam().expected), std::string::npos) << built.error();
}

// The first shelf has the children A and B, so the message must count 2 places. The second lists
// the same valid picture twice, one short of the 3 that are needed.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentRuleTest,
    ::testing::Values(RuleCase{"ShortShelf",
                               R"({ "name": "Room", "children": [ { "name": "Shelf",
                      "components": [ { "type": "ShelfController" } ],
                      "children": [ { "name": "A" }, { "name": "B" } ] } ] })",
                               "/Room/Shelf: ShelfController: the shelf has 2 places"},
                      RuleCase{"TwoProgressPictures",
                               R"({ "name": "Room", "children": [ { "name": "Flow", "components": [
                      { "type": "SceneController", "progressSprites": [ "picture", "picture" ] }
                    ] } ] })",
                               "/Room/Flow: SceneController: progressSprites: needs 3 pictures"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

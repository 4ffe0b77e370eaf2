/*
 * Places rectangles on a test canvas and compares them with figures worked out by hand. Apart from
 * the plain scale-factor test, each test builds a UiScene, adds elements from a Layout and runs a
 * frame before it reads positions. Later tests cover rotation, nesting, reparenting and a screen
 * that changes size. Anchored positions and sizes are in canvas units, while world corners and
 * transform positions are in screen pixels, so the canvas scale factor links the two.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestScene.h"

namespace {

using namespace engine;
using namespace engine::testing;

// Where a rectangle should land, in canvas units, as fractions of the canvas plus offsets.
struct AnchorCase {
    // Becomes part of the generated test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    Layout layout;
    Vec2 minFraction, minOffset, maxFraction, maxOffset;
};

// The expected offsets follow one rule: the minimum is position - pivot * size and the maximum is
// position + (1 - pivot) * size. In stretchWithOffsetPivot, pivot (0, 1), position (10, -10) and
// size (-40, -40) give a minimum of (10, 30) and a maximum of (-30, -10). A negative size on
// stretched anchors makes the rectangle smaller than the span between them.
const AnchorCase kAnchorCases[] = {
    {"centre",
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
     {0.5f, 0.5f},
     {-100, -50},
     {0.5f, 0.5f},
     {100, 50}},
    {"hintNearBottom",
     {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 540}, {700, 100}},
     {0.5f, 0},
     {-350, 490},
     {0.5f, 0},
     {350, 590}},
    {"topRightCorner",
     {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50}},
     {1, 1},
     {-120, -80},
     {1, 1},
     {-20, -30}},
    {"bottomLeftCornerCentredPivot",
     {{0, 0}, {0, 0}, {0.5f, 0.5f}, {60, 60}, {80, 80}},
     {0, 0},
     {20, 20},
     {0, 0},
     {100, 100}},
    {"stretchInset",
     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}},
     {0, 0},
     {50, 100},
     {1, 1},
     {-50, -100}},
    {"stretchAlongBottom",
     {{0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {0, 150}},
     {0, 0},
     {0, 20},
     {1, 0},
     {0, 170}},
    {"stretchWithOffsetPivot",
     {{0, 0}, {1, 1}, {0, 1}, {10, -10}, {-40, -40}},
     {0, 0},
     {10, 30},
     {1, 1},
     {-30, -10}},
};

struct ScreenCase {
    int width, height;
};
const ScreenCase kScreens[] = {{1080, 1920}, {1080, 2340}, {1536, 2048}};

class AnchorTest : public ::testing::TestWithParam<std::tuple<AnchorCase, ScreenCase>> {};

TEST_P(AnchorTest, RectangleLandsWhereAnchorsAndPivotSay) {
    const auto& [c, screen] = GetParam();
    UiScene scene(screen.width, screen.height);
    SceneObject& e = scene.Element("E", c.layout);
    scene.Frame();

    const float s = scene.canvas->scaleFactor();
    const Vec2 canvasSize =
        Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)) / s;
    // Fractions and offsets are combined in canvas units, then scaled to pixels. At a factor of 1
    // on 1080 x 1920, hintNearBottom gives a minimum of (540 - 350, 490) = (190, 490).
    const Vec2 wantMin = (canvasSize * c.minFraction + c.minOffset) * s;
    const Vec2 wantMax = (canvasSize * c.maxFraction + c.maxOffset) * s;
    Vec2 corners[4];
    e.Get<RectLayout>()->GetWorldCorners(corners);
    // Corner 0 is the bottom left and corner 2 the top right, which is enough to fix an unrotated
    // rectangle.
    EXPECT_NEAR(corners[0].x, wantMin.x, 0.01f);
    EXPECT_NEAR(corners[0].y, wantMin.y, 0.01f);
    EXPECT_NEAR(corners[2].x, wantMax.x, 0.01f);
    EXPECT_NEAR(corners[2].y, wantMax.y, 0.01f);
    EXPECT_EQ(e.Get<RectLayout>()->anchoredPosition(), c.layout.position);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnchorTest,
                         ::testing::Combine(::testing::ValuesIn(kAnchorCases),
                                            ::testing::ValuesIn(kScreens)),
                         [](const auto& info) {
                             const ScreenCase& s = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(s.width) + "x" + std::to_string(s.height);
                         });

TEST(CanvasScaleTest, FactorBlendsWidthAndHeightRatios) {
    struct Case {
        Vec2 screen;
        float match;
        float factor;
    };
    // The ratios to the reference are blended as powers, width^(1 - match) * height^match. For
    // 2160 x 1920 at 0.5 that is sqrt(2 * 1), about 1.414, where a plain average would give 1.5.
    // When both ratios are equal, as for 540 x 960, match makes no difference.
    const Case cases[] = {
        {{1080, 1920}, 0.5f, 1},
        {{540, 960}, 0.3f, 0.5f},
        {{2160, 1920}, 0, 2},
        {{2160, 1920}, 1, 1},
        {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
        {{1080, 3840}, 0.5f, std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Canvas::ScaleFactorFor(c.screen, {1080, 1920}, c.match), c.factor, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
}

TEST(RectLayoutTest, WorldPositionsAreScreenPixels) {
    UiScene scene(540, 960); // half the reference: everything at half scale
    SceneObject& e = scene.Element("E", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 540}, {700, 100}});
    scene.Frame();
    const Vec3 p = e.transform().position();
    EXPECT_NEAR(p.x, 270, 1e-3f);
    EXPECT_NEAR(p.y, 270, 1e-3f);
}

TEST(RectLayoutTest, TurnsAboutItsPivot) {
    UiScene scene;
    // Pivot at the bottom-left corner, which sits at the canvas centre.
    SceneObject& e = scene.Element("E", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100}});
    e.transform().SetLocalEulerAngles({0, 0, 90});
    scene.Frame();
    Vec2 c[4];
    e.Get<RectLayout>()->GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, 540, 1e-3f); // the pivot stays put
    EXPECT_NEAR(c[0].y, 960, 1e-3f);
    EXPECT_NEAR(c[3].x, 540, 1e-3f); // the bottom edge now points up
    EXPECT_NEAR(c[3].y, 1160, 1e-3f);
    EXPECT_NEAR(c[1].x, 440, 1e-3f); // the left edge now points left
}

TEST(RectLayoutTest, ChildrenFollowTheirParentsRectangleAndScale) {
    UiScene scene;
    SceneObject& panel =
        scene.Element("Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {400, 200}});
    panel.transform().SetLocalScale({2, 2, 1});
    SceneObject& child = scene.Element("Child", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}}, &panel);
    scene.Frame();
    Vec2 c[4];
    child.Get<RectLayout>()->GetWorldCorners(c);
    // The panel's top-right corner is 200 x 100 from its centre, doubled by its scale.
    EXPECT_NEAR(c[2].x, 540 + 100 + 400, 1e-3f);
    EXPECT_NEAR(c[2].y, 960 + 200, 1e-3f);
    // The child's own 50 units are doubled by the panel's scale too, so its left edge is 100
    // pixels back.
    EXPECT_NEAR(c[0].x, 540 + 100 + 400 - 100, 1e-3f);

    // Growing the panel moves the corner-anchored child with it.
    panel.Get<RectLayout>()->SetSize({600, 200});
    // No frame runs after SetSize, so the corners must be up to date at once. Half of 600,
    // doubled, puts the panel's edge 600 from its centre.
    child.Get<RectLayout>()->GetWorldCorners(c);
    EXPECT_NEAR(c[2].x, 540 + 100 + 600, 1e-3f);
}

TEST(RectLayoutTest, ReparentKeepingWorldPositionThenSetAnchoredPosition) {
    UiScene scene;
    SceneObject& game = scene.Element("Game", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 300}});
    SceneObject& end = scene.Element("End", {{1, 1}, {1, 1}, {1, 1}, {-50, -50}, {400, 400}});
    SceneObject& picture = scene.Element(
        "Picture", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {80, 80}}, &game);
    scene.Frame();
    const Vec3 before = picture.transform().position();

    picture.transform().SetParent(&end.transform(), true);
    EXPECT_NEAR(glm::length(picture.transform().position() - before), 0, 1e-3f);
    // Measured now from the end panel's centre, which is (830, 1670) on screen.
    const Vec2 anchored = picture.Get<RectLayout>()->anchoredPosition();
    // The picture starts at (260, 270): the game panel's centre (250, 250) plus (10, 20). Keeping
    // that place under the new parent makes the anchored position (-570, -1400).
    EXPECT_NEAR(anchored.x, 100 + 150 + 10 - 830, 1e-3f);
    EXPECT_NEAR(anchored.y, 100 + 150 + 20 - 1670, 1e-3f);

    picture.Get<RectLayout>()->SetAnchoredPosition({395, -451});
    scene.Frame();
    EXPECT_NEAR(picture.transform().position().x, 830 + 395, 1e-3f);
    EXPECT_NEAR(picture.transform().position().y, 1670 - 451, 1e-3f);
}

TEST(RectLayoutTest, AnchoredPositionKeepsItsPlaceWhenTheScreenChanges) {
    UiScene scene;
    SceneObject& e = scene.Element("E", {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 100}});
    scene.Frame();
    Screen::Current().width = 2160;
    Screen::Current().height = 1920;
    scene.Frame();
    EXPECT_EQ(e.Get<RectLayout>()->anchoredPosition(), Vec2(-10, 10));
    Vec2 c[4];
    e.Get<RectLayout>()->GetWorldCorners(c);
    const float s = std::sqrt(2.0f);
    // Width has doubled and height has not changed, so the 10-unit margins grow to about 14.14
    // pixels. Corner 3 is the bottom right, where the pivot is.
    EXPECT_NEAR(c[3].x, 2160 - 10 * s, 1e-3f);
    EXPECT_NEAR(c[3].y, 10 * s, 1e-3f);
}

} // namespace

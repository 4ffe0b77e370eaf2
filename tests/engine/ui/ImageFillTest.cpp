#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "UiTestScene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

namespace {

using namespace engine;
using namespace engine::testing;

// A 200 x 100 element at (100, 100)-(300, 200) on a reference screen.
struct ImageScene {
    UiScene scene;
    SceneObject& object = scene.Element("Image", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100}});
    Image& image = object.Add<Image>();
    std::unique_ptr<Sprite> sprite;

    ImageScene() {
        SpriteRecipe r;
        r.size = {64, 32};
        sprite = GenerateSprite(r);
        image.sprite = AssetRef<Sprite>(sprite.get());
    }
    const std::vector<UiQuad>& Draw() {
        scene.Frame();
        return scene.ui->drawList().quads;
    }
};

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float Area(const UiQuad& q) {
    float twice = 0;
    for (int i = 0; i < 4; ++i) {
        twice += Cross(q.corners[i], q.corners[(i + 1) % 4]);
    }
    return std::abs(twice) * 0.5f;
}

// Fraction of the element's rectangle a point lies at.
Vec2 FractionOf(Vec2 screen) {
    return (screen - Vec2(100, 100)) / Vec2(200, 100);
}

struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float areaFraction;
    Vec2 centroidFraction; ///< where the covered part's centre of area lies
};

const FillCase kFills[] = {
    {"horizontalFromLeft", FillMethod::Horizontal, 0, true, 0.25f, 0.25f, {0.125f, 0.5f}},
    {"horizontalFromRight", FillMethod::Horizontal, 1, true, 0.25f, 0.25f, {0.875f, 0.5f}},
    {"verticalFromBottom", FillMethod::Vertical, 0, true, 0.6f, 0.6f, {0.5f, 0.3f}},
    {"verticalFromTop", FillMethod::Vertical, 1, true, 0.2f, 0.2f, {0.5f, 0.9f}},
    {"radialEighth", FillMethod::Radial360, 0, true, 0.125f, 0.125f, {1.0f / 3, 1.0f / 6}},
    {"radialQuarterClockwise", FillMethod::Radial360, 0, true, 0.25f, 0.25f, {0.25f, 0.25f}},
    {"radialQuarterAnticlockwise", FillMethod::Radial360, 0, false, 0.25f, 0.25f, {0.75f, 0.25f}},
    {"radialHalfFromTop", FillMethod::Radial360, 2, true, 0.5f, 0.5f, {0.75f, 0.5f}},
    {"radialFull", FillMethod::Radial360, 0, true, 1, 1, {0.5f, 0.5f}},
    {"empty", FillMethod::Horizontal, 0, true, 0, 0, {0, 0}},
};

class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, CoversTheFillAmountFromItsOrigin) {
    const FillCase& c = GetParam();
    ImageScene s;
    s.image.type = ImageType::Filled;
    s.image.fillMethod = c.method;
    s.image.fillOrigin = c.origin;
    s.image.fillClockwise = c.clockwise;
    s.image.fillAmount = c.amount;
    const std::vector<UiQuad>& quads = s.Draw();

    float area = 0;
    Vec2 moment(0);
    for (const UiQuad& q : quads) {
        // Each quad's picture is cut with it: its UVs are where its corners lie in the rectangle.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(q.uvs[i].x, FractionOf(q.corners[i]).x, 1e-4f);
            EXPECT_NEAR(q.uvs[i].y, FractionOf(q.corners[i]).y, 1e-4f);
        }
        // Triangles (0,1,2) and (0,2,3), each weighted at its centroid.
        for (const auto& [a, b, d] : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
            const float t =
                std::abs(Cross(q.corners[b] - q.corners[a], q.corners[d] - q.corners[a])) * 0.5f;
            area += t;
            moment += t * (q.corners[a] + q.corners[b] + q.corners[d]) / 3.0f;
        }
    }
    EXPECT_NEAR(area / (200 * 100), c.areaFraction, 1e-4f);
    if (area > 0) {
        const Vec2 centroid = FractionOf(moment / area);
        EXPECT_NEAR(centroid.x, c.centroidFraction.x, 1e-3f);
        EXPECT_NEAR(centroid.y, c.centroidFraction.y, 1e-3f);
    } else {
        EXPECT_TRUE(quads.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FillTest, ::testing::ValuesIn(kFills),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageTest, PreserveAspectFitsTheSpriteAboutThePivot) {
    ImageScene s; // a 2:1 sprite in a 2:1 rectangle fills it; make the rectangle square
    s.object.Get<RectLayout>()->sizeDelta = {200, 200};
    s.image.preserveAspect = true;
    const std::vector<UiQuad>& quads = s.Draw();
    ASSERT_EQ(quads.size(), 1u);
    // 200 wide and 100 tall; the pivot at the bottom keeps the picture on the bottom edge.
    EXPECT_NEAR(Area(quads[0]), 200 * 100, 1e-2f);
    EXPECT_NEAR(quads[0].corners[0].y, 100, 1e-3f);
    EXPECT_NEAR(quads[0].corners[1].y, 200, 1e-3f);
}

TEST(ImageTest, SlicedKeepsTheBorderUnstretched) {
    ImageScene s;
    s.sprite->border = {8, 8, 8, 8}; // sprite pixels, one canvas unit each
    s.image.type = ImageType::Sliced;
    const std::vector<UiQuad>& quads = s.Draw();
    ASSERT_EQ(quads.size(), 9u);
    // Bottom-left corner cell: 8 x 8 units showing 8 x 8 of the 64 x 32 sprite.
    EXPECT_EQ(quads[0].corners[2] - quads[0].corners[0], Vec2(8, 8));
    EXPECT_NEAR(quads[0].uvs[2].x, 8.0f / 64, 1e-6f);
    EXPECT_NEAR(quads[0].uvs[2].y, 8.0f / 32, 1e-6f);
    // The middle cell stretches over the rest.
    EXPECT_EQ(quads[4].corners[2] - quads[4].corners[0], Vec2(200 - 16, 100 - 16));
}

TEST(ImageTest, WithoutSpriteDrawsItsColourPlain) {
    ImageScene s;
    s.image.sprite = AssetRef<Sprite>();
    s.image.color = {1, 0, 0, 0.5f};
    const std::vector<UiQuad>& quads = s.Draw();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, nullptr);
    EXPECT_EQ(quads[0].color, Color(1, 0, 0, 0.5f));
}

} // namespace

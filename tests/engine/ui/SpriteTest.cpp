/*
 * Checks sprites from both of their sources: shapes drawn from a SpriteRecipe and PNG images named
 * by a JSON file. The first tests call GenerateSprite and inspect pixels and borders directly. The
 * file tests write JSON and images into a temporary folder and load them through an AssetLibrary,
 * with good input and with bad, and the last test loads the sprites and fonts of the content
 * folder. Texture rows count up from the bottom, which the pixel checks rely on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "UiTestScene.h"
#include "engine/ui/Sprite.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

using namespace engine;
using namespace engine::testing;
namespace fs = std::filesystem;

// Takes a position as fractions of the width and height, with (0, 0) at the bottom left. On a
// 96-pixel side 0.5 gives pixel 48, and 1.0 gives 96, which is held to the last pixel, 95.
// Negative fractions are not clamped, so callers must stay in 0 to 1.
uint8_t AlphaAt(const Sprite& s, float fx, float fy) {
    const int x = std::min(static_cast<int>(fx * static_cast<float>(s.texture.width())),
                           s.texture.width() - 1);
    const int y = std::min(static_cast<int>(fy * static_cast<float>(s.texture.height())),
                           s.texture.height() - 1);
    return s.texture.Pixel(x, y).a;
}

struct ShapeCase {
    SpriteShape shape;
    bool solidCentre; // the middle pixel is covered
};

const ShapeCase kShapes[] = {
    {SpriteShape::Solid, true},        {SpriteShape::RoundedRect, true},
    {SpriteShape::Circle, true},       {SpriteShape::Ring, false},
    {SpriteShape::Hand, true},         {SpriteShape::Gear, false},
    {SpriteShape::SpeakerOn, false},   {SpriteShape::SpeakerOff, false},
    {SpriteShape::VibrationOn, false}, {SpriteShape::VibrationOff, true},
    {SpriteShape::Coin, true},         {SpriteShape::Restart, false},
    {SpriteShape::Star, true},         {SpriteShape::Heart, true},
    {SpriteShape::Check, false},       {SpriteShape::Cross, true},
    {SpriteShape::Trophy, true},
};

TEST(SpriteTest, EveryShapeDrawsSomethingWithinItsBounds) {
    for (const ShapeCase& c : kShapes) {
        SpriteRecipe r;
        r.shape = c.shape;
        r.size = {96, 96};
        const std::unique_ptr<Sprite> s = GenerateSprite(r);
        ASSERT_EQ(s->texture.width(), 96);
        ASSERT_EQ(s->texture.height(), 96);
        int covered = 0;
        for (const Rgba8& p : s->texture.pixels()) {
            covered += p.a > 128 ? 1 : 0;
        }
        const int shapeIndex = static_cast<int>(c.shape);
        // At least 461 of the 9216 pixels, about a twentieth, must be more than half opaque, so an
        // empty or nearly empty drawing fails.
        EXPECT_GT(covered, 96 * 96 / 20) << "shape " << shapeIndex;
        if (c.shape != SpriteShape::Solid) {
            EXPECT_LT(covered, 96 * 96) << "shape " << shapeIndex;
            EXPECT_EQ(AlphaAt(*s, 0, 0), 0) << "shape " << shapeIndex; // corners stay clear
        }
        // Compares both ways: a ring with a filled middle fails just as a disc with a hole does.
        EXPECT_EQ(AlphaAt(*s, 0.5f, 0.5f) > 128, c.solidCentre) << "shape " << shapeIndex;
    }
}

TEST(SpriteTest, EdgesAreAntiAliased) {
    SpriteRecipe r;
    r.shape = SpriteShape::Circle;
    r.size = {64, 64};
    const std::unique_ptr<Sprite> s = GenerateSprite(r);
    int partial = 0;
    for (const Rgba8& p : s->texture.pixels()) {
        // The limits leave out pixels that are almost clear or almost opaque, so a hard-edged
        // circle would count none.
        partial += (p.a > 10 && p.a < 245) ? 1 : 0;
    }
    EXPECT_GT(partial, 64); // about the circumference in pixels
}

TEST(SpriteTest, ButtonShapeHasADarkerBottomEdgeAndKeepsItsCornersWhenSliced) {
    SpriteRecipe r;
    r.shape = SpriteShape::RoundedRect;
    r.size = {128, 128};
    r.radius = 30;
    r.bottomEdge = 12;
    r.color = {0.4f, 0.6f, 1.0f, 1};
    const std::unique_ptr<Sprite> s = GenerateSprite(r);
    // The second component is the bottom: the radius of 30 plus the 12-pixel edge, 42, so that
    // slicing stretches neither the corners nor the darker strip.
    EXPECT_EQ(s->border, Vec4(30, 42, 30, 30));
    const Rgba8 face = s->texture.Pixel(64, 64);
    // Row 4 lies within the 12-row bottom edge, and column 64 is clear of the rounded corners, so
    // the pixel is fully opaque.
    const Rgba8 edge = s->texture.Pixel(64, 4);
    EXPECT_EQ(face, ToRgba8(r.color));
    EXPECT_LT(edge.b, face.b);
    EXPECT_EQ(edge.a, 255);
}

class SpriteFileTest : public ::testing::Test {
protected:
    fs::path dir =
        fs::temp_directory_path() /
        ("sandart-sprites-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        // Clears what an interrupted run may have left; a folder that does not exist is no error
        // here.
        fs::remove_all(dir);
        fs::create_directories(dir / "sprites");
        fs::create_directories(dir / "images");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it. It does not create folders, which is why SetUp makes them.
        std::ofstream(dir / path) << text;
    }
    Sprite* Load(AssetLibrary& library, const std::string& path, std::string& error) {
        return library.Get<Sprite>(path, &error);
    }
};

TEST_F(SpriteFileTest, GeneratedAndImageSpritesLoadByResourcePath) {
    Write("sprites/button.json",
          R"({ "kind": "sprite", "shape": "rounded-rect", "size": [64, 32], "radius": 8 })");
    // A 2 x 2 image whose top row is red: rows are stored top first in the file.
    const unsigned char pixels[16] = {255, 0, 0,   255, 255, 0, 0,   255,
                                      0,   0, 255, 255, 0,   0, 255, 255};
    ASSERT_TRUE(stbi_write_png((dir / "images/flag.png").string().c_str(), 2, 2, 4, pixels, 8));
    Write("sprites/flag.json",
          R"({ "kind": "sprite", "image": "images/flag.png", "border": [1, 0, 1, 0] })");

    AssetLibrary library(dir.string());
    RegisterUiAssets(library);
    std::string error;
    Sprite* button = Load(library, "sprites/button", error);
    ASSERT_NE(button, nullptr) << error;
    EXPECT_EQ(button->pixelSize(), Vec2(64, 32));
    // The file gives no border, so it comes from the radius, 8 on each side.
    EXPECT_EQ(button->border, Vec4(8, 8, 8, 8));

    Sprite* flag = Load(library, "sprites/flag", error);
    ASSERT_NE(flag, nullptr) << error;
    EXPECT_EQ(flag->texture.Pixel(0, 1), (Rgba8{255, 0, 0, 255})); // top row, as in the file
    EXPECT_EQ(flag->texture.Pixel(0, 0), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(flag->border, Vec4(1, 0, 1, 0));
}

TEST_F(SpriteFileTest, BadFilesAreReportedWithFileAndField) {
    struct Case {
        const char* name;
        const char* json;
        const char* message; // part of the report
    };
    // notAnImage names its own JSON file as its image, so the path is found and only the decoding
    // fails.
    const Case cases[] = {
        {"unknownShape", R"({ "kind": "sprite", "shape": "hexagon" })",
         "sprite.shape: unknown name"},
        {"outside", R"({ "kind": "sprite", "image": "../secret.png" })",
         "sprite.image: image path"},
        {"absolute", R"({ "kind": "sprite", "image": "/etc/passwd" })", "must be relative"},
        {"missing", R"({ "kind": "sprite", "image": "images/none.png" })", "no such file"},
        {"notAnImage", R"({ "kind": "sprite", "image": "sprites/notAnImage.json" })",
         "image \"sprites/notAnImage.json\""},
        {"tooBig", R"({ "kind": "sprite", "size": [100000, 4] })", "size: must be 1 to 4096"},
        {"unknownField", R"({ "kind": "sprite", "colour": "#FFFFFF" })",
         "sprite.colour: unknown field"},
    };
    for (const Case& c : cases) {
        Write(std::string("sprites/") + c.name + ".json", c.json);
    }
    AssetLibrary library(dir.string());
    RegisterUiAssets(library);
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Load(library, std::string("sprites/") + c.name, error), nullptr) << c.name;
        // Reports name the file under content/, even though the library's folder here has another
        // name.
        EXPECT_NE(error.find(std::string("content/sprites/") + c.name + ".json"), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(SpriteContentTest, TheGamesSpritesAndFontLoad) {
    ContentLibrary content;
    for (const std::string& path : content.library.AllPaths()) {
        Result<const Value*> file = content.library.ReadFile(path);
        if (!file) {
            continue; // not ours to judge
        }
        const Value* kind = (*file)->Find("kind");
        // The order matters: kind may be null, and its string is read only once its type is known.
        if (!kind || !kind->IsString() ||
            (kind->AsString() != "sprite" && kind->AsString() != "font")) {
            continue;
        }
        std::string error;
        EXPECT_NE(content.library.GetAny(path, kind->AsString(), &error), nullptr) << error;
    }
}

} // namespace

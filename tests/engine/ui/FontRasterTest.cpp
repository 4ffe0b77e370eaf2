// Glyph rasterising: the baked outline is, pixel for pixel, the outline gathered over its whole
// reach (the rasteriser takes a faster road to it), and the atlas grows without moving the
// glyphs already in it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;
using namespace engine::testing;

// The look the outline is meant to have: how far it reaches (fraction of the size, at least
// 1.5 pixels), how strong it is, and how far it drops below the glyph.
constexpr float kReachPerPixel = 0.085f;
constexpr float kOpacity = 0.8f;

struct Bitmap {
    int width = 0, height = 0;
    std::vector<Rgba8> pixels; // rows top first, as glyphs are drawn
    Rgba8 At(int x, int row) const {
        return pixels[static_cast<size_t>(row) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)];
    }
};

Bitmap Read(const Font& font, const Font::AtlasGlyph& g) {
    Bitmap b{g.width, g.height, {}};
    for (int row = 0; row < g.height; ++row) {
        for (int x = 0; x < g.width; ++x) {
            b.pixels.push_back(font.atlas().Pixel(g.x + x, g.y + g.height - 1 - row));
        }
    }
    return b;
}

// The outlined glyph by the definition: at every pixel the strongest coverage within reach of
// the spot `drop` rows up, each weighed by a falloff one pixel wide at the rim of the reach.
// The plain glyph gives the coverage (its alpha is the rasteriser's coverage byte).
Bitmap GatheredOutline(const Bitmap& plain, int size) {
    const float reach = std::max(1.5f, static_cast<float>(size) * kReachPerPixel);
    const int r = static_cast<int>(std::ceil(reach));
    const int drop = static_cast<int>(std::lround(reach * 0.4f));
    const int shift = r + drop; // the outlined glyph's extra padding on each side
    Bitmap out{plain.width + 2 * shift, plain.height + 2 * shift, {}};
    auto coverage = [&](int x, int row) {
        x -= shift;
        row -= shift;
        return x < 0 || row < 0 || x >= plain.width || row >= plain.height
                   ? 0.0f
                   : static_cast<float>(plain.At(x, row).a) / 255.0f;
    };
    for (int row = 0; row < out.height; ++row) {
        for (int x = 0; x < out.width; ++x) {
            const float c = coverage(x, row);
            float o = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    const float weight = Clamp01(reach + 1.0f - d);
                    if (weight > 0) {
                        o = std::max(o, coverage(x + dx, row - drop + dy) * weight);
                    }
                }
            }
            const float a = c + o * kOpacity * (1 - c);
            const auto v = static_cast<uint8_t>(std::lround((a > 0 ? c / a : 0.0f) * 255.0f));
            out.pixels.push_back(Rgba8{v, v, v, static_cast<uint8_t>(std::lround(a * 255.0f))});
        }
    }
    return out;
}

TEST(FontRasterTest, OutlineIsTheOutlineGatheredOverItsReach) {
    ContentLibrary content;
    Font& font = *Font::Default();
    struct Case {
        char32_t codepoint;
        int size; // one of the sizes glyphs are rasterised at
    };
    // Small sizes (the reach at its 1.5 pixel floor), holes, thin strokes, a dot, big sizes.
    const Case cases[] = {{'A', 12}, {'i', 16}, {'%', 24},  {'g', 40},
                          {'W', 64}, {'8', 96}, {'L', 128}, {'@', 128}};
    for (const Case& c : cases) {
        const int glyph = font.GlyphIndex(c.codepoint);
        const Bitmap plain = Read(font, font.Glyph(glyph, static_cast<float>(c.size), false));
        const Bitmap expected = GatheredOutline(plain, c.size);
        const Bitmap outlined = Read(font, font.Glyph(glyph, static_cast<float>(c.size), true));
        ASSERT_EQ(outlined.width, expected.width) << static_cast<char>(c.codepoint);
        ASSERT_EQ(outlined.height, expected.height) << static_cast<char>(c.codepoint);
        int wrong = 0;
        for (size_t i = 0; i < expected.pixels.size(); ++i) {
            wrong += outlined.pixels[i] == expected.pixels[i] ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0) << static_cast<char>(c.codepoint) << " at " << c.size;
    }
}

TEST(FontRasterTest, AtlasGrowsWithoutMovingItsGlyphs) {
    ContentLibrary content;
    Font& font = *Font::Default();
    const int firstSize = font.atlas().width();
    const int a = font.GlyphIndex('A');
    const Font::AtlasGlyph first = font.Glyph(a, 128, true);
    const Bitmap firstPixels = Read(font, first);
    const uint32_t version = font.atlasVersion();
    const uint64_t changes = Font::atlasChangeCount();

    // Every printable letter, large, outlined: more than the first atlas holds.
    for (char32_t c = 33; c < 127; ++c) {
        font.Glyph(font.GlyphIndex(c), 128, true);
    }
    ASSERT_GT(font.atlas().width(), firstSize);
    EXPECT_EQ(font.atlas().height(), font.atlas().width());
    EXPECT_GT(font.atlasVersion(), version) << "texture coordinates changed";
    EXPECT_GT(Font::atlasChangeCount(), changes);
    // The first glyph is where it was, as it was.
    const Font::AtlasGlyph& again = font.Glyph(a, 128, true);
    EXPECT_EQ(again.x, first.x);
    EXPECT_EQ(again.y, first.y);
    const Bitmap now = Read(font, again);
    EXPECT_EQ(now.pixels, firstPixels.pixels);
}

} // namespace

namespace {

TEST(FontPrepareTest, PreparedGlyphsServeEverySizeATextPassesThrough) {
    ContentLibrary content;
    Font& font = *Font::Default();
    font.Prepare("81% ACCURATE", 64, true);
    const uint64_t made = font.rasterisedCount();
    EXPECT_EQ(made, 9u); // 8 1 % A C U R T E: each once, and no space
    font.Prepare("ACE", 64, true);
    EXPECT_EQ(font.rasterisedCount(), made); // all there already

    const int a = font.GlyphIndex('A');
    const Font::AtlasGlyph& at64 = font.Glyph(a, 64, true);
    struct Case {
        float pixelSize;
        bool rasterises;
    };
    // Scaled in from nothing, and a little past: the 64 glyph, scaled down or up by at most a
    // quarter. The other outline style and far larger sizes are glyphs of their own.
    const Case cases[] = {{0, false},  {7, false},  {30, false}, {63, false},
                          {70, false}, {80, false}, {90, true}};
    for (const Case& c : cases) {
        const uint64_t before = font.rasterisedCount();
        const Font::AtlasGlyph& g = font.Glyph(a, c.pixelSize, true);
        EXPECT_EQ(font.rasterisedCount() > before, c.rasterises) << c.pixelSize;
        if (!c.rasterises) {
            EXPECT_EQ(g.x, at64.x) << c.pixelSize;
            EXPECT_EQ(g.boxMax, at64.boxMax) << c.pixelSize;
        }
    }
    const uint64_t before = font.rasterisedCount();
    font.Glyph(a, 64, false);
    EXPECT_EQ(font.rasterisedCount(), before + 1);
}

TEST(FontPrepareTest, ALabelPreparesItsTextAndThePreloadCharactersAsItLoads) {
    ContentLibrary content;
    Font& font = *Font::Default();
    ASSERT_FALSE(font.preloadCharacters().empty()); // content/fonts/default.json names them
    UiScene scene;
    SceneObject& label =
        scene.Element("Accuracy", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 200}});
    label.transform().SetLocalScale(Vec3(0)); // hidden, to be scaled in
    Text& text = label.Add<Text>();
    text.fontSize = 120;
    text.SetText("TAP");
    text.OnCreate(); // as the loader calls it, with the fields read
    scene.Frame();
    const uint64_t prepared = font.rasterisedCount();
    EXPECT_GT(prepared, 40u);

    // Code sets a text it never had, and a tween scales it in past its size.
    text.SetText("93% ACCURATE");
    for (float s : {0.0f, 0.2f, 0.5f, 0.9f, 1.1f, 1.0f}) {
        label.transform().SetLocalScale(Vec3(s));
        scene.Frame();
        scene.ui->BuildDrawList();
    }
    EXPECT_GT(scene.ui->drawList().quads.size(), 0u);
    EXPECT_EQ(font.rasterisedCount(), prepared);
}

TEST(FontPrepareTest, ALabelWaitingInAHiddenPanelHasItsGlyphsMadeAsItLoads) {
    ContentLibrary content;
    Font& font = *Font::Default();
    UiScene scene(720, 1280); // a phone narrower than the canvas's reference: text scales down
    scene.Frame();
    const uint64_t before = font.rasterisedCount();

    // Built as the loader builds a scene: an end panel waiting to be shown, with its title.
    SceneObject& panel = scene.world.CreateObjectForBuild("EndPanel", scene.canvasObject);
    RectLayout& panelRect = panel.Add<RectLayout>();
    panelRect.anchorMin = {0, 0};
    panelRect.anchorMax = {1, 1};
    panelRect.sizeDelta = {0, 0};
    panel.SetActive(false);
    SceneObject& title = scene.world.CreateObjectForBuild("Title", &panel);
    title.Add<RectLayout>().sizeDelta = {1000, 300};
    Text& text = title.Add<Text>();
    text.fontSize = 150;
    text.SetText("LEVEL COMPLETED");
    scene.world.Awaken(panel);
    const uint64_t prepared = font.rasterisedCount();
    EXPECT_GT(prepared, before + 40) << "its text and the preload characters, as it loads";

    panel.SetActive(true); // the level is won
    scene.Frame();
    scene.ui->BuildDrawList();
    EXPECT_GT(scene.ui->drawList().quads.size(), 0u);
    EXPECT_EQ(font.rasterisedCount(), prepared) << "nothing left to rasterise in the frame";
}

} // namespace

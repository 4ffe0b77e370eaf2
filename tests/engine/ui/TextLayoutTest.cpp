/*
 * Lays text out in rectangles and checks size, line breaks and glyph positions, then follows a
 * Text label to its quads. Most tests pass a string, a box and a TextStyle to LayOutText and read
 * the result from the fixture's layout, which each call fills anew. The label test runs a whole
 * UiScene frame and examines the draw list and the font atlas, and the last test asks the font for
 * glyphs directly. The y axis points up, so later lines have smaller pen.y values.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiTestScene.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

namespace {

using namespace engine;
using namespace engine::testing;

class TextLayoutTest : public ::testing::Test {
protected:
    ContentLibrary content;
    // content must stay declared above font: members are built in that order, and the content
    // library has to be current before the default font is asked for and dereferenced.
    Font& font = *Font::Default();
    TextLayout layout;

    // The instruction hints' rectangle: 700 x 100 around its pivot.
    static constexpr UiRect kHint{{-350, -50}, {700, 100}};

    TextStyle Shrinking(float minSize = 10, float maxSize = 200) {
        TextStyle s;
        s.shrinkToFit = true;
        s.minFontSize = minSize;
        s.maxFontSize = maxSize;
        return s;
    }
    // Gives a line's left edge only when glyph is the first of its line.
    float LineLeft(size_t glyph) const { return layout.glyphs[glyph].pen.x; }
};

TEST_F(TextLayoutTest, ShrinkToFitPicksTheLargestSizeThatFits) {
    for (const char* text :
         {"SWERVE TO SLICE", "TAP & HOLD TO CONTROL", "HOLD TO POUR", "87% ACCURATE"}) {
        LayOutText(font, text, kHint, Shrinking(), layout);
        const float size = layout.fontSize;
        EXPECT_TRUE(layout.fits) << text;
        EXPECT_LE(layout.width, 700.01f) << text;
        EXPECT_LE(layout.height, 100.01f) << text;
        TextStyle bigger;
        // The size found is the largest if the same text no longer fits one unit above it: a
        // result of 60 must fail at 61.
        bigger.fontSize = size + 1;
        TextLayout check;
        LayOutText(font, text, kHint, bigger, check);
        EXPECT_FALSE(check.fits) << text << " would also fit at " << size + 1;
    }
    // One line, as tall as the hint allows.
    LayOutText(font, "SWERVE TO SLICE", kHint, Shrinking(), layout);
    EXPECT_EQ(layout.lineCount, 1);
    EXPECT_GT(layout.fontSize, 55);
}

TEST_F(TextLayoutTest, ShrinkToFitStopsAtItsLimits) {
    LayOutText(font, "OK", kHint, Shrinking(10, 40), layout);
    EXPECT_EQ(layout.fontSize, 40);
    LayOutText(font,
               "A VERY LONG INSTRUCTION THAT CANNOT POSSIBLY FIT IN ONE SMALL HINT BOX AT ALL",
               UiRect{{0, 0}, {100, 20}}, Shrinking(12, 40), layout);
    // The size stops at the minimum even though the text still overflows, and fits is what tells
    // the caller.
    EXPECT_EQ(layout.fontSize, 12);
    EXPECT_FALSE(layout.fits);
}

TEST_F(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
    TextStyle s;
    s.fontSize = 40;
    s.align = TextAlign::TopLeft;
    const UiRect box{{0, 0}, {300, 400}};
    LayOutText(font, "TAP & HOLD TO CONTROL THE KNIFE", box, s, layout);
    EXPECT_GT(layout.lineCount, 1);
    EXPECT_LE(layout.width, 300.01f);
    EXPECT_TRUE(layout.fits);
    // Left aligned, top down: every line starts at the left edge, lines go down the box.
    float lastBaseline = 1e9f;
    for (const PlacedGlyph& g : layout.glyphs) {
        // A smaller pen.y than before marks the first glyph of a new line. The huge starting value
        // makes the very first glyph count as one.
        if (g.pen.y < lastBaseline) {
            EXPECT_NEAR(g.pen.x, 0, 1e-3f);
            lastBaseline = g.pen.y;
        }
    }
    // The ascent is in ems, so the first baseline is ascent * 40 below the top of the box at 400;
    // an ascent of 0.9 would give 364.
    EXPECT_NEAR(layout.glyphs[0].pen.y, 400 - font.ascent() * 40, 1e-3f);

    s.wrap = false;
    LayOutText(font, "TAP & HOLD TO CONTROL THE KNIFE", box, s, layout);
    EXPECT_EQ(layout.lineCount, 1);
    EXPECT_FALSE(layout.fits);
}

TEST_F(TextLayoutTest, NewlinesBreakAndLongWordsSplit) {
    TextStyle s;
    s.fontSize = 40;
    LayOutText(font, "LEVEL\n12", UiRect{{0, 0}, {1000, 400}}, s, layout);
    EXPECT_EQ(layout.lineCount, 2);
    LayOutText(font, "UNBREAKABLEWORD", UiRect{{0, 0}, {120, 400}}, s, layout);
    EXPECT_GT(layout.lineCount, 1);
    EXPECT_LE(layout.width, 120.01f);
    EXPECT_FALSE(layout.fits); // a broken word never counts as fitting
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheRectangle) {
    struct Case {
        TextAlign align;
        float left;   // of the line, as a fraction of the spare width
        float bottom; // of the block, as a fraction of the spare height
    };
    const Case cases[] = {{TextAlign::TopLeft, 0, 1},
                          {TextAlign::Center, 0.5f, 0.5f},
                          {TextAlign::BottomRight, 1, 0},
                          {TextAlign::Left, 0, 0.5f},
                          {TextAlign::Top, 0.5f, 1}};
    const UiRect box{{-500, -200}, {1000, 400}};
    for (const Case& c : cases) {
        TextStyle s;
        s.fontSize = 50;
        s.align = c.align;
        LayOutText(font, "AWESOME!", box, s, layout);
        const float spareX = box.size.x - layout.width;
        const float spareY = box.size.y - layout.height;
        EXPECT_NEAR(LineLeft(0), box.min.x + spareX * c.left, 1e-3f) << static_cast<int>(c.align);
        // From the first baseline, up by the ascent to the top of the block, then down by its
        // height.
        const float blockBottom = layout.glyphs[0].pen.y + font.ascent() * 50 - layout.height;
        EXPECT_NEAR(blockBottom, box.min.y + spareY * c.bottom, 1e-3f) << static_cast<int>(c.align);
    }
}

TEST_F(TextLayoutTest, LabelDrawsOneOutlinedQuadPerVisibleGlyph) {
    UiScene scene;
    SceneObject& o =
        scene.Element("Label", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {700, 100}});
    Text& text = o.Add<Text>();
    text.SetText("LEVEL 12");
    text.color = {1, 0.5f, 0, 1};
    scene.Frame();
    const std::vector<UiQuad>& quads = scene.ui->drawList().quads;
    ASSERT_EQ(quads.size(), 7u); // the space draws nothing
    for (const UiQuad& q : quads) {
        EXPECT_EQ(q.texture, &font.atlas());
        EXPECT_EQ(q.color, text.color);
        EXPECT_GT(q.corners[2].x, q.corners[0].x);
        EXPECT_GE(q.uvs[0].x, 0);
        EXPECT_LE(q.uvs[2].y, 1);
    }
    // Glyphs go left to right across the centre of the screen.
    EXPECT_LT(quads[0].corners[0].x, quads[6].corners[0].x);
    EXPECT_NEAR((quads[0].corners[0].x + quads[6].corners[2].x) * 0.5f, 540, 20);
    // The outline is baked into the atlas: its pixels are dark but not transparent.
    const Texture& atlas = font.atlas();
    bool darkEdge = false;
    for (const Rgba8& p : atlas.pixels()) {
        darkEdge = darkEdge || (p.a > 100 && p.r < 60);
    }
    EXPECT_TRUE(darkEdge);

    // Changing nothing lays out nothing new; changing the text does.
    const TextLayout* first = text.LayOut(o.Get<RectLayout>()->rect());
    // Copied out before the text changes, because the next LayOut may reuse the layout that first
    // points to.
    const size_t glyphs = first->glyphs.size();
    text.SetText("LEVEL 123");
    EXPECT_EQ(text.LayOut(o.Get<RectLayout>()->rect())->glyphs.size(), glyphs + 1);
}

TEST_F(TextLayoutTest, ScaledTextUsesSharperGlyphs) {
    const Font::AtlasGlyph& small = font.Glyph(font.GlyphIndex('A'), 20, false);
    const int smallHeight = small.height;
    // small is read again after this call, so the reference must stay valid when another size is
    // added to the font.
    const Font::AtlasGlyph& large = font.Glyph(font.GlyphIndex('A'), 100, false);
    EXPECT_GT(large.height, smallHeight * 3);
    // Both describe the same shape in ems, whatever size they were rasterised at.
    EXPECT_NEAR(large.boxMax.y, small.boxMax.y, 0.1f);
}

} // namespace

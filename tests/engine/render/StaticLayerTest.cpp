// The plan for the picture of still draws: what goes into it, when it is made, kept and
// dropped, so that copying it never shows a frame that differs from drawing it whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/geometry/Mesh.h"
#include "engine/image/Texture.h"
#include "engine/render/Material.h"
#include "engine/render/StaticLayer.h"

namespace {

using namespace engine;
using Mode = StaticLayer::Mode;

// Feeds hand-built frames to StaticLayer::Decide, one call per frame, and checks the mode of the
// plan and its marks: 1 for a draw in the picture, 0 for one left out. SetUp builds four heavy
// opaque draws, Step runs one frame, and FramesUntilPicture repeats it until the mode leaves Live.
// Nothing is rendered. The layer remembers earlier frames, so a result depends on all the steps
// before it and on what the test changed in the shared frame between them.
class StaticLayerTest : public ::testing::Test {
protected:
    // One draw alone stays below kMinTriangles, so a test picks the side of that limit by how many
    // draws it keeps still.
    static constexpr int kPerDraw = StaticLayer::kMinTriangles / 2;
    void SetUp() override {
        // Two draws are just enough for a picture.
        heavy.positions.assign(3, Vec3(0));
        // Three indices make a triangle, and all of them name vertex 0: only the number of
        // triangles matters here, not their shape.
        heavy.subMeshes = {std::vector<uint32_t>(3 * kPerDraw, 0)};
        glass.transparent = true;
        frame.width = 720;
        frame.height = 1280;
        frame.camera.valid = true;
        for (int i = 0; i < 4; ++i) {
            frame.opaque.push_back(Item(static_cast<uint64_t>(i + 1), &solid, 10));
        }
    }
    // The key identifies a draw from frame to frame and also serves as its x position, so draws
    // with different keys stand apart. The mesh is the heavy one unless the caller replaces it.
    DrawItem Item(uint64_t key, const Material* material, float depth) {
        DrawItem item;
        item.mesh = &heavy;
        item.material = material;
        item.key = key;
        item.depth = depth;
        item.model = glm::translate(Mat4(1), Vec3(static_cast<float>(key), 0, depth));
        return item;
    }
    const StaticLayer::Plan& Step() {
        // Only the material at the address of animated counts as changing by itself. The plan
        // comes back by reference, so tests read it before the next step.
        return layer.Decide(frame, [this](const Material& m) { return &m == &animated; });
    }
    /// Frames until the plan is no longer Live (at most a second and a half).
    int FramesUntilPicture() {
        for (int i = 1; i <= 90; ++i) {
            if (Step().mode != Mode::Live) {
                return i;
            }
        }
        return -1;
    }

    Mesh heavy;
    Material solid, glass, animated;
    RenderFrame frame;
    StaticLayer layer;
};

TEST_F(StaticLayerTest, StillFrameIsPicturedOnceThenReusedWithEveryDrawInIt) {
    // One more than kStillFrames, because the frame in which a draw is first seen has no earlier
    // one to match.
    EXPECT_EQ(FramesUntilPicture(), StaticLayer::kStillFrames + 1);
    // The frame that made the picture was used up inside FramesUntilPicture, so this call is the
    // one after it and already reuses.
    const StaticLayer::Plan& rebuilt = layer.Decide(frame, [](const Material&) { return false; });
    EXPECT_EQ(rebuilt.mode, Mode::Reuse);
    EXPECT_EQ(rebuilt.opaque, std::vector<uint8_t>(4, 1));
    EXPECT_EQ(rebuilt.pictureTriangles, 4 * kPerDraw);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(Step().mode, Mode::Reuse) << "frame " << i;
    }
}

TEST_F(StaticLayerTest, StillDrawsStayPicturedWhileThousandsOfOthersComeAndGo) {
    // A runner's pickups coming into view and going: new draws every frame, far more over the
    // run than the table first holds, each forgotten a while after it was last seen.
    Mesh light;
    light.positions.assign(3, Vec3(0));
    light.subMeshes = {{0, 0, 0}};
    // Keys start far above the 1 to 4 of the still draws and are never used twice: 400 frames of
    // 60 draws take 24,000 of them.
    uint64_t next = 1000;
    int firstPicture = -1;
    for (int i = 1; i <= 400; ++i) {
        // Drops the passing draws of the frame before and keeps the four still ones in front,
        // where the checks below look for them.
        frame.opaque.resize(4);
        for (int k = 0; k < 60; ++k) {
            DrawItem passing = Item(next++, &solid, 5);
            passing.mesh = &light;
            frame.opaque.push_back(passing);
        }
        const StaticLayer::Plan& plan = Step();
        if (plan.mode != Mode::Live && firstPicture < 0) {
            firstPicture = i;
        }
        if (firstPicture > 0) {
            ASSERT_NE(plan.mode, Mode::Live) << "frame " << i;
            ASSERT_EQ(std::vector<uint8_t>(plan.opaque.begin(), plan.opaque.begin() + 4),
                      std::vector<uint8_t>(4, 1))
                << "frame " << i;
            // Four marks in total, with the first four already known to be set, means that no
            // passing draw went into the picture.
            ASSERT_EQ(std::count(plan.opaque.begin(), plan.opaque.end(), 1), 4) << "frame " << i;
        }
    }
    EXPECT_EQ(firstPicture, StaticLayer::kStillFrames + 1);
}

TEST_F(StaticLayerTest, MovingDrawStaysOutAndIsDrawnOverThePicture) {
    for (int i = 0; i < 60; ++i) {
        frame.opaque[3].model = glm::translate(Mat4(1), Vec3(0, 0.01f * static_cast<float>(i), 5));
        Step();
    }
    // This step repeats the position of i = 59, so a single unchanged frame must not be enough to
    // let the draw in.
    const StaticLayer::Plan& plan = Step();
    EXPECT_EQ(plan.mode, Mode::Reuse);
    EXPECT_EQ(plan.opaque, (std::vector<uint8_t>{1, 1, 1, 0}));
}

TEST_F(StaticLayerTest, AnyChangeToWhatThePictureShowsDropsIt) {
    struct Case {
        const char* what;
        std::function<void(RenderFrame&, Material&)> change;
    };
    Texture painted(4, 4, Rgba8{255, 255, 255, 255});
    const Case cases[] = {
        {"a pictured draw moves",
         [](RenderFrame& f, Material&) { f.opaque[0].model[3].x += 0.5f; }},
        {"a pictured draw goes", [](RenderFrame& f, Material&) { f.opaque.pop_back(); }},
        {"its material's colour changes",
         [](RenderFrame&, Material& m) {
             m.SetColor({1, 0, 0, 1});
         }},
        {"its texture is painted",
         [&painted](RenderFrame&, Material& m) { m.SetMainTexture(&painted); }},
        {"the camera moves", [](RenderFrame& f, Material&) { f.camera.view[3].x += 0.1f; }},
        {"the screen is resized", [](RenderFrame& f, Material&) { f.width = 1080; }},
        {"the light turns",
         [](RenderFrame& f, Material&) {
             f.lightDirection = {1, 0, 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        frame.opaque.resize(4);
        // Takes back the colour or texture that an earlier case gave the material.
        solid = Material();
        // A new layer has no picture and no memory of stillness, so each case has to earn its
        // picture again.
        layer = StaticLayer();
        ASSERT_NE(FramesUntilPicture(), -1);
        ASSERT_EQ(Step().mode, Mode::Reuse);
        c.change(frame, solid);
        const StaticLayer::Plan& plan = Step();
        // Drawn whole, or a new picture made of what is still: never the old one.
        EXPECT_NE(plan.mode, Mode::Reuse);
        // With a draw removed, the first one is unchanged and may rightly be in a new picture, so
        // the check is for frames that still hold all four.
        if (plan.mode == Mode::Rebuild && frame.opaque.size() == 4) {
            EXPECT_EQ(plan.opaque[0], 0) << "the changed draw went into the new picture";
        }
    }
}

TEST_F(StaticLayerTest, PaintingTheTextureOfAPicturedDrawDropsIt) {
    Texture painted(4, 4, Rgba8{255, 255, 255, 255});
    solid.SetMainTexture(&painted);
    ASSERT_NE(FramesUntilPicture(), -1);
    painted.SetPixel(1, 1, Rgba8{0, 0, 0, 255});
    // All four draws share the painted material, so nothing still is left to make a new picture
    // from.
    EXPECT_EQ(Step().mode, Mode::Live);
    // Painted every frame, even with the mark cleared by each upload, it never counts as still.
    for (int f = 0; f < 60; ++f) {
        painted.SetPixel(f % 4, 0, Rgba8{0, 0, 0, 255});
        painted.ClearDirty();
        ASSERT_EQ(Step().mode, Mode::Live) << "frame " << f;
    }
}

TEST_F(StaticLayerTest, WithTheRestStillAMovedDrawIsLeftOutOfTheNextPicture) {
    ASSERT_NE(FramesUntilPicture(), -1);
    // Three of four draws stay still: three quarters of the triangles and one and a half times
    // kMinTriangles, enough for a new picture at once.
    frame.opaque[1].model[3].y += 1;
    const StaticLayer::Plan& next = Step();
    EXPECT_EQ(next.mode, Mode::Rebuild);
    EXPECT_EQ(next.opaque, (std::vector<uint8_t>{1, 0, 1, 1}));
    EXPECT_EQ(Step().mode, Mode::Reuse);
}

TEST_F(StaticLayerTest, NoPictureWhenItWouldSpareTooLittle) {
    struct Case {
        const char* what;
        int still, moving;
    };
    // Two of five heavy draws still (under half), one heavy draw still alone (too few triangles).
    for (const Case& c : {Case{"under half the triangles", 2, 3}, Case{"too few", 1, 0}}) {
        SCOPED_TRACE(c.what);
        layer = StaticLayer();
        frame.opaque.clear();
        for (int i = 0; i < c.still + c.moving; ++i) {
            frame.opaque.push_back(Item(static_cast<uint64_t>(i + 1), &solid, 10));
        }
        for (int f = 0; f < 90; ++f) {
            for (int i = c.still; i < c.still + c.moving; ++i) {
                // The moving draws are the last ones in the list, and each gets a new height every
                // frame.
                frame.opaque[i].model[3].y = static_cast<float>(f);
            }
            // In the first case the two still draws reach kMinTriangles but are only 40 percent of
            // the frame. In the second the still share is 100 percent, but one draw has just half
            // the triangles needed.
            ASSERT_EQ(Step().mode, Mode::Live) << "frame " << f;
        }
    }
}

TEST_F(StaticLayerTest, StillTransparentDrawInFrontOfAMovingOneIsDrawnAfterIt) {
    frame.transparent = {Item(10, &glass, 20), Item(11, &glass, 4)}; // far, near
    frame.opaque.push_back(Item(12, &solid, 8));                     // moving, between them
    for (int f = 0; f < 60; ++f) {
        frame.opaque.back().model[3].y = static_cast<float>(f);
        Step();
    }
    const StaticLayer::Plan& plan = Step();
    ASSERT_EQ(plan.mode, Mode::Reuse);
    // The glass at depth 20 lies behind the moving draw at 8 and can be in the picture. The glass
    // at 4 must blend over that draw, so it has to wait until the draw is there.
    EXPECT_EQ(plan.transparent, (std::vector<uint8_t>{1, 0}));
    // The moving draw passes behind the far glass: the glass must now come after it.
    frame.opaque.back().depth = 25;
    // Depth is set by hand and does not follow from the model, so the model is changed too and the
    // draw goes on counting as moving.
    frame.opaque.back().model[3].y += 1;
    const StaticLayer::Plan& after = Step();
    EXPECT_NE(after.mode, Mode::Reuse);
    // At depth 25 the moving draw is behind both panes, at 20 and 4, so neither may be drawn ahead
    // of it.
    EXPECT_EQ(after.transparent, (std::vector<uint8_t>{0, 0}));
}

TEST_F(StaticLayerTest, DrawsThatAnimateByThemselvesAndMovedShadowsStayOut) {
    // Its model stays the same throughout, so only the answer Step gives for its material can keep
    // it out.
    frame.opaque.push_back(Item(20, &animated, 10));
    frame.shadows = {ShadowBlob{{0, 0, 0}, {1, 1}, 0.3f}, ShadowBlob{{2, 0, 0}, {1, 1}, 0.3f}};
    for (int f = 0; f < 60; ++f) {
        frame.shadows[1].center.x = 2 + 0.01f * static_cast<float>(f);
        Step();
    }
    const StaticLayer::Plan& plan = Step();
    ASSERT_EQ(plan.mode, Mode::Reuse);
    EXPECT_EQ(plan.opaque.back(), 0);
    EXPECT_EQ(plan.shadows, (std::vector<uint8_t>{1, 0}));
    // A pictured shadow that moves drops the picture.
    frame.shadows[0].center.z = 1;
    const StaticLayer::Plan& after = Step();
    EXPECT_NE(after.mode, Mode::Reuse);
    // Shadow 0 has just moved, and shadow 1 has kept its place for only two frames, too short to
    // count as still.
    EXPECT_EQ(after.shadows, (std::vector<uint8_t>{0, 0}));
}

TEST_F(StaticLayerTest, NoCameraOrAnInvalidatedPictureDrawsWhole) {
    ASSERT_NE(FramesUntilPicture(), -1);
    layer.Invalidate();
    // Invalidating loses the picture but not the record of what is still, so a new one is made at
    // once, without another wait.
    EXPECT_EQ(Step().mode, Mode::Rebuild);
    frame.camera.valid = false;
    EXPECT_EQ(Step().mode, Mode::Live);
    // Without a camera the picture is given up, not just left unused for that frame.
    EXPECT_FALSE(layer.holdsPicture());
}

} // namespace

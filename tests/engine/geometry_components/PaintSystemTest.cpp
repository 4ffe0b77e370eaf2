/*
 * Checks how the paint system carries brushes over paintable objects from one PaintAll to the
 * next. The first pass paints where a brush stands; later passes paint the path it has covered
 * since, measured in the painted object's own space, and skip pairs that haven't changed. Lift
 * breaks the path, so that the next pass starts afresh. Tests set transforms, call PaintAll by
 * hand and then read single texels of the floor.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PaintScene.h"

namespace {

using namespace engine;

using paint_testing::kBlue;
using paint_testing::kRed;
const Color kGreen{0, 1, 0, 1};

struct Scene : paint_testing::PaintScene {
    Scene() : PaintScene(0.3f) {}

    PaintSystem& paint() { return *PaintSystem::CurrentOrNull(); }
    /// The texel under the floor's own point (x, 0, z).
    Rgba8 AtMesh(float x, float z) {
        Texture& t = *paintable->texture();
        // Maps the floor's -2..2 onto the texture, so x = 0 falls in the middle column. At x = 2
        // the result equals the width, one past the last texel, and the clamp below brings it
        // back.
        const int u = static_cast<int>((x + 2) / 4 * static_cast<float>(t.width()));
        const int v = static_cast<int>((z + 2) / 4 * static_cast<float>(t.height()));
        return t.Pixel(std::clamp(u, 0, t.width() - 1), std::clamp(v, 0, t.height() - 1));
    }
};

// The band is where the brush travels as seen from the floor: its place minus the floor's, divided
// by the floor's scale. In the stretched case a brush at x = 1 on a floor scaled by 2 runs along x
// = 0.5.
struct StrokeCase {
    const char* name;
    Vec3 brushFrom, brushTo; ///< world, one step apart
    Vec3 floorFrom, floorTo;
    Vec3 floorScale;
    Vec3 bandFrom, bandTo; ///< the path on the floor, in its own space
};

TEST(PaintSystemTest, ABrushMovedAcrossInOneStepPaintsTheWholeBand) {
    const StrokeCase cases[] = {
        {"the brush moves",
         {-1.5f, 0, 0},
         {1.5f, 0, 0},
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {-1.5f, 0, 0},
         {1.5f, 0, 0}},
        {"the floor runs under a still brush",
         {0, 0, 0},
         {0, 0, 0},
         {1.5f, 0, 0},
         {-1.5f, 0, 0},
         {1, 1, 1},
         {-1.5f, 0, 0},
         {1.5f, 0, 0}},
        // Stretched: the path is found in the floor's own space.
        {"a stretched floor runs along z",
         {1, 0, 0},
         {1, 0, 0},
         {0, 0, 1.5f},
         {0, 0, -1.5f},
         {2, 1, 1},
         {0.5f, 0, -1.5f},
         {0.5f, 0, 1.5f}},
        {"both move, crossing",
         {0, 0, -1},
         {0, 0, 1},
         {0, 0, 0},
         {-1, 0, 0},
         {1, 1, 1},
         {0, 0, -1},
         {1, 0, 1}},
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so no paint or remembered place carries over from the one
        // before.
        Scene scene;
        scene.floor->transform().SetLocalScale(c.floorScale);
        scene.floor->transform().SetPosition(c.floorFrom);
        scene.brush->transform().SetPosition(c.brushFrom);
        // This pass records where brush and floor start. Without it the second pass would have no
        // path and paint only a spot at the end.
        scene.paint().PaintAll();
        scene.floor->transform().SetPosition(c.floorTo);
        scene.brush->transform().SetPosition(c.brushTo);
        scene.paint().PaintAll();

        const Vec3 along = c.bandTo - c.bandFrom;
        // At right angles to the path within the floor. The probes sit 0.6 away, twice the brush
        // radius. Those past an end at 1.5 would be at 2.1, off the floor, so AtMesh reads the
        // edge at 2, still 0.5 beyond the end.
        const Vec3 side = glm::normalize(Vec3(-along.z, 0, along.x));
        for (int i = 0; i <= 20; ++i) {
            const Vec3 p = c.bandFrom + along * (static_cast<float>(i) / 20);
            EXPECT_EQ(scene.AtMesh(p.x, p.z), ToRgba8(kRed)) << "on the path at " << i;
        }
        // Beside the path, and past its ends, nothing.
        for (const Vec3 p :
             {c.bandFrom + side * 0.6f, c.bandTo - side * 0.6f,
              c.bandFrom - glm::normalize(along) * 0.6f, c.bandTo + glm::normalize(along) * 0.6f}) {
            EXPECT_EQ(scene.AtMesh(p.x, p.z), ToRgba8(kBlue)) << p.x << ", " << p.z;
        }
    }
}

TEST(PaintSystemTest, AnObjectPutElsewhereAndLiftedPaintsNoPathBetween) {
    for (const bool lifted : {false, true}) {
        SCOPED_TRACE(lifted ? "lifted" : "not lifted");
        Scene scene;
        scene.floor->transform().SetPosition({1.5f, 0, 0}); // the brush at its (-1.5, 0)
        scene.paint().PaintAll();
        scene.floor->transform().SetPosition({-1.5f, 0, 0}); // and now at its (1.5, 0)
        if (lifted) {
            // The floor is lifted here rather than the brush; either side of the pair can break
            // the path.
            scene.paint().Lift(*scene.floor);
        }
        scene.paint().PaintAll();
        EXPECT_EQ(scene.AtMesh(-1.5f, 0), ToRgba8(kRed));
        EXPECT_EQ(scene.AtMesh(1.5f, 0), ToRgba8(kRed));
        // The midpoint tells the two apart: it is painted only if the jump was taken for a
        // movement.
        EXPECT_EQ(scene.AtMesh(0, 0), lifted ? ToRgba8(kBlue) : ToRgba8(kRed));
    }
}

TEST(PaintSystemTest, AStillBrushRepaintsNothingUntilItOrWhatItPaintedChanges) {
    struct Change {
        const char* what;
        std::function<void(Scene&)> make;
        bool paintsAgain;
    };
    // Movements count relative to the floor: moving both together changes nothing, and neither
    // does a shift of 0.001. A new brush elsewhere must not wake the still one either.
    const Change changes[] = {
        {"nothing", [](Scene&) {}, false},
        {"it shivers by a thousandth",
         [](Scene& s) {
             s.brush->transform().SetPosition({0.001f, 0, 0});
         },
         false},
        {"it and the floor move together",
         [](Scene& s) {
             s.brush->transform().SetPosition({5, 0, 2});
             s.floor->transform().SetPosition({5, 0, 2});
         },
         false},
        {"another brush starts elsewhere",
         [](Scene& s) {
             SceneObject& far = s.world.CreateObject("Far");
             far.transform().SetPosition({1.5f, 0, 1.5f});
             far.Add<PaintSphere>().radius = 0.2f;
         },
         false},
        {"it moves",
         [](Scene& s) {
             s.brush->transform().SetPosition({0, 0, 0.3f});
         },
         true},
        {"its colour changes",
         [](Scene& s) {
             s.brush->SetColor({1, 0, 0.01f, 1});
         },
         true},
        {"its radius changes", [](Scene& s) { s.brush->radius = 0.35f; }, true},
        {"the texture is cleared", [](Scene& s) { s.paintable->Clear(); }, true},
        {"the floor is rescaled",
         [](Scene& s) {
             s.floor->transform().SetLocalScale({1.5f, 1, 1.5f});
         },
         true},
        {"it is lifted off and put back", [](Scene& s) { s.paint().Lift(s.brush->object()); },
         true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Scene scene;
        ASSERT_GT(scene.paint().PaintAll(), 0u);
        // The second pass returns 0, which shows that the brush has come to rest before the change
        // is made.
        ASSERT_EQ(scene.paint().PaintAll(), 0u);
        // Another brush paints over the spot and goes: the still brush does not restore it.
        SceneObject& over = scene.world.CreateObject("Over");
        PaintSphere& green = over.Add<PaintSphere>();
        green.radius = 0.5f;
        green.color = kGreen;
        scene.paint().PaintAll();
        // Switched off so that the green brush can't paint again and hide what the red one does.
        green.SetEnabled(false);
        scene.paint().PaintAll();
        // Green at the centre is the starting point of every case: if the red brush paints again,
        // it shows.
        ASSERT_EQ(scene.AtMesh(0, 0), ToRgba8(kGreen));

        c.make(scene);
        scene.paint().PaintAll();
        // The brush's x as the floor sees it, which stays 0 when both move to x = 5. In the case
        // that moves along z, this spot is where the path begins.
        const Rgba8 centre = scene.AtMesh(
            scene.brush->transform().position().x - scene.floor->transform().position().x, 0);
        if (c.paintsAgain) {
            // Tested as no longer green rather than as red, because the colour case repaints in a
            // slightly different red.
            EXPECT_NE(centre, ToRgba8(kGreen));
        } else {
            EXPECT_EQ(centre, ToRgba8(kGreen));
        }
    }
}

} // namespace

// The cutting stage of every shipped level that cuts, played at 60 frames a second by the
// autoplay bot through the player's own input: from the hand-over to the last cut the block
// stays whole in the picture, the blade waits in sight above it, and every slice curls fully
// and turns away before it falls.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/ShellFixture.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"
#include "game/slicing/CutManager.h"

namespace {

struct CuttingLevel {
    int level;
    const char* kind; ///< how its slices are cut: "mesh" or "cube"
};

/// The number after `"key":` in a traced line (NaN when it has none).
double Field(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? std::nan("")
                                   : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

class ShippedCuttingTest : public game_testing::ShellFixture,
                           public ::testing::WithParamInterface<CuttingLevel> {
protected:
    static constexpr int kPatienceFrames = 60 * 150;
    /// Well under what a full-depth cut turns the pivot (some 25 to 40 degrees), and over what a
    /// cut begun halfway down does.
    static constexpr double kLeastTurnDegrees = 15;

    const engine::Camera& Camera() const {
        return *BriskTemplate::CameraManager::instance.GetLive()->cam;
    }

    /// The block the player sees: the painted block while it travels, then the one that is cut.
    std::vector<const engine::MeshRenderer*> ShownBlocks(const PlayerManager& pm) const {
        std::vector<const engine::MeshRenderer*> shown;
        auto add = [&](const engine::SceneObject* o) {
            const engine::MeshRenderer* r = o ? o->Get<engine::MeshRenderer>() : nullptr;
            if (r && r->enabled() && o->activeInHierarchy()) {
                shown.push_back(r);
            }
        };
        add(pm.paintedSliceableMesh.GetLive());
        add(pm.finalPaintedSliceableMesh.GetLive());
        add(pm.oneBigSliceable ? &pm.oneBigSliceable->object() : nullptr);
        return shown;
    }

    /// Empty when every corner of the bounds is in front of the camera and on the screen; else
    /// what is off.
    std::string OffScreen(const engine::Bounds& b, float* topY = nullptr) const {
        const engine::Vec3 lo = b.min, hi = b.max;
        const float w = static_cast<float>(engine::Screen::Current().width);
        const float h = static_cast<float>(engine::Screen::Current().height);
        float top = -1e30f;
        for (int i = 0; i < 8; ++i) {
            const engine::Vec3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y,
                                      i & 4 ? hi.z : lo.z);
            const engine::Vec3 s = Camera().WorldToScreenPoint(corner);
            if (s.z <= 0 || s.x < 0 || s.x > w || s.y < 0 || s.y > h) {
                return "a corner at screen (" + std::to_string(s.x) + ", " + std::to_string(s.y) +
                       ", depth " + std::to_string(s.z) + ")";
            }
            top = std::max(top, s.y);
        }
        if (topY) {
            *topY = top;
        }
        return {};
    }
};

TEST_P(ShippedCuttingTest, TheBlockStaysInViewWithTheBladeAboveAndEverySliceCurlsBeforeItFalls) {
    const CuttingLevel c = GetParam();
    saves.values["level"] = c.level;
    OpenStore();
    Start(0);
    PlayerManager* pm = PlayerManager::instance.GetLive();
    ASSERT_NE(pm, nullptr);
    const int cuts = pm->cutPoints->childCount();
    world->CreateObject("Autoplay").Add<app::Autoplay>();

    bool handedOver = false, ready = false;
    std::string firstOff;
    for (int frame = 0; frame < kPatienceFrames && world->activeSceneIndex() == 0; ++frame) {
        Frames(1);
        if (!PlayerManager::instance.IsLive()) {
            break;
        }
        handedOver = handedOver || (pm->isOneBigSand ? pm->currentSubstanceIndex >= 3
                                                     : pm->currentSandLayer >= 2);
        if (!handedOver || pm->cutIndex >= cuts) {
            continue;
        }
        float blockTop = -1e30f;
        for (const engine::MeshRenderer* block : ShownBlocks(*pm)) {
            float top = 0;
            const std::string off = OffScreen(block->worldBounds(), &top);
            if (!off.empty() && firstOff.empty()) {
                firstOff = "frame " + std::to_string(world->time.frameCount()) + ": " +
                           block->object().name + " has " + off;
            }
            blockTop = std::max(blockTop, top);
        }
        if (!ready && pm->canCut) {
            ready = true;
            const engine::Vec3 blade =
                CutManager::instance->_katanaCutPoint->transform().position();
            const engine::Vec3 edge = Camera().WorldToScreenPoint(blade);
            EXPECT_EQ(OffScreen({blade, blade}), "")
                << "the blade is out of the picture when the cutting can begin";
            EXPECT_GT(edge.y, blockTop) << "the blade waits above the block";
        }
    }
    EXPECT_TRUE(ready) << "the cutting never began";
    EXPECT_EQ(firstOff, "") << "the block left the picture";
    EXPECT_EQ(world->activeSceneIndex(), 1) << "the trophy room follows the cutting";

    const std::vector<std::string> falls = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : trace) {
            if (line.find("\"event\":\"slice_fell\"") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }();
    ASSERT_EQ(static_cast<int>(falls.size()), cuts) << "one fall per cut point";
    for (const std::string& fall : falls) {
        EXPECT_NE(fall.find(std::string("\"kind\":\"") + c.kind + "\""), std::string::npos) << fall;
        EXPECT_EQ(Field(fall, "factor"), 1) << "fully bent before it fell: " << fall;
        EXPECT_GE(Field(fall, "turn_degrees"), kLeastTurnDegrees)
            << "its pivot turned away: " << fall;
    }
}

// Level 8 cuts as level 2 does (eight slices of one width) and only pours longer.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedCuttingTest,
                         ::testing::Values(CuttingLevel{1, "mesh"}, CuttingLevel{2, "mesh"},
                                           CuttingLevel{3, "mesh"}, CuttingLevel{5, "cube"},
                                           CuttingLevel{6, "mesh"}, CuttingLevel{9, "mesh"}),
                         [](const ::testing::TestParamInfo<CuttingLevel>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

} // namespace

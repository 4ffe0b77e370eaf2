// The painted sand at the cutting position: the shipped glass and one-big-sand levels are played
// by the autoplay bot (through the player's own input) until the block is ready to cut, and the
// block's painted texture is read back at the places its texels lie on the mesh. From bottom to
// top it must show each layer's colour as one band, in the order the layers were made, with the
// bare fill colour on almost none of it; and no frame of play bakes a texel map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/PaintableTexture.h"
#include "engine/geometry/Sliceable.h"
#include "engine/geometry/TexelMap.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/level/PlayerManager.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Rgba8;

/// The bare paint of a painted object before any sand reached it (the generator's fill).
const Rgba8 kBareFill{0xF3, 0xE6, 0xD3, 0xFF};
constexpr int kHeightSlices = 24;

float Distance2(Rgba8 a, Rgba8 b) {
    const float dr = float(a.r) - float(b.r), dg = float(a.g) - float(b.g),
                db = float(a.b) - float(b.b);
    return dr * dr + dg * dg + db * db;
}

/// Index of the layer colour nearest to `c`, or layers.size() for the bare fill.
size_t Nearest(Rgba8 c, const std::vector<Rgba8>& layers) {
    size_t nearest = layers.size();
    float best = Distance2(c, kBareFill);
    for (size_t k = 0; k < layers.size(); ++k) {
        if (Distance2(c, layers[k]) < best) {
            best = Distance2(c, layers[k]);
            nearest = k;
        }
    }
    return nearest;
}

struct LevelKind {
    const char* name;
    int level;
};

class PaintedBlockTest : public ::testing::TestWithParam<LevelKind> {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() /
               ("sandart-painted-block-" + std::to_string(GetParam().level));
        fs::remove_all(data);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(data); }

    fs::path data;
};

TEST_P(PaintedBlockTest, TheBlockAtTheCuttingPositionShowsItsLayersAsBandsInOrder) {
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.contentDir = std::string(SANDART_SOURCE_DIR) + "/content";
    options.dataDir = data.string();
    options.traceFile = (data / "trace.jsonl").string();
    options.level = GetParam().level;
    app::Game game(options);
    ASSERT_EQ(game.Start(), 0);
    PlayerManager* pm = nullptr;
    int frame = 0;
    for (; frame < 90 * 60; ++frame) {
        game.Frame(app::Game::kHeadlessFrameSeconds);
        pm = PlayerManager::instance.GetLive();
        if (pm && pm->canCut) {
            break;
        }
    }
    ASSERT_TRUE(pm && pm->canCut) << "the block reaches the cutting position";

    // The block that is cut, and the texture it shows (in a glass level its own material
    // carries the painted block's texture).
    engine::MeshRenderer* renderer =
        pm->isOneBigSand ? pm->oneBigSliceable.GetLive()
        : pm->finalPaintedSliceableMesh.GetLive()
            ? pm->finalPaintedSliceableMesh->Get<engine::MeshRenderer>()
            : nullptr;
    ASSERT_NE(renderer, nullptr);
    const engine::Material* material = renderer->sharedMaterial();
    ASSERT_TRUE(material && material->mainTexture());
    const engine::Texture& texture = *material->mainTexture();
    const engine::Mesh& mesh = renderer->object().Get<engine::MeshFilter>()->mesh();
    if (const char* dump = std::getenv("SANDART_DUMP_BLOCK")) {
        std::ofstream ppm(std::string(dump) + "/" + GetParam().name + ".ppm", std::ios::binary);
        ppm << "P6 " << texture.width() << " " << texture.height() << " 255\n";
        for (const Rgba8& p : texture.pixels()) {
            ppm.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
        }
    }
    engine::TexelMap map;
    map.Bake(mesh, texture.width(), texture.height());
    ASSERT_GT(map.texelCount(), 1000u);

    // The layers' colours, bottom first.
    std::vector<Rgba8> layers;
    const size_t count = pm->isOneBigSand ? 3 : 2;
    for (size_t i = 0; i < count; ++i) {
        const int pick = pm->isOneBigSand ? pm->chosenColors[i] : pm->requiredColors[i];
        layers.push_back(engine::ToRgba8(pm->colors[static_cast<size_t>(pick)]));
    }

    // Each texel goes to the nearest of the layers' colours or the bare fill; each slice of
    // the block's height takes the colour most of its texels have.
    const float bottom = mesh.bounds().min.y, height = mesh.bounds().size().y;
    std::vector<std::vector<int>> votes(kHeightSlices, std::vector<int>(layers.size() + 1, 0));
    size_t bare = 0;
    for (size_t i = 0; i < map.texelCount(); ++i) {
        const size_t nearest = Nearest(texture.pixels()[map.pixels()[i]], layers);
        bare += nearest == layers.size() ? 1 : 0;
        const int slice =
            std::clamp(static_cast<int>((map.ys()[i] - bottom) / height * kHeightSlices), 0,
                       kHeightSlices - 1);
        ++votes[static_cast<size_t>(slice)][nearest];
    }
    EXPECT_LE(static_cast<double>(bare), 0.02 * static_cast<double>(map.texelCount()))
        << "the bare fill shows on " << bare << " of " << map.texelCount() << " texels";

    // Within a band (a slice whose neighbours take the same colour) nearly every texel has the
    // band's colour; where two bands meet, the streaks of one may reach into the other.
    std::vector<size_t> tops;
    for (const std::vector<int>& slice : votes) {
        ASSERT_GT(std::accumulate(slice.begin(), slice.end(), 0), 0)
            << "the side spans every height";
        tops.push_back(
            static_cast<size_t>(std::max_element(slice.begin(), slice.end()) - slice.begin()));
    }
    auto inBand = [&](size_t s) {
        return s > 0 && s + 1 < tops.size() && tops[s - 1] == tops[s] && tops[s + 1] == tops[s];
    };
    std::vector<size_t> bands;
    for (size_t s = 0; s < votes.size(); ++s) {
        if (inBand(s)) {
            const int total = std::accumulate(votes[s].begin(), votes[s].end(), 0);
            EXPECT_GE(votes[s][tops[s]], total * 9 / 10) << "slice " << s << " of the height";
        }
        if (bands.empty() || bands.back() != tops[s]) {
            bands.push_back(tops[s]);
        }
    }
    std::vector<size_t> expected;
    for (size_t k = 0; k < layers.size(); ++k) {
        expected.push_back(k);
    }
    EXPECT_EQ(bands, expected) << "one band per layer, bottom first";

    // The faces a cut opens take the texture's rows by height (v is the height in the block):
    // each row of the inside texture must show the band the side shows at that height.
    const engine::Sliceable* slicer = renderer->object().Get<engine::Sliceable>();
    ASSERT_TRUE(slicer && slicer->cutFaceMaterial() && slicer->cutFaceMaterial()->mainTexture());
    const engine::Texture& inside = *slicer->cutFaceMaterial()->mainTexture();
    std::vector<std::vector<int>> insideVotes(kHeightSlices,
                                              std::vector<int>(layers.size() + 1, 0));
    for (int y = 0; y < inside.height(); ++y) {
        const int slice = std::min(kHeightSlices - 1, (y * kHeightSlices) / inside.height());
        for (int x = 0; x < inside.width(); ++x) {
            ++insideVotes[static_cast<size_t>(slice)][Nearest(inside.Pixel(x, y), layers)];
        }
    }
    std::vector<size_t> insideBands;
    for (size_t slice = 0; slice < insideVotes.size(); ++slice) {
        const std::vector<int>& v = insideVotes[slice];
        const size_t top = static_cast<size_t>(std::max_element(v.begin(), v.end()) - v.begin());
        if (inBand(slice)) {
            EXPECT_EQ(top, tops[slice]) << "the cut face lines up with the side at slice " << slice;
        }
        if (insideBands.empty() || insideBands.back() != top) {
            insideBands.push_back(top);
        }
    }
    EXPECT_EQ(insideBands, expected) << "the cut faces show the same bands";

    // Texel maps were baked while the level's content was made, never in a frame of play.
    std::ifstream file(options.traceFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    auto frameOf = [](const std::string& line) { return line.substr(0, line.find(',')); };
    const std::string level = "\"path\":\"levels/level-" + std::to_string(GetParam().level) + "\"";
    std::string levelFrame = "none";
    for (const std::string& line : lines) {
        if (line.find(level) != std::string::npos) {
            levelFrame = frameOf(line);
        }
    }
    int bakes = 0;
    for (const std::string& line : lines) {
        if (line.find("\"texel_map_baked\"") != std::string::npos) {
            ++bakes;
            EXPECT_EQ(frameOf(line), levelFrame) << line;
        }
    }
    EXPECT_GT(bakes, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PaintedBlockTest,
                         ::testing::Values(LevelKind{"glass", 1}, LevelKind{"one_big_sand", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

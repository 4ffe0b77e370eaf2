// The shipped shattering levels (4, 7, 10) as a player sees them: the fractured pieces are
// irregular closed shards with their colliders, every piece of a pressed layer and the core
// the laser lays bare take the picked colour, and the presser never passes into a layer it
// is not pressing.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/geometry/MeshChecks.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "game/ShellFixture.h"
#include "game/layers/LaserImpact.h"
#include "game/level/FlagPart.h"
#include "game/level/PlayerManager.h"
#include "game/shell/LevelManager.h"

namespace {

using engine::Bounds;
using engine::Vec3;

constexpr int kLayers = 3;

class ShatteringLevelsTest : public game_testing::ShellFixture,
                             public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        saves.values["level"] = GetParam();
        OpenStore();
        Start(0);
        ASSERT_NE(PlayerManager::instance.GetLive(), nullptr);
        ASSERT_TRUE(pm().laser) << "level " << GetParam() << " is a shattering level";
    }

    PlayerManager& pm() { return *PlayerManager::instance.GetLive(); }
    engine::SceneObject& Group(int i) { return pm().fracturedSubstance->child(i); }
    engine::SceneObject& CoreBand(int i) {
        return pm().fracturedSubstance->child(3).child(0).child(i);
    }

    void StartLevel() {
        BriskTemplate::LevelManager::instance->StartGame();
        Seconds(0.5f);
    }

    /// Picks `colour` for the current layer and presses the screen until that layer is
    /// pressed; `everyFrame` runs after each frame meanwhile.
    template <class F> bool PickAndPress(int colour, F everyFrame) {
        const int layer = pm().currentSubstanceIndex;
        for (int i = 0; i < 300 && !pm().canPickColor; ++i) {
            Frames(1);
            everyFrame();
        }
        pm().ChooseColor(colour);
        // A tap the level is not ready for is lost, as a player's would be: tap again.
        for (int attempt = 0; attempt < 6 && pm().currentSubstanceIndex == layer; ++attempt) {
            pm().OnPress();
            for (int i = 0; i < 270 && pm().currentSubstanceIndex == layer; ++i) {
                Frames(1);
                everyFrame();
            }
        }
        return pm().currentSubstanceIndex > layer;
    }
};

/// Whether two of the mesh's large flat faces meet at other than a right angle: a brick's,
/// a rounded brick's too, never do.
static bool HasSlantedFaces(const engine::Mesh& mesh) {
    struct Face {
        Vec3 normal;
        float area;
    };
    std::vector<Face> faces;
    float total = 0;
    for (const auto& sub : mesh.subMeshes) {
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const Vec3 a = mesh.positions[sub[t]], b = mesh.positions[sub[t + 1]],
                       c = mesh.positions[sub[t + 2]];
            const Vec3 cross = glm::cross(b - a, c - a);
            const float area = glm::length(cross) * 0.5f;
            if (area <= 0) {
                continue;
            }
            total += area;
            const Vec3 n = cross / (2 * area);
            auto same = std::find_if(faces.begin(), faces.end(),
                                     [&](const Face& f) { return glm::dot(f.normal, n) > 0.999f; });
            if (same == faces.end()) {
                faces.push_back({n, area});
            } else {
                same->area += area;
            }
        }
    }
    for (const Face& f : faces) {
        for (const Face& g : faces) {
            const float d = std::abs(glm::dot(f.normal, g.normal));
            if (f.area > 0.05f * total && g.area > 0.05f * total && d > 0.05f && d < 0.95f) {
                return true;
            }
        }
    }
    return false;
}

static bool Overlap(const Bounds& a, const Bounds& b, float tolerance) {
    for (int k = 0; k < 3; ++k) {
        if (a.max[k] - tolerance <= b.min[k] || b.max[k] - tolerance <= a.min[k]) {
            return false;
        }
    }
    return true;
}

TEST_P(ShatteringLevelsTest, PiecesAreIrregularClosedShardsWithColliders) {
    for (int i = 0; i < kLayers; ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        const engine::SceneObject& group = Group(i);
        ASSERT_GT(group.childCount(), 4);
        double volume = 0;
        Bounds all;
        int slanted = 0;
        for (int p = 0; p < group.childCount(); ++p) {
            const engine::SceneObject& piece = group.child(p);
            SCOPED_TRACE(piece.name);
            EXPECT_TRUE(piece.CompareTag(LaserImpact::kPieceTag));
            const engine::MeshFilter* filter = piece.Get<engine::MeshFilter>();
            ASSERT_NE(filter, nullptr);
            const engine::Mesh& mesh = filter->mesh();
            EXPECT_TRUE(engine::IsClosed(mesh));
            EXPECT_GT(engine::MeshVolume(mesh), 0) << "faces wound outward";
            volume += engine::MeshVolume(mesh);
            slanted += HasSlantedFaces(mesh) ? 1 : 0;
            const Vec3 at = piece.transform().position();
            const Bounds b{mesh.bounds().min + at, mesh.bounds().max + at};
            if (p == 0) {
                all = b;
            }
            all.Encapsulate(b.min);
            all.Encapsulate(b.max);

            // The laser's trigger finds it, and the knock-away needs a body to push.
            const auto* box = piece.Get<engine::BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isTrigger);
            const Vec3 low = box->center - box->size * 0.5f;
            const Vec3 high = box->center + box->size * 0.5f;
            for (int k = 0; k < 3; ++k) {
                EXPECT_LE(low[k], mesh.bounds().min[k] + 1e-3f) << "the collider holds the shard";
                EXPECT_GE(high[k], mesh.bounds().max[k] - 1e-3f);
            }
            const auto* body = piece.Get<engine::RigidBody>();
            ASSERT_NE(body, nullptr);
            EXPECT_TRUE(body->isKinematic);
        }
        // Bricks meet their neighbours square; shards along cracks at all angles.
        EXPECT_GT(slanted, group.childCount() * 3 / 4);
        // Together they fill the layer's slab, all but the cracks (a sixth or so): a missing
        // shard would leave another twelfth empty.
        const Vec3 slab = all.size();
        EXPECT_GT(volume, 0.78 * slab.x * slab.y * slab.z);
        EXPECT_LT(volume, 1.0 * slab.x * slab.y * slab.z);
    }
}

TEST_P(ShatteringLevelsTest, EveryPieceOfAPressedLayerTakesThePickedColour) {
    StartLevel();
    for (int i = 0; i < kLayers; ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        // Not the layer's preset colour: the one its material came with is palette entry i.
        const int colour = (i + 1) % 3;
        ASSERT_TRUE(PickAndPress(colour, [] {}));
        const engine::Color expected =
            pm().substances[static_cast<size_t>(colour)].pressedInitialBaseColor;
        std::vector<engine::MeshRenderer*> pieces;
        Group(i).GetAllInChildren(pieces, false);
        ASSERT_FALSE(pieces.empty());
        for (engine::MeshRenderer* piece : pieces) {
            EXPECT_EQ(piece->sharedMaterial()->GetColor("_BaseColor"), expected)
                << piece->object().Path();
        }
        const engine::MeshRenderer* band = CoreBand(i).Get<engine::MeshRenderer>();
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->sharedMaterial()->GetColor("_BaseColor"), expected)
            << "the inside the laser lays bare";
    }
}

TEST_P(ShatteringLevelsTest, PresserNeverPassesIntoALayerItIsNotPressing) {
    StartLevel();
    const engine::Renderer* presser = pm().presser->Get<engine::MeshRenderer>();
    ASSERT_NE(presser, nullptr);
    int frames = 0;
    bool met = false;
    auto check = [&] {
        ++frames;
        if (met) {
            return; // reported once
        }
        const int pressing = pm().currentSubstanceIndex;
        const Bounds p = presser->worldBounds();
        for (int i = 0; i < kLayers; ++i) {
            if (i == pressing) {
                continue; // the one under the press, and its pressed form
            }
            const FlagPart& layer = *pm().flagParts[static_cast<size_t>(i)];
            std::vector<engine::MeshRenderer*> others;
            layer.object().GetAllInChildren(others, false);
            layer.pressedSubstance->GetAllInChildren(others, false);
            Group(i).GetAllInChildren(others, false);
            for (const engine::MeshRenderer* other : others) {
                met = Overlap(p, other->worldBounds(), 0.01f);
                EXPECT_FALSE(met) << "frame " << frames << ": the presser, pressing layer "
                                  << pressing << ", is in " << other->object().Path();
                if (met) {
                    return;
                }
            }
        }
    };
    for (int i = 0; i < kLayers; ++i) {
        ASSERT_TRUE(PickAndPress(i, check)) << "layer " << i;
    }
    EXPECT_GT(frames, 3 * 180) << "every press was watched from the tap to the presser's return";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, ShatteringLevelsTest, ::testing::Values(4, 7, 10),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

} // namespace

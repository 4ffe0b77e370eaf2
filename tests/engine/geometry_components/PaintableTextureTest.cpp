#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Trace.h"

#include "PaintScene.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60;
using paint_testing::kBlue;
using paint_testing::kRed;

/// The painted floor and a brush of half a unit above it.
class PaintableTextureTest : public ::testing::Test, protected paint_testing::PaintScene {
protected:
    PaintableTextureTest() : PaintScene(0.5f) {}

    Rgba8 At(float u, float v) {
        Texture& t = *paintable->texture();
        return t.Pixel(static_cast<int>(u * static_cast<float>(t.width())),
                       static_cast<int>(v * static_cast<float>(t.height())));
    }
};

TEST_F(PaintableTextureTest, TextureIsTheRenderersMainTextureSharedByReference) {
    Renderer* r = floor->Get<Renderer>();
    ASSERT_NE(r->sharedMaterial(), &material) << "the renderer's own copy, not the shared one";
    EXPECT_EQ(r->sharedMaterial()->mainTexture(), paintable->texture());
    EXPECT_EQ(material.mainTexture(), nullptr);
    // Another material given the texture shows the paint made after.
    Material cutFace;
    cutFace.SetMainTexture(r->sharedMaterial()->mainTexture());
    world.Frame(kFrame);
    EXPECT_EQ(cutFace.mainTexture()->Pixel(128, 128), ToRgba8(kRed));
}

TEST_F(PaintableTextureTest, SpheresPaintEveryFrameWhileBothAreOn) {
    // The plane's UV (0.5, 0.5) is its centre, where the brush is.
    world.Frame(kFrame);
    EXPECT_EQ(At(0.5f, 0.5f), ToRgba8(kRed));
    EXPECT_EQ(At(0.9f, 0.9f), ToRgba8(kBlue));

    struct Step {
        const char* what;
        bool sphereOn, paintableOn;
        Vec3 brushAt;
        Vec2 uv;
        bool painted;
    };
    const Step steps[] = {
        {"sphere off", false, true, {1, 0, 1}, {0.75f, 0.75f}, false},
        {"paintable off", true, false, {1, 0, 1}, {0.75f, 0.75f}, false},
        {"both on again", true, true, {1, 0, 1}, {0.75f, 0.75f}, true},
    };
    for (const Step& s : steps) {
        brush->SetEnabled(s.sphereOn);
        paintable->SetEnabled(s.paintableOn);
        brush->transform().SetPosition(s.brushAt);
        world.Frame(kFrame);
        EXPECT_EQ(At(s.uv.x, s.uv.y) == ToRgba8(kRed), s.painted) << s.what;
    }
}

TEST_F(PaintableTextureTest, PaintFollowsTheObjectAsItMovesAndRescales) {
    // The floor moves 50 units along z and doubles in x: a brush at the floor's new far
    // corner in the world paints that corner of the texture.
    floor->transform().SetPosition({0, 0, 50});
    floor->transform().SetLocalScale({2, 1, 1});
    brush->transform().SetPosition({3.2f, 0, 51.6f}); // mesh (1.6, 0, 1.6)
    brush->radius = 0.3f;
    world.Frame(kFrame);
    EXPECT_EQ(At(0.9f, 0.9f), ToRgba8(kRed));
    EXPECT_EQ(At(0.5f, 0.5f), ToRgba8(kBlue));
}

TEST_F(PaintableTextureTest, ClearFillsEverythingWithTheFillColour) {
    world.Frame(kFrame);
    paintable->SetFillColor(kRed);
    paintable->SetEnabled(false); // clearing works with painting off
    paintable->Clear();
    const Texture& t = *paintable->texture();
    for (const Rgba8& p : t.pixels()) {
        ASSERT_EQ(p, ToRgba8(kRed));
    }
    EXPECT_EQ(t.dirty().x0, 0);
    EXPECT_EQ(t.dirty().x1, t.width());
}

TEST_F(PaintableTextureTest, TexelMapsAreBakedWithTheContentAndSharedByShape) {
    std::vector<std::string> bakes;
    trace::SetSink([&](std::string_view line) {
        if (line.find("\"texel_map_baked\"") != std::string_view::npos) {
            bakes.emplace_back(line);
        }
    });
    auto painted = [&](const char* name, Mesh mesh) -> SceneObject& {
        SceneObject& o = world.CreateObject(name);
        o.Add<MeshFilter>().SetMesh(std::move(mesh));
        o.Add<MeshRenderer>().SetSharedMaterials({&material});
        o.Add<PaintableTexture>();
        return o;
    };
    SceneObject& first = painted("First", MakeBox({}));
    ASSERT_EQ(bakes.size(), 1u) << "baked when the component is made";
    painted("Twin", MakeBox({})); // the same shape takes the same map
    painted("Other", MakeBox({{2, 1, 1}}));
    EXPECT_EQ(bakes.size(), 2u);
    brush->transform().SetPosition({0, 0.5f, 0});
    world.Frame(kFrame);
    world.Frame(kFrame);
    EXPECT_EQ(bakes.size(), 2u) << "painting bakes nothing more";
    EXPECT_EQ(first.Get<PaintableTexture>()->texture()->Pixel(128, 170).a, 255);

    // A copy gets a new mesh (a cut part): it is baked when it is first painted, not before.
    SceneObject& copy = world.Copy(first);
    EXPECT_EQ(bakes.size(), 2u);
    copy.Get<MeshFilter>()->SetMesh(MakeBox({{1, 1, 0.5f}, {1, 2, 1}}));
    world.Frame(kFrame);
    EXPECT_EQ(bakes.size(), 3u);
    trace::SetSink(nullptr);
}

TEST_F(PaintableTextureTest, TextureOutlivesItsObjectAndIsReused) {
    // A shared material handed the texture (as the cut faces are) keeps a valid texture after
    // the scene's objects are gone; the next painter takes the same memory.
    Material cutFace;
    Texture* t = paintable->texture();
    cutFace.SetMainTexture(t);
    Destroy(floor);
    world.Frame(kFrame);
    EXPECT_EQ(cutFace.mainTexture()->width(), 256); // readable: not freed
    SceneObject& next = world.CreateObject("Next");
    next.Add<MeshFilter>().SetMesh(MakePlane({}));
    EXPECT_EQ(next.Add<PaintableTexture>().texture(), t);
}

TEST_F(PaintableTextureTest, CopiesShareTheTexture) {
    SceneObject& copy = world.Copy(*floor);
    EXPECT_EQ(copy.Get<PaintableTexture>()->texture(), paintable->texture());
    Destroy(floor);
    world.Frame(kFrame);
    // Still held by the copy: a new painter gets a texture of its own.
    SceneObject& next = world.CreateObject("Next");
    EXPECT_NE(next.Add<PaintableTexture>().texture(), copy.Get<PaintableTexture>()->texture());
}

TEST(PaintableTextureNoLibraryTest, OwnsItsTextureWithoutALibrary) {
    ASSERT_EQ(AssetLibrary::CurrentOrNull(), nullptr);
    World world;
    SceneObject& o = world.CreateObject("O");
    o.Add<MeshFilter>().SetMesh(MakePlane({}));
    PaintableTexture& p = o.Add<PaintableTexture>();
    ASSERT_NE(p.texture(), nullptr);
    EXPECT_GT(p.Paint({{0, 0, 0}, 0.2f, kRed, 1}), 0u);
}

} // namespace

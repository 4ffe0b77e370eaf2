// The GL backend on a real context (under Xvfb with Mesa here): a known scene has the expected
// colours at chosen pixels, on desktop GL and on OpenGL ES; textures upload when dirty; back
// faces are culled; particles and the interface are drawn; screenshots are written. Skipped,
// with the reason, when no window can be opened (no X server).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BenchScene.h"
#include "UiTestScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/geometry/Primitives.h"
#include "engine/image/Texture.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticLayer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"
#include "platform/window/Window.h"

namespace {

using namespace engine;

const std::string kShaders = std::string(SANDART_REPO_DIR) + "/content/shaders";

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // top row first
    /// The pixel at y-up screen coordinates.
    Vec4 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return Vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
    }
};

void ExpectColor(const Picture& p, int x, int y, Vec3 expected, float tolerance = 0.03f) {
    const Vec4 c = p.At(x, y);
    EXPECT_NEAR(c.r, expected.r, tolerance) << "red at " << x << ", " << y;
    EXPECT_NEAR(c.g, expected.g, tolerance) << "green at " << x << ", " << y;
    EXPECT_NEAR(c.b, expected.b, tolerance) << "blue at " << x << ", " << y;
}

/// Pixels whose colour differs by more than one step in any channel.
int Differing(const Picture& a, const Picture& b) {
    EXPECT_EQ(a.rgba.size(), b.rgba.size());
    int differing = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 1) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

class GlRenderTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        platform::WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        options.gles = GetParam();
        auto window = platform::Window::Open(options);
        if (!window) {
            GTEST_SKIP() << "no window, so no GL to test (no X server? run under xvfb-run): "
                         << window.error();
        }
        _window = std::move(*window);
        auto renderer = GlRenderer::Create({kShaders, options.gles, false});
        ASSERT_TRUE(renderer) << renderer.error();
        _renderer = std::move(*renderer);
        _system.SetBackend(_renderer.get());
        RenderSettings::Current() = {};
        camera = &world.CreateObject("Camera").Add<Camera>();
        camera->fieldOfView = 60;
    }
    void TearDown() override {
        RenderSettings::Current() = {};
        _system.SetBackend(nullptr);
    }

    Material& NewMaterial(const char* shader, Color color, bool transparent = false) {
        _materials.push_back(std::make_unique<Material>());
        Material& m = *_materials.back();
        m.shader = shader;
        m.transparent = transparent;
        m.SetColor(color);
        return m;
    }
    MeshRenderer& Box(Vec3 position, Vec3 size, Material& material) {
        SceneObject& o = world.CreateObject("Box");
        o.transform().SetPosition(position);
        o.Add<MeshFilter>().SetMesh(MakeBox({size}));
        MeshRenderer& r = o.Add<MeshRenderer>();
        r.SetSharedMaterial(&material);
        return r;
    }
    /// A gradient sky, and a heavy lit ball with a glass one behind it: enough triangles for
    /// a picture of still draws.
    static constexpr SphereShape kHeavy{2, 128, 96};
    Material& StillBallsUnderASky() {
        Material& sky = NewMaterial("skybox-gradient", {});
        sky.SetColor("_Color1", {0.9f, 0.7f, 0.6f, 1});
        sky.SetColor("_Color2", {0.6f, 0.6f, 0.9f, 1});
        RenderSettings::Current().skybox = &sky;
        SceneObject& ball = world.CreateObject("Ball");
        ball.transform().SetPosition({0, 0, 10});
        ball.Add<MeshFilter>().SetMesh(MakeSphere(kHeavy));
        ball.Add<MeshRenderer>().SetSharedMaterial(&NewMaterial("lit", {0.9f, 0.4f, 0.3f, 1}));
        SceneObject& glassBall = world.CreateObject("Glass");
        glassBall.transform().SetPosition({1.5f, 0.5f, 14});
        glassBall.Add<MeshFilter>().SetMesh(MakeSphere(kHeavy));
        glassBall.Add<MeshRenderer>().SetSharedMaterial(
            &NewMaterial("transparent", {0.3f, 0.8f, 0.5f, 0.5f}, true));
        return sky;
    }
    /// The scene drawn by a renderer of its own (on the same context), which by default keeps
    /// no picture of still draws.
    Picture DrawnFresh(bool sceneStart = false, bool keepsPicture = false) {
        auto whole = GlRenderer::Create({kShaders, GetParam(), false, true, keepsPicture});
        EXPECT_TRUE(whole) << whole.error();
        Picture p;
        if (!whole) {
            return p;
        }
        _system.SetBackend(whole->get());
        if (sceneStart) {
            _system.SceneUnloaded();
        }
        _system.Render();
        EXPECT_TRUE((*whole)->ReadPixels(p.width, p.height, p.rgba));
        _system.SetBackend(_renderer.get());
        return p;
    }
    Picture Draw() {
        _system.Render();
        Picture p;
        EXPECT_TRUE(_renderer->ReadPixels(p.width, p.height, p.rgba));
        return p;
    }
    std::string OutputFile(const std::string& name) const {
        return std::string(SANDART_BINARY_DIR) + "/" + name + (GetParam() ? "-es" : "-gl") + ".png";
    }

    World world;
    Camera* camera = nullptr;
    UiDrawList ui;
    RenderSystem _system;
    std::unique_ptr<platform::Window> _window;
    std::unique_ptr<GlRenderer> _renderer;
    std::vector<std::unique_ptr<Material>> _materials;
};

TEST_P(GlRenderTest, KnownSceneHasItsColoursAtChosenPixels) {
    Material& sky = NewMaterial("skybox-gradient", {});
    sky.SetColor("_Color1", {1, 0, 0, 1});
    sky.SetColor("_Color2", {0, 0, 1, 1});
    RenderSettings::Current().skybox = &sky;
    Box({0, 0, 10}, {2, 2, 2}, NewMaterial("unlit", {0, 1, 0, 1}));
    Box({0.5f, 0, 6}, {1, 1, 0.1f}, NewMaterial("unlit", {1, 1, 1, 0.5f}, true));
    Box({-2.5f, 0, 10}, {1.5f, 1.5f, 1.5f}, NewMaterial("lit", {1, 1, 1, 1}));
    Texture white(1, 1, Rgba8{255, 255, 255, 255});
    UiQuad quad;
    quad.corners[0] = {20, 20};
    quad.corners[1] = {20, 120};
    quad.corners[2] = {220, 120};
    quad.corners[3] = {220, 20};
    quad.uvs[0] = {0, 0};
    quad.uvs[1] = {0, 1};
    quad.uvs[2] = {1, 1};
    quad.uvs[3] = {1, 0};
    quad.color = {1, 1, 0, 1};
    ui.quads.push_back(quad);
    _system.SetUi(&ui);

    const Picture p = Draw();
    ASSERT_EQ(p.width, Screen::Current().width);
    ASSERT_TRUE(SaveScreenshot(*_renderer, OutputFile("known-scene")));
    const int cy = p.height / 2;
    const Vec3 box = camera->WorldToScreenPoint({-0.5f, 0, 9});
    ExpectColor(p, static_cast<int>(box.x), cy, {0, 1, 0});      // the unlit box
    ExpectColor(p, p.width - 5, 2, {1, 0, 0}, 0.05f);            // the sky's bottom colour
    ExpectColor(p, p.width - 5, p.height - 3, {0, 0, 1}, 0.05f); // its top colour
    ExpectColor(p, 100, 60, {1, 1, 0});                          // the interface quad, drawn last
    // The see-through panel (its front face only) in front of the green box blends half and half.
    const Vec3 behind = camera->WorldToScreenPoint({0.3f, 0, 6});
    ExpectColor(p, static_cast<int>(behind.x), static_cast<int>(behind.y), {0.5f, 1, 0.5f}, 0.05f);
    // The lit white box is lit by the light and by the red-and-blue sky around it.
    const Vec4 lit = p.At(static_cast<int>(camera->WorldToScreenPoint({-2.5f, 0, 9.25f}).x), cy);
    EXPECT_GT(lit.g, 0.3f) << "the light reaches it";
    EXPECT_GT(lit.r, lit.g) << "the sky's colours tint it";
    EXPECT_GT(lit.b, lit.g);
}

TEST_P(GlRenderTest, ContactShadowDarkensTheFloorUnderItsObjectSoftlyAndOnlyThere) {
    // A lit floor seen from above at a slant, a box standing on it, a second floor patch far
    // from the box as the reference.
    camera->transform().SetPosition({0, 6, -6});
    camera->transform().SetRotation(EulerToQuat({45, 0, 0}));
    camera->backgroundColor = {0.9f, 0.8f, 0.8f, 1};
    Material& floor = NewMaterial("unlit", {1, 1, 1, 1});
    Box({0, -0.05f, 2}, {12, 0.1f, 8}, floor);
    MeshRenderer& box = Box({0, 0.5f, 0}, {1, 1, 1}, NewMaterial("unlit", {0.2f, 0.6f, 0.9f, 1}));
    const Vec3 besideBox = camera->WorldToScreenPoint({0, 0, -0.62f}); // just in front of it
    const Vec3 nearRim = camera->WorldToScreenPoint({0, 0, -0.9f});
    const Vec3 farAway = camera->WorldToScreenPoint({3.5f, 0, 3});
    const Picture without = Draw();
    const float bare = without.At(static_cast<int>(besideBox.x), static_cast<int>(besideBox.y)).r;
    EXPECT_GT(bare, 0.95f);

    BlobShadow& shadow = box.object().Add<BlobShadow>();
    shadow.spread = 2;
    shadow.strength = 1;
    const Picture with = Draw();
    ASSERT_TRUE(SaveScreenshot(*_renderer, OutputFile("contact-shadow")));
    auto red = [&](const Vec3& at) {
        return with.At(static_cast<int>(at.x), static_cast<int>(at.y)).r;
    };
    EXPECT_LT(red(besideBox), 0.85f) << "darker at the foot of the box";
    EXPECT_GT(red(besideBox), 0.4f) << "but not black";
    EXPECT_GT(red(nearRim), red(besideBox)) << "fading toward its rim";
    EXPECT_NEAR(red(farAway), 1, 0.02f) << "and nothing away from it";
    const Vec3 top = camera->WorldToScreenPoint({0, 1, 0});
    // The box itself is not shaded.
    ExpectColor(with, static_cast<int>(top.x), static_cast<int>(top.y) - 2, {0.2f, 0.6f, 0.9f});
    EXPECT_EQ(_renderer->stats().drawCalls, 3) << "the floor, the box and one for the shadows";
}

TEST_P(GlRenderTest, GlassIsClearAndFaintlyBlueFaceOnWithABrightRim) {
    camera->backgroundColor = {0.5f, 0.5f, 0.5f, 1};
    Material& glass = NewMaterial("glass", {0.76f, 0.89f, 1, 0.06f}, true);
    glass.doubleSided = false;
    SceneObject& ball = world.CreateObject("Glass");
    ball.transform().SetPosition({0, 0, 8});
    ball.Add<MeshFilter>().SetMesh(MakeSphere({2, 64, 48}));
    ball.Add<MeshRenderer>().SetSharedMaterial(&glass);
    const Picture p = Draw();
    ASSERT_TRUE(SaveScreenshot(*_renderer, OutputFile("glass")));
    const Vec3 centre = camera->WorldToScreenPoint({0, -0.6f, 6}); // below the highlight
    const Vec3 rim = camera->WorldToScreenPoint({-1.93f, 0, 7.5f});
    const Vec4 face = p.At(static_cast<int>(centre.x), static_cast<int>(centre.y));
    const Vec4 edge = p.At(static_cast<int>(rim.x), static_cast<int>(rim.y));
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(face[c], 0.5f, 0.1f) << "face-on it is nearly clear, channel " << c;
    }
    EXPECT_GT(face.b, face.r + 0.01f) << "and faintly blue";
    EXPECT_GT(edge.r + edge.g + edge.b, face.r + face.g + face.b + 0.3f) << "bright at the rim";
}

TEST_P(GlRenderTest, StillDrawsCopiedFromTheirPictureLookAsIfDrawnWhole) {
    // A heavy lit ball and a glass ball behind it stay still; a box moves between them, partly
    // hidden by the first: after a while the balls come from the picture and only the box is
    // drawn.
    StillBallsUnderASky();
    MeshRenderer& box = Box({-3, 0, 12}, {1, 1, 1}, NewMaterial("lit", {0.2f, 0.5f, 0.9f, 1}));
    for (int frame = 0; frame < 2 * StaticLayer::kStillFrames; ++frame) {
        box.transform().SetPosition({-3 + 0.02f * static_cast<float>(frame), 0, 12});
        Draw();
    }
    const Picture fromPicture = Draw();
    const RenderStats stats = _renderer->stats();
    const auto ballTriangles = static_cast<int>(MakeSphere(kHeavy).subMeshes[0].size() / 3);
    EXPECT_EQ(stats.keptTriangles, 2 * ballTriangles) << "both balls in the picture";
    EXPECT_LE(stats.triangles, 20) << "the copy and the box";
    EXPECT_EQ(Differing(DrawnFresh(), fromPicture), 0)
        << "pixels that differ from the frame drawn whole";
}

TEST_P(GlRenderTest, ASceneFirstFrameWarmedForThePictureLooksAsIfDrawnWhole) {
    // The first frame of a scene heavy enough to keep a picture draws each of its programs into
    // one pixel of the picture's target, and the copies into one pixel of the screen: none of
    // it may show.
    Material& sky = StillBallsUnderASky();
    // The reference first (the renderers share one GL context, so state the warming left
    // behind would spoil a reference drawn after it), then a frame of another sky, so that a
    // pixel the warmed frame failed to draw shows.
    const Picture reference = DrawnFresh(true);
    sky.SetColor("_Color1", {0.1f, 0.1f, 0.1f, 1});
    DrawnFresh();
    sky.SetColor("_Color1", {0.9f, 0.7f, 0.6f, 1});
    _system.SceneUnloaded(); // the next frame is a scene's first
    const Picture warmed = Draw();
    EXPECT_EQ(Differing(reference, warmed), 0)
        << "pixels that differ from the frame drawn by a renderer that keeps no picture";
}

TEST_P(GlRenderTest, MeshesFreedWhileUnusedAndMoreThanTheTableFirstHoldsDrawAsFromAFreshStart) {
    // More objects than the renderer's mesh table first has room for, then all but one out of
    // the frame long enough for their meshes to be freed, then all back: drawn as a renderer
    // that never saw them draws them.
    Material& red = NewMaterial("lit", {0.9f, 0.3f, 0.3f, 1});
    Material& blue = NewMaterial("unlit", {0.2f, 0.4f, 0.9f, 1});
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 1500; ++i) {
        const Vec3 at((static_cast<float>(i % 50) - 24.5f) * 0.2f,
                      (static_cast<float>(i / 50) - 14.5f) * 0.3f, 12 + static_cast<float>(i % 7));
        boxes.push_back(&Box(at, Vec3(0.15f), i % 2 ? red : blue));
    }
    Draw();
    for (size_t i = 1; i < boxes.size(); ++i) {
        boxes[i]->SetEnabled(false);
    }
    for (int frame = 0; frame < 300; ++frame) {
        Draw();
    }
    for (MeshRenderer* box : boxes) {
        box->SetEnabled(true);
    }
    const Picture again = Draw();
    // Those out of view are kept uploaded all the same, so all 1,500 are in the table.
    const size_t inView = _system.lastFrame().opaque.size();
    EXPECT_EQ(inView + _system.lastFrame().offView.size(), boxes.size());
    EXPECT_EQ(_renderer->stats().drawCalls, static_cast<int>(inView)) << "every box in view";

    const Picture reference = DrawnFresh(false, true);
    EXPECT_TRUE(reference.rgba == again.rgba) << "the same pixels";
}

TEST_P(GlRenderTest, BackFacesAreSkippedUnlessTheMaterialIsDoubleSided) {
    // The camera inside a box sees only the box's back faces.
    Material& solid = NewMaterial("unlit", {0, 1, 0, 1});
    Box({0, 0, 0}, {4, 4, 4}, solid);
    camera->backgroundColor = {0, 0, 0, 1};
    const Picture inside = Draw();
    ExpectColor(inside, inside.width / 2, inside.height / 2, {0, 0, 0});
    solid.doubleSided = true;
    const Picture twoSided = Draw();
    ExpectColor(twoSided, twoSided.width / 2, twoSided.height / 2, {0, 1, 0});
}

TEST_P(GlRenderTest, TexturesUploadWhenDirtyAndOnlyThen) {
    Texture texture(4, 4, Rgba8{255, 0, 0, 255});
    texture.linearFilter = false;
    Material& m = NewMaterial("unlit", {1, 1, 1, 1});
    m.SetMainTexture(&texture);
    Box({0, 0, 3}, {4, 4, 0.1f}, m);
    Picture p = Draw();
    EXPECT_EQ(_renderer->stats().textureUploads, 1);
    ExpectColor(p, p.width / 2, p.height / 2, {1, 0, 0});
    Draw();
    EXPECT_EQ(_renderer->stats().textureUploads, 0);
    texture.Fill(Rgba8{0, 0, 255, 255});
    p = Draw();
    EXPECT_EQ(_renderer->stats().textureUploads, 1);
    EXPECT_TRUE(texture.dirty().empty());
    ExpectColor(p, p.width / 2, p.height / 2, {0, 0, 1});
}

TEST_P(GlRenderTest, ParticlesAreDrawnFacingTheCamera) {
    camera->backgroundColor = {0, 0, 0, 1};
    SceneObject& o = world.CreateObject("Burst");
    o.transform().SetPosition({0, 0, 8});
    ParticleSystem& p = o.Add<ParticleSystem>();
    p.startSpeed = {0, 0};
    p.startSize = {3, 3};
    p.startColors = {Color(1, 1, 1, 1)};
    p.look = ParticleLook::Square;
    p.shape = EmitterShape::Point;
    p.startRotation = {0, 0};
    p.Emit(1);
    const Picture picture = Draw();
    EXPECT_GT(picture.At(picture.width / 2, picture.height / 2).r, 0.1f);
    EXPECT_EQ(_renderer->stats().drawCalls, 1);
}

TEST_P(GlRenderTest, ScreenshotIsAPngOfTheScreensSize) {
    Draw();
    const std::string file = OutputFile("screenshot");
    std::filesystem::remove(file);
    ASSERT_TRUE(SaveScreenshot(*_renderer, file));
    std::ifstream in(file, std::ios::binary);
    char header[24] = {};
    in.read(header, sizeof header);
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    auto be32 = [&](int at) {
        return (static_cast<unsigned char>(header[at]) << 24) |
               (static_cast<unsigned char>(header[at + 1]) << 16) |
               (static_cast<unsigned char>(header[at + 2]) << 8) |
               static_cast<unsigned char>(header[at + 3]);
    };
    EXPECT_EQ(be32(16), Screen::Current().width);
    EXPECT_EQ(be32(20), Screen::Current().height);
}

TEST_P(GlRenderTest, InterfaceTextShowsItsPixelsInsideItsRectangle) {
    engine::testing::ContentLibrary content;
    engine::testing::UiScene scene(Screen::Current().width, Screen::Current().height);
    SceneObject& label =
        scene.Element("Level", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 160}});
    Text& text = label.Add<Text>();
    text.SetText("LEVEL 1");
    text.fontSize = 100;
    scene.ui->BuildDrawList();
    ASSERT_FALSE(scene.ui->drawList().quads.empty()) << "the UI made no glyph quads";
    _system.SetUi(&scene.ui->drawList());
    camera->SetEnabled(false); // nothing but the interface, on black

    const Picture p = Draw();
    ASSERT_TRUE(SaveScreenshot(*_renderer, OutputFile("level-text")));
    // The rectangle on screen: 600 x 160 at the 1080-wide reference, centred.
    const float scale = static_cast<float>(p.width) / 1080.0f;
    const int halfW = static_cast<int>(300 * scale), halfH = static_cast<int>(80 * scale);
    const int cx = p.width / 2, cy = p.height / 2;
    int inside = 0, outside = 0;
    for (int y = 0; y < p.height; y += 2) {
        for (int x = 0; x < p.width; x += 2) {
            if (p.At(x, y).g < 0.5f) {
                continue; // background or outline
            }
            const bool in = std::abs(x - cx) <= halfW && std::abs(y - cy) <= halfH;
            (in ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 200) << "white letter pixels in the text's rectangle";
    EXPECT_EQ(outside, 0);
}

TEST_P(GlRenderTest, BenchmarkSceneDrawsEveryObjectAndItsInterface) {
    engine::testing::RenderBenchScene scene(Screen::Current().width, Screen::Current().height);
    scene.Tick();
    _system.SetUi(&scene.ui());
    Draw();
    const RenderStats stats = _renderer->stats();
    // 200 pieces and the painted block, each drawn or left out as out of view; the pieces in
    // view, the block and the sky, then the UI's batches.
    const RenderFrame& f = _system.lastFrame();
    EXPECT_EQ(f.opaque.size() + f.offView.size(), engine::testing::RenderBenchScene::kObjects + 1);
    EXPECT_GT(f.opaque.size(), 20u) << "a good part of the pieces in view";
    EXPECT_GE(stats.drawCalls, static_cast<int>(f.opaque.size()) + 2);
    EXPECT_EQ(stats.textureUploads >= 1, true) << "the painted texture went up";
    scene.Tick();
    Draw();
    EXPECT_GE(_renderer->stats().textureUploads, 1) << "its new dab goes up too";
    ASSERT_TRUE(SaveScreenshot(*_renderer, OutputFile("bench-scene")));
}

INSTANTIATE_TEST_SUITE_P(Contexts, GlRenderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGLES3" : "OpenGL33"; });

TEST(WindowCoordinatesTest, MouseAndTouchBecomeYUpDrawablePixels) {
    struct Case {
        float x, y;
        int ww, wh, dw, dh;
        Vec2 expected;
    };
    const Case mouse[] = {
        {0, 0, 720, 1280, 720, 1280, {0, 1279}},        // top-left pixel
        {0, 1279, 720, 1280, 720, 1280, {0, 0}},        // bottom-left pixel
        {360, 640, 720, 1280, 1440, 2560, {720, 1278}}, // a high-density screen doubles
    };
    for (const Case& c : mouse) {
        EXPECT_EQ(platform::MouseToScreen(c.x, c.y, c.ww, c.wh, c.dw, c.dh), c.expected)
            << c.x << ", " << c.y;
    }
    EXPECT_EQ(platform::TouchToScreen(0.25f, 0.25f, 720, 1280), Vec2(180, 960));
    EXPECT_EQ(platform::TouchToScreen(0, 1, 720, 1280), Vec2(0, 0));
}

} // namespace

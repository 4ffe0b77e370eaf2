// Rebuilding the programs whose shader files changed while the renderer runs (--watch).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/gl/GlRenderer.h"
#include "platform/window/Window.h"

namespace {
namespace fs = std::filesystem;

// Runs a real GL renderer on a hidden window against a private copy of the shader folder, so that
// files can be broken and mended without touching the repository. Write changes a file in the
// copy, and ReloadChangedShaders then returns the errors of what it rebuilt. Where no window can
// be opened, the test is skipped.
class ShaderReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        auto window = platform::Window::Open(options);
        if (!window) {
            GTEST_SKIP() << "no window, so no GL to test: " << window.error();
        }
        _window = std::move(*window);
        _dir = fs::temp_directory_path() / ("sandart-shaders-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would make the copy fail, since
        // fs::copy does not overwrite existing files by default.
        fs::remove_all(_dir);
        fs::copy(fs::path(SANDART_REPO_DIR) / "content" / "shaders", _dir);
        auto renderer = engine::GlRenderer::Create({_dir.string(), false, false});
        ASSERT_TRUE(renderer) << renderer.error();
        _renderer = std::move(*renderer);
    }
    void TearDown() override {
        // The renderer goes before the window whose GL context it uses. TearDown also runs after a
        // skipped SetUp, when the renderer is still null and the folder name empty.
        _renderer.reset();
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    /// Rewrites a shader file, its time moved on so that the change shows on any file system.
    void Write(const std::string& name, const std::string& text) {
        const fs::path file = _dir / name;
        const auto before = fs::last_write_time(file);
        // The temporary stream is closed at the end of this statement; a later flush would
        // overwrite the time set on the next line.
        std::ofstream(file) << text;
        fs::last_write_time(file, before + std::chrono::seconds(++_ticks));
    }
    std::string Read(const std::string& name) {
        std::ifstream in(_dir / name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path _dir;
    int _ticks = 0;
    std::unique_ptr<platform::Window> _window;
    std::unique_ptr<engine::GlRenderer> _renderer;
};

TEST_F(ShaderReloadTest, BrokenShaderIsReportedUntilItIsMended) {
    EXPECT_TRUE(_renderer->ReloadChangedShaders().empty()) << "nothing changed";
    const std::string good = Read("ui.frag");
    Write("ui.frag", good + "\nnot glsl\n");
    const std::vector<std::string> errors = _renderer->ReloadChangedShaders();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("shaders/ui.frag"), std::string::npos) << errors[0];
    EXPECT_TRUE(_renderer->ReloadChangedShaders().empty()) << "reported once per change";

    Write("ui.frag", good);
    EXPECT_TRUE(_renderer->ReloadChangedShaders().empty());
    // A shared include counts for every program that reads it.
    Write("lighting.glsl", Read("lighting.glsl") + "\nnot glsl either\n");
    EXPECT_GE(_renderer->ReloadChangedShaders().size(), 2u);
}

} // namespace

#include "app/Windowed.h"

#include <algorithm>
#include <cstdio>

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UiSystem.h"
#include "platform/window/Window.h"

namespace app {

int RunWindowed(Options options) {
    platform::WindowOptions windowOptions;
    windowOptions.gles = options.gles;
    auto window = platform::Window::Open(windowOptions);
    if (!window) {
        std::fprintf(stderr, "sandart: no window: %s (try --headless)\n", window.error().c_str());
        return 1;
    }
    auto renderer = engine::GlRenderer::Create({options.contentDir + "/shaders", (*window)->gles(), true});
    if (!renderer) {
        std::fprintf(stderr, "sandart: the renderer cannot start: %s\n", renderer.error().c_str());
        return 1;
    }

    Game game(options);
    if (const int failed = game.Start()) {
        return failed;
    }
    engine::World& world = game.world();
    auto* render = world.GetSystem<engine::RenderSystem>();
    auto* ui = world.GetSystem<engine::UiSystem>();
    render->SetBackend(renderer->get());
    render->SetUi(&ui->drawList());

    bool quit = false;
    engine::GlRenderer* gl = renderer->get();
    (*window)->SetSinks({
        [](const engine::PointerAction& a) { engine::Input::Current().QueuePointer(a); },
        [] { engine::Input::Current().Reset(); },
        [&quit, gl](const std::string& key) {
            if (key == "Escape") {
                quit = true;
            } else if (key == "F5") {
                gl->ReloadShaders();
            }
        },
    });

    (*window)->PaceFrame(world.time.targetFrameRate());
    while (!quit && !game.quitRequested() && (*window)->PollEvents()) {
        const double elapsed = (*window)->PaceFrame(world.time.targetFrameRate());
        // A fixed step makes a windowed run repeat a headless one frame for frame, so that a
        // screenshot of frame N shows the same picture every time and matches the trace.
        // Otherwise a stall (a breakpoint, a dragged window) must not turn into a leap of game time.
        const double step =
            options.fixedStep ? Game::kHeadlessFrameSeconds : std::clamp(elapsed, 0.0, 0.1);
        game.Frame(static_cast<float>(step));
        const auto frame = static_cast<int64_t>(world.time.frameCount());
        if (!options.screenshotFile.empty() &&
            std::find(options.screenshotFrames.begin(), options.screenshotFrames.end(), frame) !=
                options.screenshotFrames.end()) {
            engine::Status saved = engine::SaveScreenshot(*gl, ScreenshotPath(options, frame));
            if (!saved) {
                std::fprintf(stderr, "sandart: --screenshot: %s\n", saved.error().c_str());
            }
        }
        (*window)->Present();
        if (options.maxFrames > 0 && frame >= options.maxFrames) {
            break;
        }
    }
    return 0;
}

} // namespace app

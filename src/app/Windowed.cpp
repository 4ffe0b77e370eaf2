/*
 * Runs the game in a window, one Step per frame. Open builds the window, the renderer and the game
 * in that order, then connects them: the world draws through the renderer, pointer actions go to
 * the current Input, and keys go to the tools first. Step polls events, waits for the frame's
 * turn, advances the game or draws the paused view, and presents. Both work on one heap-allocated
 * State, which the key callback points into and the destructor takes apart in reverse order of
 * construction.
 */
#include "app/Windowed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/DevTools.h"
#include "app/FrameStats.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UiSystem.h"

namespace app {

// The order of the members matters: when Open gives up halfway, they are destroyed from the bottom
// up, so the tools and the game go before the renderer, and the renderer before the window whose
// context it uses.
struct WindowedRun::State {
    Options options;
    WindowedSetup setup;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::unique_ptr<Game> game;
    std::unique_ptr<DevTools> tools;
    FrameStats stats; // --verbose: frame work, pacing aside
    bool quit = false;
};

std::unique_ptr<WindowedRun> WindowedRun::Open(const Options& options, const WindowedSetup& setup,
                                               int& exitCode) {
    // Stays 1 for a window or renderer failure; a failing Game::Start replaces it with its own
    // code, and only a complete run sets 0.
    exitCode = 1;
    auto state = std::make_unique<State>();
    state->options = options;
    state->setup = setup;
    platform::WindowOptions windowOptions = setup.window;
    // Either side can ask for GLES; neither can veto it.
    windowOptions.gles = windowOptions.gles || options.gles;
    if (options.windowSize) {
        windowOptions.width = options.windowSize->width;
        windowOptions.height = options.windowSize->height;
    }
    auto window = platform::Window::Open(windowOptions);
    if (!window) {
        std::fprintf(stderr, "sandart: no window: %s (try --headless)\n", window.error().c_str());
        return nullptr;
    }
    state->window = std::move(*window);
    // --watch reloads shaders itself, with the rest of the content.
    auto renderer =
        engine::GlRenderer::Create({options.contentDir + "/shaders", state->window->gles(),
                                    setup.hotReloadShaders && !options.watch});
    if (!renderer) {
        std::fprintf(stderr, "sandart: the renderer cannot start: %s\n", renderer.error().c_str());
        return nullptr;
    }
    state->renderer = std::move(*renderer);

    state->game = std::make_unique<Game>(options);
    // Installed before Start, so the hook is already in place for whatever Start does.
    if (setup.afterStoreFlush) {
        state->game->SetAfterStoreFlush(setup.afterStoreFlush);
    }
    if (const int failed = state->game->Start()) {
        exitCode = failed;
        return nullptr;
    }
    engine::World& world = state->game->world();
    auto* render = world.GetSystem<engine::RenderSystem>();
    auto* ui = world.GetSystem<engine::UiSystem>();
    // The render system gets plain pointers here; State keeps ownership of the renderer and the
    // world that of the UI system, so the renderer has to outlive the game.
    render->SetBackend(state->renderer.get());
    render->SetUi(&ui->drawList());
    state->tools = std::make_unique<DevTools>(*state->game, *state->renderer, options);

    // The address stays good after the move into WindowedRun below, because moving the unique_ptr
    // leaves the State itself where it is.
    State* s = state.get();
    state->window->SetSinks({
        [](const engine::PointerAction& a) { engine::Input::Current().QueuePointer(a); },
        [] { engine::Input::Current().Reset(); },
        [s](const std::string& key) {
            // A key the tools handle goes no further, so they can take even Escape or F5.
            if (s->tools->HandleKey(key)) {
                return;
            }
            if (key == "Escape") {
                s->quit = true;
            } else if (key == "F5") {
                s->renderer->ReloadShaders();
            }
        },
    });
    state->window->PaceFrame(world.time.targetFrameRate());
    exitCode = 0;
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<WindowedRun>(new WindowedRun(std::move(state)));
}

WindowedRun::WindowedRun(std::unique_ptr<State> state) : _state(std::move(state)) {}

WindowedRun::~WindowedRun() {
    if (_state->options.verbose) {
        _state->stats.Print(stdout);
    }
    // The tools and the game first: the world still draws through the renderer and the
    // window's context.
    _state->tools.reset();
    _state->game.reset();
    _state->renderer.reset();
    _state->window.reset();
}

Game& WindowedRun::game() {
    return *_state->game;
}

bool WindowedRun::Step() {
    State& s = *_state;
    // The quit flag is tested only here, so an Escape that arrives during a frame lets that frame
    // finish.
    if (s.quit || s.game->quitRequested() || !s.window->PollEvents()) {
        return false;
    }
    engine::World& world = s.game->world();
    const double elapsed =
        s.window->PaceFrame(s.setup.paceFrames ? world.time.targetFrameRate() : 0);
    // A fixed step makes a windowed run repeat a headless one frame for frame, so that a
    // screenshot of frame N shows the same picture every time and matches the trace.
    // Otherwise a stall (a breakpoint, a dragged window) must not turn into a leap of game time.
    const double step =
        s.options.fixedStep ? Game::kHeadlessFrameSeconds : std::clamp(elapsed, 0.0, 0.1);
    // Started after PaceFrame, so the time slept is not counted as work.
    const auto start = std::chrono::steady_clock::now();
    s.tools->BeginFrame();
    if (s.tools->ShouldStep()) {
        // Without a fixed step, a stall of 2.5 s reaches the game as 0.1 s, while a normal 0.016 s
        // passes unchanged.
        s.game->Frame(static_cast<float>(step));
    } else {
        s.tools->DrawPaused();
    }
    const auto frame = static_cast<int64_t>(world.time.frameCount());
    const std::vector<int64_t>& shots = s.options.screenshotFrames;
    // A failed save is only reported; the run goes on.
    if (!s.options.screenshotFile.empty() &&
        std::find(shots.begin(), shots.end(), frame) != shots.end()) {
        engine::Status saved =
            engine::SaveScreenshot(*s.renderer, ScreenshotPath(s.options, frame));
        if (!saved) {
            std::fprintf(stderr, "sandart: --screenshot: %s\n", saved.error().c_str());
        }
    }
    // The tools get the real elapsed time, not the clamped or fixed step.
    s.tools->EndFrame(elapsed);
    s.window->Present();
    if (s.options.verbose) {
        s.stats.Add(
            world.activeSceneName(),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // With maxFrames 300 the run ends once the frame count reaches 300; zero or less sets no
    // limit.
    return !(s.options.maxFrames > 0 && frame >= s.options.maxFrames);
}

int RunWindowed(Options options) {
    int exitCode = 0;
    std::unique_ptr<WindowedRun> run = WindowedRun::Open(options, {}, exitCode);
    if (!run) {
        return exitCode;
    }
    while (run->Step()) {
    }
    // Read while the run still exists; its destructor takes the game down on return.
    return run->game().exitCode();
}

} // namespace app

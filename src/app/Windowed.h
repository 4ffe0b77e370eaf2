// The windowed host: an SDL2 window with a GL renderer and the OpenAL device, real frame time
// paced to the game's target frame rate, pointer input from the mouse and touches.
//
// A run is opened, stepped one frame at a time and closed, so that the desktop's blocking loop
// (RunWindowed) and the browser's main loop, which the page calls once per animation frame,
// drive the same code.
#pragma once

#include <functional>
#include <memory>

#include "app/Game.h"
#include "platform/window/Window.h"

namespace app {

struct WindowedSetup {
    platform::WindowOptions window;
    /// Sleep until the target frame rate's next frame; the browser paces frames itself.
    bool paceFrames = true;
    /// Reread shaders edited on disk (F5 always does).
    bool hotReloadShaders = true;
    /// Called after every flush of the save store that reached storage.
    std::function<void()> afterStoreFlush;
};

class WindowedRun {
public:
    /// Opens the window, the renderer and the game; null once it has reported why one of them
    /// cannot start, with the exit code in `exitCode`.
    static std::unique_ptr<WindowedRun> Open(const Options& options, const WindowedSetup& setup,
                                             int& exitCode);
    ~WindowedRun();
    WindowedRun(const WindowedRun&) = delete;
    WindowedRun& operator=(const WindowedRun&) = delete;

    /// One frame: the window's events, the game's step, the screenshot if due, the present.
    /// False once the run is over (window closed, Escape, the game's quit, --max-frames).
    bool Step();

    Game& game();

    struct State;

private:
    explicit WindowedRun(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
};

/// Runs until the window closes (or --max-frames); returns the exit code.
int RunWindowed(Options options);

/// What --verbose times a frame under: the scene's name, and in the level scene the level's
/// number ("Level 3", "TrophyRoom").
std::string StageName(engine::World& world);

} // namespace app

// The window host: an SDL2 window in portrait with an OpenGL 3.3 core context (or OpenGL ES
// 3.0), vsync on. It keeps Screen::Current() at the size of what is drawn, in pixels, and turns
// SDL's mouse and touch events (y down, in window points) into pointer actions in y-up screen
// pixels, once, here. Headless runs never link this.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/input/Input.h"

namespace platform {

struct WindowOptions {
    std::string title = "sandart";
    int width = 720; ///< window points
    int height = 1280;
    bool resizable = true;
    bool vsync = true;
    /// OpenGL ES 3.0 instead of desktop 3.3 core (the phones' path, testable on the desktop).
    bool gles = false;
    /// Not shown on screen (tests); it still draws and reads back.
    bool hidden = false;
};

/// Where the window's events go.
struct WindowSinks {
    std::function<void(const engine::PointerAction&)> pointer;
    /// The window lost focus: pointers held at that moment will not see their release.
    std::function<void()> focusLost;
    /// A key went down; its SDL name ("F5", "Escape", "S").
    std::function<void(const std::string& key)> key;
};

class Window {
public:
    /// Opens the window and makes its GL context current; the error says what SDL said.
    static engine::Result<std::unique_ptr<Window>> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void SetSinks(WindowSinks sinks);
    /// Handles every pending event; false once the player asked to close the window.
    bool PollEvents();
    /// Shows the frame just drawn.
    void Present();
    /// Waits, if needed, so that frames come no faster than `targetFps` (vsync may already
    /// hold them back), and returns the real seconds since the previous call.
    double PaceFrame(int targetFps);

    bool gles() const;
    /// Drawable size in pixels (Screen::Current() holds the same).
    int width() const;
    int height() const;
    /// "OpenGL 4.5 (Core Profile) Mesa ... / llvmpipe", for logs.
    std::string glDescription() const;

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

/// A mouse position (window points, y down, integer pixels) as y-up screen pixels of the
/// drawable, which may be larger than the window on high-density screens.
engine::Vec2 MouseToScreen(float x, float y, int windowWidth, int windowHeight, int drawableWidth,
                           int drawableHeight);
/// A touch position (0..1 across the window, y down) as y-up screen pixels of the drawable.
engine::Vec2 TouchToScreen(float x, float y, int drawableWidth, int drawableHeight);

} // namespace platform

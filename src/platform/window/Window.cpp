/*
 * Hosts one SDL2 window with its OpenGL context and turns SDL events into calls on the sinks. Open
 * builds the window, PollEvents drains the SDL queue through Impl::Handle, and Present and
 * PaceFrame end a frame. Positions pass through MouseToScreen or TouchToScreen before Send hands
 * them on. The drawable size lives in the shared engine::TheScreen(), written at opening and on
 * size changes, and width and height read it back from there.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h> // WebGL 2: every call used here is in OpenGL ES 3.0
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <vector>

#include "engine/core/Screen.h"

namespace platform {

using engine::Error;
using engine::PointerAction;
using engine::Vec2;

// The scale is drawable over window, falling back to 1 when a window side is 0 so nothing divides
// by zero. With a 360x640 window and a 720x1280 drawable both scales are 2: y 639 gives 0, and y 0
// gives (640 - 1 - 0) * 2 = 1278.
engine::Vec2 MouseToScreen(float x, float y, int windowWidth, int windowHeight, int drawableWidth,
                           int drawableHeight) {
    const float sx = windowWidth > 0
                         ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth)
                         : 1.0f;
    const float sy = windowHeight > 0
                         ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight)
                         : 1.0f;
    // The top row of the window is the top row of the screen: y-up row height - 1.
    return {x * sx, (static_cast<float>(windowHeight) - 1.0f - y) * sy};
}

// Touches are fractions, not pixel rows, so the flip is 1 - y with no row subtracted: y 0.25 on a
// 1280 pixel drawable gives 960.
engine::Vec2 TouchToScreen(float x, float y, int drawableWidth, int drawableHeight) {
    return {x * static_cast<float>(drawableWidth), (1.0f - y) * static_cast<float>(drawableHeight)};
}

struct Window::Impl {
    // Impl has no destructor: ~Window releases the window and context, and Open must do it by hand
    // when it fails before a Window exists.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
    WindowSinks sinks;
    // SDL's finger ids are large and arbitrary; the game gets small ones, from 1 (0 is the mouse).
    std::vector<std::pair<SDL_FingerID, int>> fingers;
    // Performance counter ticks, not milliseconds, at the end of the last PaceFrame; Open sets the
    // first value.
    Uint64 lastFrame = 0;

    // Clamps both sides to at least 1, so readers of the screen never see a zero size. If the
    // display cannot report its density, the earlier dpi stays.
    void UpdateScreen() {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        engine::Screen& screen = engine::TheScreen();
        screen.width = std::max(w, 1);
        screen.height = std::max(h, 1);
        float ddpi = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) == 0 &&
            ddpi > 0) {
            screen.dpi = ddpi;
        }
    }

    // Returns the id a finger already has, otherwise the lowest free one from 1, or -1 if `add` is
    // false. With ids 1 and 2 held, lifting 1 makes the next new finger 1 again, while the other
    // keeps 2.
    int FingerId(SDL_FingerID finger, bool add) {
        for (const auto& [sdl, id] : fingers) {
            if (sdl == finger) {
                return id;
            }
        }
        if (!add) {
            return -1;
        }
        int id = 1;
        while (std::any_of(fingers.begin(), fingers.end(),
                           [&](const auto& f) { return f.second == id; })) {
            ++id;
        }
        fingers.emplace_back(finger, id);
        return id;
    }

    void Send(PointerAction::Kind kind, int id, Vec2 position, bool touch) {
        if (sinks.pointer) {
            sinks.pointer(PointerAction{kind, id, position, touch});
        }
    }

    Vec2 Mouse(int x, int y) const {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        return MouseToScreen(static_cast<float>(x), static_cast<float>(y), ww, wh, dw, dh);
    }

    Vec2 Finger(float x, float y) const {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        return TouchToScreen(x, y, dw, dh);
    }

    // Returns false for SDL_QUIT alone; events it has no use for still return true.
    bool Handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                UpdateScreen();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Forgetting the fingers means a later motion or release of one held now finds no
                // id and is dropped, until that finger goes down again.
                fingers.clear();
                if (sinks.focusLost) {
                    sinks.focusLost();
                }
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events; SDL's mouse copies of them are dropped.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                Send(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Kind::Down
                                                   : PointerAction::Kind::Up,
                     0, Mouse(e.button.x, e.button.y), false);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                Send(PointerAction::Kind::Move, 0, Mouse(e.motion.x, e.motion.y), false);
            }
            break;
        case SDL_FINGERDOWN:
            Send(PointerAction::Kind::Down, FingerId(e.tfinger.fingerId, true),
                 Finger(e.tfinger.x, e.tfinger.y), true);
            break;
        case SDL_FINGERMOTION: {
            const int id = FingerId(e.tfinger.fingerId, false);
            if (id > 0) {
                Send(PointerAction::Kind::Move, id, Finger(e.tfinger.x, e.tfinger.y), true);
            }
            break;
        }
        case SDL_FINGERUP: {
            const int id = FingerId(e.tfinger.fingerId, false);
            if (id > 0) {
                // The release goes out before the entry is erased; only then can the id pass to
                // another finger.
                Send(PointerAction::Kind::Up, id, Finger(e.tfinger.x, e.tfinger.y), true);
                fingers.erase(std::remove_if(fingers.begin(), fingers.end(),
                                             [&](const auto& f) { return f.second == id; }),
                              fingers.end());
            }
            break;
        }
        case SDL_KEYDOWN:
            // Key repeats are skipped, so holding a key reports it once.
            if (sinks.key && !e.key.repeat) {
                sinks.key(SDL_GetKeyName(e.key.keysym.sym));
            }
            break;
        default:
            break;
        }
        return true;
    }
};

// Acquires SDL's subsystems, the window and the context in that order; each failure releases what
// was already acquired before returning.
engine::Result<std::unique_ptr<Window>> Window::Open(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return Error{std::string("window: SDL could not start video: ") + SDL_GetError()};
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // GL attributes are global to SDL and outlast a window, so they are reset first. They must be
    // set before SDL_CreateWindow, which picks the pixel format from them.
    SDL_GL_ResetAttributes();
    if (options.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    // High-density support lets the drawable be larger than the window, which is why positions are
    // scaled.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    auto impl = std::make_unique<Impl>();
    impl->gles = options.gles;
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!impl->window) {
        // SDL's message is copied before the clean-up, since further SDL calls may overwrite it.
        std::string error = std::string("window: cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return Error{error};
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        std::string error = std::string("window: no OpenGL ") +
                            (options.gles ? "ES 3.0" : "3.3 core") + " context: " + SDL_GetError();
        SDL_DestroyWindow(impl->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return Error{error};
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // Vsync when asked; a driver that refuses it still runs, paced by PaceFrame.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    impl->UpdateScreen();
    // Gives the first PaceFrame a real starting point; from 0 it would return a huge frame time.
    impl->lastFrame = SDL_GetPerformanceCounter();
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

Window::~Window() {
    // The context goes before its window, and both before the video subsystem they depend on.
    SDL_GL_DeleteContext(_impl->context);
    SDL_DestroyWindow(_impl->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::SetSinks(WindowSinks sinks) {
    _impl->sinks = std::move(sinks);
}

bool Window::PollEvents() {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        // Handle comes first in the expression: with `open` first, a quit event would
        // short-circuit the rest of the queue and those events would be lost.
        open = _impl->Handle(e) && open;
    }
    return open;
}

void Window::Present() {
    SDL_GL_SwapWindow(_impl->window);
}

double Window::PaceFrame(int targetFps) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // A target of 0 or less skips the wait and only measures. At 50 fps a frame should last 20 ms,
    // so after 5 ms of work the delay is about 15 ms.
    if (targetFps > 0) {
        const double wanted = 1.0 / targetFps;
        double elapsed =
            static_cast<double>(SDL_GetPerformanceCounter() - _impl->lastFrame) / frequency;
        if (elapsed < wanted) {
            SDL_Delay(static_cast<Uint32>((wanted - elapsed) * 1000.0));
        }
    }
    // Read again after the delay so the result includes it. The same reading starts the next
    // interval, so no time is lost or counted twice between calls.
    const Uint64 now = SDL_GetPerformanceCounter();
    const double seconds = static_cast<double>(now - _impl->lastFrame) / frequency;
    _impl->lastFrame = now;
    return seconds;
}

bool Window::gles() const {
    return _impl->gles;
}

int Window::width() const {
    return engine::TheScreen().width;
}
int Window::height() const {
    return engine::TheScreen().height;
}

std::string Window::glDescription() const {
    auto text = [](GLenum name) {
        // glGetString returns null on an error, such as having no current context; building a
        // string from null is undefined, hence the "?".
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "?");
    };
    return text(GL_VERSION) + " / " + text(GL_RENDERER);
}

} // namespace platform

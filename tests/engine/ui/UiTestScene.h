// A small UI world for tests and benchmarks: input and UI systems, one canvas at the
// reference resolution, helpers to add laid-out elements and to press the screen.
#pragma once

#include <memory>
#include <string>

#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/UiSystem.h"

namespace engine::testing {

inline constexpr float kFrameSeconds = 1.0f / 60.0f;

/// Sets the screen for the lifetime of the object.
class ScreenSize {
public:
    // Copies the whole Screen first, so the destructor restores every field and not just the two
    // set here. Nested objects must end in reverse order.
    ScreenSize(int width, int height) : _saved(Screen::Current()) {
        Screen::Current().width = width;
        Screen::Current().height = height;
    }
    ~ScreenSize() { Screen::Current() = _saved; }

private:
    Screen _saved;
};

/// The content folder's fonts and sprites, as the game loads them.
class ContentLibrary {
public:
    ContentLibrary() : library(std::string(SANDART_SOURCE_DIR) + "/content") {
        RegisterUiAssets(library);
        _previous = AssetLibrary::CurrentOrNull();
        AssetLibrary::SetCurrent(&library);
    }
    // The current pointer is put back before the library member is destroyed, so it is not left
    // dangling.
    ~ContentLibrary() { AssetLibrary::SetCurrent(_previous); }
    AssetLibrary library;

private:
    AssetLibrary* _previous = nullptr;
};

// Tests fill this by position, so the order of the fields is part of its use. size is added to the
// span between the anchors: with equal anchors it is the rectangle's size, and with anchors 0 to 1
// a size of -100 leaves it 100 narrower than its parent.
struct Layout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
};

class UiScene {
public:
    explicit UiScene(int width = 1080, int height = 1920) : screen(width, height) {
        input = &world.AddSystem(std::make_unique<InputSystem>(), InputSystem::kOrder).input();
        ui = &world.AddSystem(std::make_unique<UiSystem>(world), UiSystem::kOrder);
        canvasObject = &world.CreateObject("Canvas");
        canvas = &canvasObject->Add<Canvas>();
    }

    SceneObject& Element(const std::string& name, const Layout& l = {},
                         SceneObject* parent = nullptr) {
        // Without a parent the element goes directly under the canvas.
        SceneObject& o = world.CreateObject(name, parent ? parent : canvasObject);
        RectLayout& r = o.Add<RectLayout>();
        r.anchorMin = l.anchorMin;
        r.anchorMax = l.anchorMax;
        r.pivot = l.pivot;
        r.sizeDelta = l.size;
        r.SetAnchoredPosition(l.position);
        return o;
    }

    /// An element filling its parent.
    SceneObject& FullScreen(const std::string& name, SceneObject* parent = nullptr) {
        return Element(name, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, parent);
    }

    // Nothing runs until Frame, so several actions can be queued for the same frame.
    void Queue(PointerAction::Kind kind, Vec2 at, int id = 0, bool touch = true) {
        input->QueuePointer({kind, id, at, touch});
    }
    void Frame() { world.Frame(kFrameSeconds); }
    void Down(Vec2 at, int id = 0) {
        Queue(PointerAction::Kind::Down, at, id);
        Frame();
    }
    void MoveTo(Vec2 at, int id = 0) {
        Queue(PointerAction::Kind::Move, at, id);
        Frame();
    }
    void Up(Vec2 at, int id = 0) {
        Queue(PointerAction::Kind::Up, at, id);
        Frame();
    }
    // Press and release fall in two separate frames.
    void Tap(Vec2 at, int id = 0) {
        Down(at, id);
        Up(at, id);
    }

    // screen comes before world so that the size is set before the world and its canvas exist, and
    // is restored only after the world is gone.
    ScreenSize screen;
    World world;
    Input* input = nullptr;
    UiSystem* ui = nullptr;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace engine::testing

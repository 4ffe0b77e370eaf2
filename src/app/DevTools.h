// The designer's tools in a windowed run: F1 shows the developer overlay, F2 pauses the game,
// F3 steps one frame while paused, F4 writes a screenshot into the data folder; with --watch,
// changed content files reload the running scene (a shader change rebuilds just its program),
// and a broken file's message shows on screen until it is mended.
//
// The window host calls it around each frame; everything else lives here.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/devtools/ContentWatcher.h"
#include "engine/devtools/DevOverlay.h"
#include "engine/devtools/LiveReload.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UiDrawList.h"

namespace app {

class DevTools {
public:
    DevTools(Game& game, engine::GlRenderer& renderer, const Options& options);
    ~DevTools();
    DevTools(const DevTools&) = delete;
    DevTools& operator=(const DevTools&) = delete;

    /// A key the window saw; true when it was one of the tools' keys.
    bool HandleKey(const std::string& key);
    /// Starts timing the frame's work.
    void BeginFrame();
    /// Whether the game advances this frame: always, unless paused (then once per F3).
    bool ShouldStep();
    /// Paused: draws the last frame again, with the overlay up to date.
    void DrawPaused();
    /// After the frame is drawn, before it is shown: the screenshot of F4 and a look for
    /// changed content files about four times a second.
    void EndFrame();
    /// After the frame is shown: its work for the overlay (`workMs`, the host's, with the
    /// present but without screenshots) and `frameSeconds` of real time since the previous one.
    void FrameShown(double workMs, double frameSeconds);

    /// The game's level, template and stage, as the overlay names them.
    static engine::OverlayStatus GameStatus(engine::World& world);

    class OverlayPass;

private:
    void Compose();
    void Watch();
    void TakeScreenshot();

    Game& _game;
    engine::GlRenderer& _renderer;
    Options _options;
    engine::DevOverlay _overlay;
    engine::UiDrawList _composed;
    std::unique_ptr<engine::ContentWatcher> _watcher;
    std::unique_ptr<engine::LiveReload> _reload;
    std::vector<std::string> _shaderProblems;
    std::chrono::steady_clock::time_point _frameStart;
    std::chrono::steady_clock::time_point _lastLook;
    bool _paused = false;
    int _stepsWanted = 0;
    bool _screenshotWanted = false;
};

} // namespace app

/*
 * Runs a developer overlay, pause and single-step, live reload of content and screenshots
 * alongside a running game. Keys only set flags and counters, which the frame calls act on later:
 * ShouldStep spends the wanted steps, and EndFrame takes the screenshot and looks for changed
 * files. Compose merges the game's UI draw list with status and problem text into one list that
 * the render system draws. It runs from a system inside the world's frame, or from DrawPaused when
 * the world is not stepped.
 */
#include "app/DevTools.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/level/PlayerManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"
#include "platform/store/DataDirectory.h"

namespace app {
namespace fs = std::filesystem;

namespace {
// At 60 frames a second this means a look at the content folder about every 15th frame.
constexpr double kLookEverySeconds = 0.25;

/// The overlay's own copy of the game's font; without one it draws nothing, and says so.
std::unique_ptr<engine::Font> OverlayFont(const std::string& contentDir) {
    std::string error;
    std::unique_ptr<engine::Font> font =
        engine::Font::FromFile(contentDir + "/fonts/DejaVuSans-Bold.ttf", &error);
    if (!font) {
        engine::LogDiagnostic("the overlay has no font, so it shows nothing: " + error);
    }
    return font;
}

// The order of the tests decides when several flags are set: cutting wins over the kind of level,
// and shattered over shattering. Layers and cuts count from 0 in the game and from 1 on screen, so
// a currentSandLayer of 1 while a colour can be picked gives "pouring (layer 2)".
std::string SandArtStage(const PlayerManager& pm) {
    const auto layer = [](int i) { return " (layer " + std::to_string(i + 1) + ")"; };
    if (pm.isCutting) {
        return "cutting (cut " + std::to_string(pm.cutIndex + 1) + ")";
    }
    if (pm.laser) {
        if (pm.isShattered) {
            return "placing objects";
        }
        if (pm.isShattering) {
            return "laser";
        }
        return (pm.canBeProcessed ? "pressing" : "choosing colour") +
               layer(pm.currentSubstanceIndex);
    }
    if (pm.isOneBigSand) {
        return (pm.canPickColor ? "choosing colour" : "crushing") + layer(pm.currentSubstanceIndex);
    }
    return (pm.canPickColor ? "pouring" : "pressing") + layer(pm.currentSandLayer);
}
} // namespace

/// Puts the overlay's quads on top of the game's just before the renderer reads them.
class DevTools::OverlayPass final : public engine::System {
public:
    /// After the UI and the painting, before the renderer (900).
    static constexpr int kOrder = 890;
    explicit OverlayPass(DevTools& tools) : _tools(tools) {}
    void FrameLate() override { _tools.Compose(); }

private:
    DevTools& _tools;
};

DevTools::DevTools(Game& game, engine::GlRenderer& renderer, const Options& options)
    : _game(game), _renderer(renderer), _options(options),
      _overlay(OverlayFont(options.contentDir)) {
    engine::World& world = game.world();
    world.AddSystem(std::make_unique<OverlayPass>(*this), OverlayPass::kOrder);
    // The list is handed over once by address. Compose refills that same object, so it must stay
    // where it is for as long as the render system draws.
    world.GetSystem<engine::RenderSystem>()->SetUi(&_composed);
    if (options.watch) {
        _watcher = std::make_unique<engine::ContentWatcher>(options.contentDir);
        _reload = std::make_unique<engine::LiveReload>(world, engine::AssetLibrary::Current());
        std::fprintf(stderr, "sandart: watching %s for changes\n", options.contentDir.c_str());
    }
    // The first look at the files comes a full interval after start-up, not in the first frame.
    _lastLook = _frameStart = std::chrono::steady_clock::now();
}

DevTools::~DevTools() = default;

// Returns true when the key was one of the tools' own, and false for any other.
bool DevTools::HandleKey(const std::string& key) {
    if (key == "F1") {
        _overlay.visible = !_overlay.visible;
    } else if (key == "F2") {
        _paused = !_paused;
        // Steps still waiting are dropped, so a later pause does not begin by running them.
        _stepsWanted = 0;
    } else if (key == "F3") {
        // Presses add up while paused, three giving three steps; when running they count for
        // nothing.
        _stepsWanted += _paused ? 1 : 0;
    } else if (key == "F4") {
        _screenshotWanted = true;
    } else {
        return false;
    }
    return true;
}

void DevTools::BeginFrame() {
    _frameStart = std::chrono::steady_clock::now();
}

void DevTools::FrameShown(double workMs, double frameSeconds) {
    _overlay.history.Add(workMs, frameSeconds);
}

// Each true answer while paused uses up one wanted step, so ask once per frame.
bool DevTools::ShouldStep() {
    if (!_paused) {
        return true;
    }
    if (_stepsWanted > 0) {
        --_stepsWanted;
        return true;
    }
    return false;
}

// Without a world step FrameLate does not run, so the overlay is composed here before the render
// system is called directly.
void DevTools::DrawPaused() {
    Compose();
    _game.world().GetSystem<engine::RenderSystem>()->Render();
}

engine::OverlayStatus DevTools::GameStatus(engine::World& world) {
    engine::OverlayStatus status;
    if (const auto* game = BriskTemplate::GameManager::instance.GetLive()) {
        status.level = game->level;
    }
    const auto* manager = BriskTemplate::LevelManager::instance.GetLive();
    if (manager) {
        status.templatePath = manager->templatePath();
    }
    const auto* ui = BriskTemplate::UIManager::instance.GetLive();
    const bool startPanel = ui && ui->mainPanel && ui->mainPanel->object().activeInHierarchy();
    const int scene = world.activeSceneIndex();
    // The first match names the stage. A set isGameActive reads as an ended level whatever the
    // scene, and the start panel is tested before scene 2 so that the runner shows it while it is
    // up. If nothing matches, the stage keeps its default.
    if (manager && manager->isGameActive) {
        status.stage = "level ended";
    } else if (scene == 1) {
        status.stage = "trophy room";
    } else if (startPanel) {
        status.stage = "start panel";
    } else if (scene == 2) {
        status.stage = "runner";
    } else if (const PlayerManager* pm = PlayerManager::instance.GetLive()) {
        status.stage = SandArtStage(*pm);
    }
    return status;
}

void DevTools::Compose() {
    engine::World& world = _game.world();
    const auto* ui = world.GetSystem<engine::UiSystem>();
    // Problems are gathered even with the overlay hidden; only the status below depends on its
    // being visible.
    std::vector<std::string> problems = _reload ? _reload->problems() : std::vector<std::string>{};
    problems.insert(problems.end(), _shaderProblems.begin(), _shaderProblems.end());
    engine::OverlayStatus status;
    if (_overlay.visible) {
        status = GameStatus(world);
        status.counts = engine::CountWorld(world);
        // This frame is not drawn yet, so these figures cannot include it.
        status.drawCalls = _renderer.stats().drawCalls;
        status.keptTriangles = _renderer.stats().keptTriangles;
    }
    status.paused = _paused;
    const engine::Vec2 screen(static_cast<float>(engine::Screen::Current().width),
                              static_cast<float>(engine::Screen::Current().height));
    _overlay.Compose(ui->drawList(), status, problems, screen, _composed);
}

void DevTools::EndFrame() {
    const auto now = std::chrono::steady_clock::now();
    if (_screenshotWanted) {
        // Cleared before the attempt, so a failed screenshot is reported once and not tried again
        // every frame.
        _screenshotWanted = false;
        TakeScreenshot();
    }
    if (_watcher && std::chrono::duration<double>(now - _lastLook).count() >= kLookEverySeconds) {
        _lastLook = now;
        Watch();
    }
}

void DevTools::Watch() {
    const engine::ContentChanges changes = _watcher->Poll();
    if (!changes.resources.empty()) {
        const engine::LiveReload::Outcome outcome = _reload->Apply(changes.resources);
        if (outcome.sceneReloaded && _paused) {
            _stepsWanted += 2; // the load happens at the end of a frame; the next one shows it
        }
    }
    if (!changes.shaders.empty()) {
        // Just the programs: the scene goes on as it is.
        _shaderProblems.clear();
        for (const std::string& error : _renderer.ReloadChangedShaders()) {
            // The compiler's log comes in lines, with a last newline.
            for (size_t start = 0; start < error.size();) {
                size_t end = error.find('\n', start);
                // The last line may lack a newline. Left at npos, end + 1 would wrap to 0 and the
                // loop would start over without end.
                end = end == std::string::npos ? error.size() : end;
                // Empty lines are skipped: "a\n\nb\n" yields "a" and "b", then start reaches 5,
                // the size, and the loop stops.
                if (end > start) {
                    _shaderProblems.push_back(error.substr(start, end - start));
                }
                start = end + 1;
            }
        }
        if (_shaderProblems.empty()) {
            std::fprintf(
                stderr,
                "sandart: shaders changed; the programs in use that read them are rebuilt\n");
        }
    }
}

void DevTools::TakeScreenshot() {
    fs::path folder = _options.dataDir;
    if (folder.empty()) {
        engine::Result<fs::path> found = platform::DefaultDataDirectory();
        if (!found) {
            std::fprintf(stderr, "sandart: F4: %s\n", found.error().c_str());
            return;
        }
        folder = *found;
    }
    std::error_code ec;
    // The overload with an error code does not throw when the folder cannot be made.
    fs::create_directories(folder, ec);
    char stamp[32];
    // The stamp takes 15 characters and a terminator. It only resolves seconds, so the frame
    // number in the name tells apart shots of different frames within one second.
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const fs::path file = folder / ("screenshot-" + std::string(stamp) + "-frame" +
                                    std::to_string(_game.world().time.frameCount()) + ".png");
    const engine::Status saved = engine::SaveScreenshot(_renderer, file.string());
    if (saved) {
        std::fprintf(stderr, "sandart: screenshot written to %s\n", file.string().c_str());
    } else {
        std::fprintf(stderr, "sandart: F4: %s\n", saved.error().c_str());
    }
}

} // namespace app

// One run of the game: the world, the content library and scenes, the save store and the
// device services, wired together as every host (headless or windowed) needs them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Script.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentScenes.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/store/Store.h"
#include "platform/store/DataDirectoryLock.h"

namespace app {

class Autoplay;

/// What the run saw, for the summary a headless run prints.
struct RunSummary {
    int64_t frames = 0;
    double gameSeconds = 0;
    std::vector<std::string> scenes;   ///< names in load order
    std::vector<std::string> outcomes; ///< "success" / "fail" per level ended
    int diagnostics = 0;
    int traceLines = 0;

    /// Takes in one entry of the run's trace.
    void Count(const engine::trace::Entry& entry);
};

class Game {
public:
    explicit Game(Options options);
    ~Game();

    /// Opens the content, the save and the first scene. 0 when running; otherwise the exit code
    /// after reporting (2: a bad script or trace file, 1: content that cannot start the game,
    /// 3: the data directory is in use by another copy of the game).
    int Start();
    /// One frame of `seconds`, with the script's actions that are due.
    void Frame(float seconds);
    /// The script's quit, the autoplay bot's last cycle played, or (headless) content that
    /// failed to load.
    bool quitRequested() const;
    /// What the process should exit with once the run ends: 0, or 1 when content failed to
    /// load during the run (the run is then stuck without it).
    int exitCode() const { return _contentFailed ? 1 : 0; }
    /// Called after every flush of the save store that reached storage (the browser host
    /// copies its files to lasting storage then), on the frame thread: with it, the store
    /// commits on the caller. Set before Start.
    void SetAfterStoreFlush(std::function<void()> callback) {
        _afterStoreFlush = std::move(callback);
    }

    engine::World& world() { return *_world; }
    const RunSummary& summary() const { return _summary; }
    const Options& options() const { return _options; }

    /// The frame time of headless runs.
    static constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

private:
    bool OpenTrace();
    int OpenStore();
    bool CheckRoutedScenes();
    void WatchContentFailures();
    void ShowContentFailure(const std::string& message);
    void PlayScriptActions();
    void RunCall(const ScriptAction& action);

    Options _options;
    std::FILE* _traceFile = nullptr;
    std::unique_ptr<engine::World> _world;
    std::unique_ptr<engine::AssetLibrary> _library;
    std::unique_ptr<engine::ContentScenes> _scenes;
    std::unique_ptr<platform::DataDirectoryLock> _dataLock;
    // What a run from memory keeps (declared before the store that writes to it).
    engine::MemorySaves _memorySaves;
    std::unique_ptr<engine::Store> _store;
    std::function<void()> _afterStoreFlush;
    std::vector<ScriptAction> _script;
    size_t _nextAction = 0;
    bool _quit = false;
    bool _contentFailed = false;
    engine::Ref<Autoplay> _autoplay;
    RunSummary _summary;
};

/// Finds the project's content/ from the executable's location (or the source tree).
std::string FindContentDir(const char* argv0);

} // namespace app

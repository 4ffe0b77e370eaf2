#include "app/Game.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "app/Autoplay.h"
#include "app/Registration.h"
#include "app/TemplateOption.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "platform/device/RunningPlatform.h"
#include "platform/store/DataDirectory.h"
#include "platform/store/SqliteStore.h"

namespace app {
namespace fs = std::filesystem;

std::string FindContentDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) {
        exe = fs::absolute(argv0, ec);
    }
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / "content" / "scenes" / "0.json", ec)) {
            return (dir / "content").string();
        }
        if (dir == dir.parent_path()) {
            break;
        }
    }
#ifdef SANDART_SOURCE_DIR
    return std::string(SANDART_SOURCE_DIR) + "/content";
#else
    return "content";
#endif
}

namespace {
// Tells the host after each batch that reached storage.
class NotifyingStoreBackend final : public engine::StoreBackend {
public:
    NotifyingStoreBackend(std::unique_ptr<engine::StoreBackend> inner, std::function<void()> after)
        : _inner(std::move(inner)), _after(std::move(after)) {}
    std::vector<engine::StoreEntry> LoadAll() override { return _inner->LoadAll(); }
    engine::Status Commit(std::span<const engine::StoreChange> changes) override {
        engine::Status committed = _inner->Commit(changes);
        if (committed) {
            _after();
        }
        return committed;
    }

private:
    std::unique_ptr<engine::StoreBackend> _inner;
    std::function<void()> _after;
};
} // namespace

Game::Game(Options options) : _options(std::move(options)) {}

Game::~Game() {
    // The world goes first: its components may save or talk to the library as they end. The
    // store then waits for its writer, while the trace can still tell of a failed commit.
    _world.reset();
    _store.reset();
    engine::trace::SetSink(nullptr);
    engine::AssetLibrary::SetCurrent(nullptr);
    _library.reset();
    if (_traceFile && _traceFile != stdout) {
        std::fclose(_traceFile);
    }
}

void RunSummary::Count(const engine::trace::Entry& entry) {
    ++traceLines;
    using Kind = engine::TraceField::Kind;
    if (entry.event == "scene_loaded") {
        if (const engine::TraceField* name = entry.Find("name");
            name && name->kind == Kind::String) {
            scenes.emplace_back(name->text);
        }
    } else if (entry.event == "level_end") {
        const engine::TraceField* success = entry.Find("success");
        outcomes.emplace_back(
            success && success->kind == Kind::Bool && success->boolValue ? "success" : "fail");
    } else if (entry.event == "log") {
        const engine::TraceField* level = entry.Find("level");
        if (level && level->kind == Kind::String && level->text == "diagnostic") {
            ++diagnostics;
        }
    }
}

bool Game::OpenTrace() {
    if (_options.traceFile == "-") {
        _traceFile = stdout; // each line flushed, so a reader sees it at its frame
    } else if (!_options.traceFile.empty()) {
        _traceFile = std::fopen(_options.traceFile.c_str(), "w");
        if (!_traceFile) {
            std::fprintf(stderr, "sandart: --trace %s: cannot be written: %s\n",
                         _options.traceFile.c_str(), std::strerror(errno));
            return false;
        }
    }
    // The summary listens to the same lines the trace file gets. Room for every level of a
    // bot's run is made now, so that a level's end allocates nothing in its frame.
    _summary.outcomes.reserve(static_cast<size_t>(std::max(_options.cycles, 0)) * 2 + 64);
    engine::trace::SetSink([this](const engine::trace::Entry& entry) {
        _summary.Count(entry);
        const std::string_view line = entry.line;
        if (_traceFile) {
            std::fwrite(line.data(), 1, line.size(), _traceFile);
            std::fputc('\n', _traceFile);
            if (_traceFile == stdout) {
                std::fflush(_traceFile);
            }
        }
    });
    return true;
}

int Game::OpenStore() {
    fs::path dataDir = _options.dataDir;
    if (dataDir.empty()) {
        engine::Result<fs::path> found = platform::DefaultDataDirectory();
        if (found) {
            dataDir = *found;
        } else {
            engine::LogDiagnostic(found.error());
        }
    }
    if (!dataDir.empty()) {
        // Held for the whole run: a second copy on the same saves would overwrite this one's.
        platform::DataDirectoryLock::Outcome locked = platform::DataDirectoryLock::Take(dataDir);
        if (locked.heldElsewhere) {
            std::fprintf(stderr, "sandart: %s; close it or give this one another --data-dir\n",
                         locked.message.c_str());
            return 3;
        }
        _dataLock = std::move(locked.lock);
        auto backend = platform::OpenSqliteStore(dataDir);
        if (backend) {
            std::unique_ptr<engine::StoreBackend> file = std::move(*backend);
            // The disk's wait for a commit (fsync) stays off the frame, on a writer thread. A
            // host told of each flush acts on it at once on its own thread (the browser copies
            // the file then), so its store commits inline, as the browser's must anyway.
            engine::StoreWrites writes = engine::StoreWrites::OnWriterThread;
            if (_afterStoreFlush) {
                file = std::make_unique<NotifyingStoreBackend>(std::move(file), _afterStoreFlush);
                writes = engine::StoreWrites::OnCaller;
            }
            _store = std::make_unique<engine::Store>(std::move(file), writes);
        } else {
            // The save is left as it is; what it holds still decides where this run starts.
            engine::Result<std::vector<engine::StoreEntry>> saved =
                platform::ReadSqliteStoreValues(dataDir);
            if (saved) {
                for (const engine::StoreEntry& entry : *saved) {
                    _memorySaves.values.insert_or_assign(entry.key, entry.value);
                }
            }
            engine::LogDiagnostic(backend.error() + "; the save is left as it is and this run " +
                                  (saved ? "starts from its values but keeps every change in "
                                           "memory only"
                                         : "keeps its values in memory only"));
            _store = std::make_unique<engine::Store>(
                std::make_unique<engine::MemoryStoreBackend>(_memorySaves));
        }
    }
    if (!_store) {
        _store = std::make_unique<engine::Store>();
    }
    engine::Store::SetCurrent(_store.get());
    if (_options.level) {
        _store->SetInt("level", *_options.level);
        _store->Save();
    }
    return 0;
}

// Every scene the routing can reach (0 sand-art level, 1 trophy room, 2 runner): a missing one
// would strand the player the first time the routing gets there.
constexpr int kRoutedScenes = 3;

bool Game::CheckRoutedScenes() {
    bool ok = true;
    for (int index = 0; index < kRoutedScenes; ++index) {
        std::string error;
        if (!_library->Get<engine::Template>("scenes/" + std::to_string(index), &error)) {
            std::fprintf(stderr, "sandart: scene %d cannot be loaded: %s\n", index, error.c_str());
            ok = false;
        }
    }
    return ok;
}

int Game::Start() {
    engine::SetVerboseLog(_options.verbose);
    if (!OpenTrace()) {
        return 2;
    }
    if (_options.headless) {
        // Headless runs see the designer's reference screen unless told otherwise, so scripts
        // use its coordinates.
        const WindowSize size = _options.windowSize.value_or(WindowSize{1080, 1920});
        engine::Screen::Current().width = size.width;
        engine::Screen::Current().height = size.height;
    }
    platform::RunningPlatform::Set(
        platform::RunningPlatform::Parse(_options.platform).value_or(platform::Platform::Other));

    // Before anything is saved: a script that cannot be used changes nothing.
    if (!_options.scriptFile.empty()) {
        auto script = LoadScript(_options.scriptFile, kHeadlessFrameSeconds);
        if (!script) {
            std::fprintf(stderr, "sandart: --script %s\n", script.error().c_str());
            return 2;
        }
        _script = std::move(*script);
    }

    _world = std::make_unique<engine::World>(_options.seed);
    _library = std::make_unique<engine::AssetLibrary>(_options.contentDir);
    engine::AssetLibrary::SetCurrent(_library.get());
    RegisterEverything(*_library, *_world, _options);
    _scenes = std::make_unique<engine::ContentScenes>(*_library);
    _world->SetSceneSource(_scenes.get());
    if (!CheckRoutedScenes()) {
        std::fprintf(stderr,
                     "sandart: the content in %s cannot run the game; sandart --validate "
                     "lists every problem\n",
                     _options.contentDir.c_str());
        return 1;
    }
    auto firstScene = UseTemplate(*_library, _options.templatePath);
    if (!firstScene) {
        std::fprintf(stderr, "sandart: --template %s\n", firstScene.error().c_str());
        return 2;
    }
    if (const int failed = OpenStore()) {
        return failed;
    }

    if (!_world->LoadSceneNow(0)) {
        std::fprintf(stderr, "sandart: scene 0 cannot be loaded from %s; see the messages above\n",
                     _options.contentDir.c_str());
        return 1;
    }
    // The process-wide managers of scene 0 exist now, as in a run that started there.
    const int scene = _options.templatePath.empty() ? _options.scene : *firstScene;
    if (scene != 0 && !_world->LoadSceneNow(scene)) {
        std::fprintf(stderr, "sandart: scene %d cannot be loaded from %s; see the messages above\n",
                     scene, _options.contentDir.c_str());
        return 1;
    }
    if (_options.autoplay) {
        engine::SceneObject& bot = _world->CreateObject("Autoplay");
        _world->KeepAcrossLoads(bot);
        _autoplay = &bot.Add<Autoplay>();
        _autoplay->cycles = _options.cycles;
    }
    return 0;
}

void Game::PlayScriptActions() {
    const int64_t frame = static_cast<int64_t>(_world->time.frameCount()) + 1;
    while (_nextAction < _script.size() && _script[_nextAction].frame <= frame) {
        const ScriptAction& a = _script[_nextAction++];
        switch (a.kind) {
        case ScriptAction::Kind::Quit:
            _quit = true;
            break;
        case ScriptAction::Kind::Call:
            RunCall(a);
            break;
        default:
            FeedPointer(*_world, a);
            break;
        }
    }
}

void Game::RunCall(const ScriptAction& a) {
    engine::SceneObject* object = nullptr;
    std::string_view path = a.objectPath;
    if (!path.empty() && path[0] == '/') {
        path.remove_prefix(1);
    }
    const size_t slash = path.find('/');
    object = _world->FindObject(path.substr(0, slash));
    if (object && slash != std::string_view::npos) {
        object = object->Find(path.substr(slash + 1));
    }
    if (!object) {
        engine::LogDiagnostic("script line " + std::to_string(a.line) + ": no object " +
                              a.objectPath);
        return;
    }
    engine::EventBinding binding{engine::Ref<engine::Object>(object), a.method, {}};
    if (!a.argument.empty()) {
        char* end = nullptr;
        const long i = std::strtol(a.argument.c_str(), &end, 10);
        if (a.argument == "true" || a.argument == "false") {
            binding.arg = engine::MethodArg::Bool(a.argument == "true");
        } else if (end && *end == '\0') {
            binding.arg = engine::MethodArg::Int(static_cast<int>(i));
        } else {
            const float f = std::strtof(a.argument.c_str(), &end);
            binding.arg = end && *end == '\0' ? engine::MethodArg::Float(f)
                                              : engine::MethodArg::String(a.argument);
        }
    }
    engine::trace::Record("script_call", {{"object", a.objectPath}, {"method", a.method}});
    engine::detail::InvokeBinding(binding, nullptr);
}

bool Game::quitRequested() const {
    const Autoplay* bot = _autoplay.GetLive();
    // A headless run without its content would go on forever with nothing to do; a window
    // stays open with the message until the player closes it.
    return _quit || (bot && bot->finished()) || (_contentFailed && _options.headless);
}

void Game::Frame(float seconds) {
    PlayScriptActions();
    _world->Frame(seconds);
    if (_store) {
        _store->ReportWriterFailures(); // a commit that failed on the writer, told once
    }
    _summary.frames = static_cast<int64_t>(_world->time.frameCount());
    _summary.gameSeconds = _world->time.time();
    WatchContentFailures();
}

void Game::WatchContentFailures() {
    if (_contentFailed || _library->loadFailures().empty()) {
        return;
    }
    _contentFailed = true;
    const std::string& first = _library->loadFailures().front();
    const std::string message =
        "content failed to load, the game cannot go on: " + first.substr(0, first.find('\n'));
    std::fprintf(stderr, "sandart: %s\n", message.c_str());
    engine::trace::Record("content_failed", {{"message", message}});
    if (!_options.headless) {
        ShowContentFailure(message);
    }
}

void Game::ShowContentFailure(const std::string& message) {
    // Plain engine parts only: the game's own interface may be what failed.
    engine::SceneObject& root = _world->CreateObject("ContentFailure");
    _world->KeepAcrossLoads(root);
    engine::Canvas& canvas = root.Add<engine::Canvas>();
    canvas.sortingOrder = 1000;
    root.Add<engine::RectLayout>();
    engine::SceneObject& panel = _world->CreateObject("Panel", &root);
    engine::RectLayout& panelRect = panel.Add<engine::RectLayout>();
    panelRect.anchorMin = {0, 0};
    panelRect.anchorMax = {1, 1};
    panelRect.sizeDelta = {0, 0};
    engine::Image& shade = panel.Add<engine::Image>();
    shade.color = {0.08f, 0.08f, 0.1f, 0.92f}; // and it catches every press
    engine::SceneObject& label = _world->CreateObject("Message", &panel);
    engine::RectLayout& labelRect = label.Add<engine::RectLayout>();
    labelRect.anchorMin = {0, 0};
    labelRect.anchorMax = {1, 1};
    labelRect.sizeDelta = {-120, -240};
    engine::Text& text = label.Add<engine::Text>();
    text.fontSize = 44;
    text.SetText(message + "\n\nsandart --validate lists every problem.");
}

} // namespace app

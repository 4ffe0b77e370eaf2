#include "app/Game.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "app/Autoplay.h"
#include "app/Registration.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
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

Game::Game(Options options) : _options(std::move(options)) {}

Game::~Game() {
    // The world goes first: its components may save or talk to the library as they end.
    _world.reset();
    engine::trace::SetSink(nullptr);
    if (engine::Store::CurrentOrNull() == _store.get()) {
        engine::Store::SetCurrent(nullptr);
    }
    _store.reset();
    engine::AssetLibrary::SetCurrent(nullptr);
    _library.reset();
    if (_traceFile) {
        std::fclose(_traceFile);
    }
}

void Game::OpenTrace() {
    if (!_options.traceFile.empty()) {
        _traceFile = std::fopen(_options.traceFile.c_str(), "w");
        if (!_traceFile) {
            std::fprintf(stderr, "sandart: --trace %s: cannot be written; no trace is kept\n",
                         _options.traceFile.c_str());
        }
    }
    // The summary listens to the same lines the trace file gets.
    engine::trace::SetSink([this](std::string_view line) {
        ++_summary.traceLines;
        if (line.find("\"event\":\"scene_loaded\"") != std::string_view::npos) {
            const size_t at = line.find("\"name\":\"");
            if (at != std::string_view::npos) {
                const size_t start = at + 8;
                _summary.scenes.emplace_back(line.substr(start, line.find('"', start) - start));
            }
        } else if (line.find("\"event\":\"level_end\"") != std::string_view::npos) {
            _summary.outcomes.emplace_back(line.find("\"success\":true") != std::string_view::npos
                                               ? "success"
                                               : "fail");
        } else if (line.find("\"level\":\"diagnostic\"") != std::string_view::npos) {
            ++_summary.diagnostics;
        }
        if (_traceFile) {
            std::fwrite(line.data(), 1, line.size(), _traceFile);
            std::fputc('\n', _traceFile);
        }
    });
}

void Game::OpenStore() {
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
        auto backend = platform::OpenSqliteStore(dataDir);
        if (backend) {
            _store = std::make_unique<engine::Store>(std::move(*backend));
        } else {
            engine::LogDiagnostic(backend.error() + "; this run keeps its values in memory only");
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
}

int Game::Start() {
    engine::SetVerboseLog(_options.verbose);
    OpenTrace();
    if (_options.headless) {
        // Headless runs see the designer's reference screen unless told otherwise, so scripts
        // use its coordinates.
        const WindowSize size = _options.windowSize.value_or(WindowSize{1080, 1920});
        engine::TheScreen().width = size.width;
        engine::TheScreen().height = size.height;
    }
    platform::RunningPlatform::Set(
        platform::RunningPlatform::Parse(_options.platform).value_or(platform::Platform::Other));

    _world = std::make_unique<engine::World>(_options.seed);
    _library = std::make_unique<engine::AssetLibrary>(_options.contentDir);
    engine::AssetLibrary::SetCurrent(_library.get());
    RegisterEverything(*_library, *_world, _options);
    _scenes = std::make_unique<engine::ContentScenes>(*_library);
    _world->SetSceneSource(_scenes.get());
    OpenStore();

    if (!_options.scriptFile.empty()) {
        auto script = LoadScript(_options.scriptFile, kHeadlessFrameSeconds);
        if (!script) {
            std::fprintf(stderr, "sandart: --script %s\n", script.error().c_str());
            return 2;
        }
        _script = std::move(*script);
    }

    if (!_world->LoadSceneNow(0)) {
        std::fprintf(stderr, "sandart: scene 0 cannot be loaded from %s; see the messages above\n",
                     _options.contentDir.c_str());
        return 1;
    }
    // The process-wide managers of scene 0 exist now, as in a run that started there.
    if (_options.scene != 0 && !_world->LoadSceneNow(_options.scene)) {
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
        engine::LogDiagnostic("script line " + std::to_string(a.line) + ": no object " + a.objectPath);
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
    return _quit || (bot && bot->finished());
}

void Game::Frame(float seconds) {
    PlayScriptActions();
    _world->Frame(seconds);
    _summary.frames = static_cast<int64_t>(_world->time.frameCount());
    _summary.gameSeconds = _world->time.time();
}

} // namespace app

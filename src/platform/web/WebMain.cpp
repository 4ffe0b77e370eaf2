// sandart in a browser: the windowed run of the desktop game, stepped by the browser's main loop
// (one step per animation frame) instead of a blocking loop.
//
// Before the game starts, the save folder is mounted on IndexedDB and read back; after every
// flush of the save store it is written out again, so that a tab closed at any moment keeps the
// last save that completed. The options come from the page's address (PageOptions.h), the
// trace goes to the console, one line per message, and the canvas fills the window at the
// screen's device pixel ratio. The page itself (shell.html, pre.js) resumes sound on the first
// touch, as browsers allow audio only after one.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Windowed.h"
#include "platform/web/PageOptions.h"

namespace {

constexpr const char* kContentDir = "/content"; // packed into the page's .data file
constexpr const char* kSaveDir = "/save";       // mounted on IndexedDB

struct WebHost {
    app::Options options;
    std::unique_ptr<app::WindowedRun> run;
    bool syncing = false;   // a write to IndexedDB is in flight
    bool syncAgain = false; // a flush came while it was: write once more when it ends
    bool firstFrame = true;
    bool ended = false;
};

WebHost& Host() {
    static WebHost host;
    return host;
}

// clang-format off
EM_JS(char*, PageQuery, (), {
    const query = location.search || "";
    const size = lengthBytesUTF8(query) + 1;
    const text = _malloc(size);
    stringToUTF8(query, text, size);
    return text;
});

EM_JS(void, MountSaves, (const char* folder), {
    const path = UTF8ToString(folder);
    FS.mkdir(path);
    FS.mount(IDBFS, {}, path);
    // Read what IndexedDB holds into the folder, then start the game.
    FS.syncfs(true, function(error) {
        if (error) {
            err("sandart: the saves in this browser cannot be read (" + error +
                "); this run starts from the defaults");
        }
        Module["_sandart_web_start"]();
    });
});

EM_JS(void, WriteSaves, (), {
    Module["sandartSaving"] = true;
    FS.syncfs(false, function(error) {
        if (error) {
            err("sandart: the save could not be written to this browser's storage (" + error + ")");
        }
        Module["_sandart_web_saved"](error ? 1 : 0);
    });
});

EM_JS(void, PageSize, (int* width, int* height), {
    setValue(width, Math.max(1, Math.floor(window.innerWidth)), "i32");
    setValue(height, Math.max(1, Math.floor(window.innerHeight)), "i32");
});

EM_JS(void, MarkFrame, (int frame, int first), {
    if (first) {
        Module["sandartFirstFrameMs"] = performance.now();
    }
    Module["sandartFrame"] = frame;
    // A page that measures speed (bench/web) gives this array before the game loads.
    if (Module["sandartFrameTimes"]) {
        Module["sandartFrameTimes"].push(performance.now());
    }
});

EM_JS(void, MarkEnded, (int exitCode), {
    console.info("sandart: the run is over" + (exitCode ? " (exit code " + exitCode + ")" : ""));
    Module["sandartEnded"] = true;
    Module["sandartExitCode"] = exitCode;
    if (Module["onSandartEnded"]) {
        Module["onSandartEnded"](exitCode);
    }
});

EM_JS(void, MarkSaved, (int pending), {
    Module["sandartSaves"] = (Module["sandartSaves"] || 0) + 1;
    Module["sandartSaving"] = !!pending;
});
// clang-format on

void RequestWrite() {
    WebHost& host = Host();
    if (host.syncing) {
        host.syncAgain = true;
        return;
    }
    host.syncing = true;
    WriteSaves();
}

void End(int exitCode) {
    emscripten_cancel_main_loop();
    // The run stays open, so that the page keeps showing its last frame; what it saved is
    // already written (a closed tab never runs the game's destructors either).
    MarkEnded(exitCode);
}

void Frame() {
    WebHost& host = Host();
    if (!host.run) {
        return;
    }
    if (host.ended) {
        return;
    }
    const bool more = host.run->Step();
    MarkFrame(static_cast<int>(host.run->game().world().time.frameCount()), host.firstFrame);
    host.firstFrame = false;
    if (!more) {
        host.ended = true;
        End(0);
    }
}

} // namespace

extern "C" {

/// The saves are read back: open the window and the game, then hand frames to the browser.
EMSCRIPTEN_KEEPALIVE void sandart_web_start() {
    WebHost& host = Host();
    app::WindowedSetup setup;
    PageSize(&setup.window.width, &setup.window.height);
    setup.window.gles = true;   // WebGL 2
    setup.window.vsync = false; // the browser's animation frames pace the loop
    setup.paceFrames = false;
    setup.hotReloadShaders = false; // the packed content never changes

    setup.afterStoreFlush = [] { RequestWrite(); };
    int exitCode = 0;
    host.run = app::WindowedRun::Open(host.options, setup, exitCode);
    if (!host.run) {
        MarkEnded(exitCode);
        return;
    }
    // 0 frames per second: the browser's own animation frames, which stop in a hidden tab.
    emscripten_set_main_loop(Frame, 0, false);
}

/// A write of the saves to IndexedDB ended.
EMSCRIPTEN_KEEPALIVE void sandart_web_saved(int failed) {
    (void)failed; // reported by the page; the next flush tries again
    WebHost& host = Host();
    host.syncing = false;
    if (host.syncAgain) {
        host.syncAgain = false;
        RequestWrite();
    }
    MarkSaved(host.syncing ? 1 : 0);
}
}

int main() {
    char* query = PageQuery();
    engine::Result<std::vector<std::string>> arguments = platform::PageArguments(query);
    std::free(query);
    if (!arguments) {
        std::fprintf(stderr, "sandart: %s\n", arguments.error().c_str());
        MarkEnded(2);
        return 2;
    }
    std::vector<std::string> argv{"sandart"};
    argv.insert(argv.end(), arguments->begin(), arguments->end());
    std::vector<char*> pointers;
    for (std::string& a : argv) {
        pointers.push_back(a.data());
    }
    app::ParseOutcome parsed =
        app::ParseOptions(static_cast<int>(pointers.size()), pointers.data());
    if (!parsed.options) {
        std::fprintf(stderr, "%s\n", parsed.message.c_str());
        MarkEnded(2);
        return 2;
    }
    WebHost& host = Host();
    host.options = *parsed.options;
    host.options.contentDir = kContentDir;
    host.options.dataDir = kSaveDir;
    host.options.traceFile = "-"; // the console
    MountSaves(kSaveDir);
    // The runtime stays alive after main returns; the game starts once the saves are read.
    return 0;
}

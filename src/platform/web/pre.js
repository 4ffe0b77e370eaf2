// The page's side of the browser host: where the game's output goes, and sound on first touch.
var Module = typeof Module !== "undefined" ? Module : {};
Module["canvas"] = document.getElementById("canvas");
(function () {
    var status = document.getElementById("status");
    var failed = false; // a message of what went wrong stays up
    function show(text) {
        if (status) {
            status.textContent = text;
            status.style.display = text ? "block" : "none";
        }
    }
    Module["setStatus"] = function (text) {
        // Emscripten's download progress, "Downloading data... (n/m)"; empty once it is done.
        if (!failed) {
            show(text ? "Loading…" : "");
        }
    };
    // stdout is the trace, one JSON line per console message; stderr is what went wrong.
    Module["print"] = function (text) { console.log(text); };
    var messages = [];
    Module["printErr"] = function (text) {
        console.error(text);
        messages.push(text);
        if (messages.length > 20) {
            messages.shift(); // the last words are the ones that say why
        }
    };
    // A run that could not start says why on the page, where a player looks.
    Module["onSandartEnded"] = function (exitCode) {
        if (exitCode) {
            failed = true;
            show(messages.join("\n") || "sandart could not start (exit code " + exitCode + ")");
        }
    };
    Module["onAbort"] = function (what) {
        failed = true;
        show("sandart stopped: " + what);
    };

    // Browsers start audio suspended until the player touches the page: remember every audio
    // context the game makes and resume them all on the first touch, click or key. (Emscripten's
    // OpenAL listens for mousedown, touchstart and keydown on its own context too; pointerdown
    // also covers pens, and the list lets the browser test look at the contexts.)
    var contexts = [];
    Module["sandartAudioContexts"] = contexts; // for the browser test
    ["AudioContext", "webkitAudioContext"].forEach(function (name) {
        var Original = window[name];
        if (!Original) {
            return;
        }
        var Tracked = function () {
            var context = new (Function.prototype.bind.apply(Original, [null].concat([].slice.call(arguments))))();
            contexts.push(context);
            return context;
        };
        Tracked.prototype = Original.prototype;
        window[name] = Tracked;
    });
    function resume() {
        contexts.forEach(function (context) {
            if (context.state === "suspended") {
                context.resume();
            }
        });
        if (contexts.length) {
            ["pointerdown", "touchstart", "keydown"].forEach(function (type) {
                window.removeEventListener(type, resume, true);
            });
        }
    }
    ["pointerdown", "touchstart", "keydown"].forEach(function (type) {
        window.addEventListener(type, resume, true);
    });
})();

// The game in headless Chromium: the page that scripts/web builds plays an autoplay run whose
// console trace must equal, byte for byte, the desktop game's headless trace at the same screen
// size; its canvas shows a picture; a reload finds the level it saved; and a real click on
// "TAP TO START" starts the level.
//
//     node tests/web/browser-test.mjs --native build/debug/src/app/sandart [--max-frames 600]
//
// Without --max-frames the run is one whole autoplay cycle. Exits 77 (skipped) when Chromium,
// playwright-core or the built page is missing, saying which.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { serve } from "./serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const SKIP = 77;

function option(name, fallback) {
    const at = process.argv.indexOf(name);
    return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const pageDir = resolve(option("--page", join(root, "build/web")));
const native = option("--native", join(root, "build/release/src/app/sandart"));
const maxFrames = option("--max-frames", "0") === "0" ? "" : option("--max-frames", "");
const chromiumPath = option("--chromium", process.env.CHROMIUM || findOnPath("chromium"));
const outDir = option("--out", "");
// The designer's reference screen, which is also what a headless run sees: 540x960 CSS pixels at
// a device pixel ratio of 2.
const viewport = { width: 540, height: 960 };
const pixelRatio = 2;
const level = 3; // saved at start, so even a short run has a save to find after the reload

function findOnPath(name) {
    for (const dir of (process.env.PATH || "").split(":")) {
        if (dir && existsSync(join(dir, name))) {
            return join(dir, name);
        }
    }
    return "";
}

function skip(why) {
    console.log(`browser test skipped: ${why}`);
    process.exit(SKIP);
}

if (!chromiumPath || !existsSync(chromiumPath)) {
    skip("no chromium on PATH (apt-get install chromium, or scripts/web)");
}
if (!existsSync(join(pageDir, "index.html")) || !existsSync(join(pageDir, "index.wasm"))) {
    skip(`no page in ${pageDir} (scripts/web --build-only builds it)`);
}
if (!existsSync(native)) {
    skip(`no desktop game at ${native}`);
}
let chromium;
try {
    ({ chromium } = await import("playwright-core"));
} catch {
    skip("playwright-core is not installed (npm ci in tests/web)");
}

const failures = [];
function check(ok, what) {
    console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
    if (!ok) {
        failures.push(what);
    }
}

// ---- the desktop game's trace of the same run
const scratch = mkdtempSync(join(tmpdir(), "sandart-browser-"));
const nativeTrace = join(scratch, "native.jsonl");
const nativeArgs = ["--headless", "--autoplay", "--level", String(level), "--data-dir",
                    join(scratch, "native-data"), "--trace", nativeTrace];
if (maxFrames) {
    nativeArgs.push("--max-frames", maxFrames);
}
const nativeRun = spawnSync(native, nativeArgs, { encoding: "utf8" });
if (nativeRun.status !== 0) {
    console.log(nativeRun.stdout, nativeRun.stderr);
    throw new Error(`${native} ${nativeArgs.join(" ")} exited with ${nativeRun.status}`);
}
const expected = readFileSync(nativeTrace, "utf8");
const savedLevels = [...expected.matchAll(/"event":"store_write","key":"level","value":(\d+)/g)];
const lastSavedLevel = Number(savedLevels.at(-1)[1]);

// ---- where "TAP TO START" is, from the shell's layout: the start button is anchored to the
// bottom centre of the canvas, which scales from its reference resolution.
function startButtonCentre() {
    const shell = JSON.parse(readFileSync(join(root, "content/prefabs/ui/shell.json"), "utf8"));
    let canvas = null;
    let button = null;
    (function walk(object) {
        for (const c of object.components || []) {
            if (c.type === "Canvas") {
                canvas = c;
            }
        }
        if (object.name === "StartButton") {
            button = (object.components || []).find((c) => c.type === "RectLayout");
        }
        (object.children || []).forEach(walk);
    })(Array.isArray(shell) ? { children: shell } : shell);
    const width = viewport.width * pixelRatio;
    const height = viewport.height * pixelRatio;
    const [rw, rh] = canvas.referenceResolution;
    const match = canvas.match ?? 0;
    const scale = Math.exp((1 - match) * Math.log(width / rw) + match * Math.log(height / rh));
    const x = button.anchorMin[0] * width + button.anchoredPosition[0] * scale +
              (0.5 - button.pivot[0]) * button.sizeDelta[0] * scale;
    const yUp = button.anchorMin[1] * height + button.anchoredPosition[1] * scale +
                (0.5 - button.pivot[1]) * button.sizeDelta[1] * scale;
    return { x: x / pixelRatio, y: (height - yUp) / pixelRatio };
}

// ---- the page
const server = await serve(pageDir);
const args = ["--disable-background-networking", "--disable-component-update", "--disable-sync",
              "--no-first-run", "--disable-quic", "--use-angle=swiftshader",
              "--enable-unsafe-swiftshader"];
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
try {
    const context = await browser.newContext({ viewport, deviceScaleFactor: pixelRatio });
    const page = await context.newPage();
    let lines = [];
    const problems = [];
    let waiting = null; // { match, resolve } of waitForLine
    page.on("console", (message) => {
        if (message.type() === "log") {
            lines.push(message.text());
            if (waiting && waiting.match(message.text())) {
                waiting.resolve(true);
                waiting = null;
            }
        } else if (message.type() === "error") {
            problems.push(message.text());
        }
    });
    // Resolves true once a console line matches (or one already has), false after `ms`.
    function waitForLine(match, ms) {
        if (lines.some(match)) {
            return Promise.resolve(true);
        }
        return new Promise((resolve) => {
            const timer = setTimeout(() => { waiting = null; resolve(false); }, ms);
            waiting = { match, resolve: (v) => { clearTimeout(timer); resolve(v); } };
        });
    }
    page.on("pageerror", (error) => problems.push(String(error)));

    const query = `?autoplay&fixed-step&level=${level}` + (maxFrames ? `&max-frames=${maxFrames}` : "");
    await page.goto(server.url + query);
    await page.waitForFunction(() => window.Module && Module.sandartEnded, null,
                               { timeout: 600_000, polling: 250 });
    const run = await page.evaluate(() => ({
        exitCode: Module.sandartExitCode,
        frames: Module.sandartFrame,
        firstFrameMs: Module.sandartFirstFrameMs,
        canvas: [Module.canvas.width, Module.canvas.height],
    }));
    console.log(`page: ${run.frames} frames, first frame at ${Math.round(run.firstFrameMs)} ms ` +
                `after navigation, canvas ${run.canvas.join("x")}`);
    check(run.exitCode === 0, "the page's run ended normally");
    check(run.canvas[0] === viewport.width * pixelRatio && run.canvas[1] === viewport.height * pixelRatio,
          `the canvas is drawn at the device pixel ratio (${run.canvas.join("x")})`);

    const actual = lines.map((line) => line + "\n").join("");
    if (actual !== expected) {
        const a = actual.split("\n");
        const e = expected.split("\n");
        const at = e.findIndex((line, i) => line !== a[i]);
        console.log(`first difference at line ${at + 1}:\n  desktop: ${e[at]}\n  browser: ${a[at]}`);
        writeFileSync(join(scratch, "browser.jsonl"), actual);
        console.log(`both traces kept in ${scratch}`);
    }
    check(actual === expected, `the console trace equals the desktop's headless trace ` +
                               `(${expected.split("\n").length - 1} lines)`);

    // The picture: a screenshot of the canvas, decoded by the page itself, has many colours.
    const png = await page.locator("#canvas").screenshot();
    if (outDir) {
        writeFileSync(join(outDir, "browser-autoplay.png"), png);
    }
    const colours = await page.evaluate(async (base64) => {
        const image = new Image();
        image.src = "data:image/png;base64," + base64;
        await image.decode();
        const c = document.createElement("canvas");
        c.width = image.width;
        c.height = image.height;
        const g = c.getContext("2d");
        g.drawImage(image, 0, 0);
        const data = g.getImageData(0, 0, c.width, c.height).data;
        const seen = new Set();
        for (let i = 0; i < data.length; i += 4 * 97) {
            seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        }
        return seen.size;
    }, png.toString("base64"));
    check(colours > 50, `the canvas shows a picture (${colours} colours in a sample)`);

    // Saves last: wait until the last write to IndexedDB is done, then reload without options.
    await page.waitForFunction(() => Module.sandartSaves > 0 && !Module.sandartSaving, null,
                               { timeout: 30_000 });
    lines = [];
    await page.goto(server.url);
    const levelText = `"text":"LEVEL ${lastSavedLevel}"`;
    await waitForLine((line) => line.includes(levelText), 60_000);
    const reloaded = lines.filter((line) => line.includes('"event":"saved_values"'));
    check(reloaded.length === 1 && reloaded[0].includes(`"level":${lastSavedLevel},`),
          `after the reload the saved level is ${lastSavedLevel} (${reloaded[0]})`);
    check(lines.some((line) => line.includes(levelText)), `the start panel says LEVEL ${lastSavedLevel}`);

    // A real click on the start button starts the level: the in-game panel is shown.
    const { x, y } = startButtonCentre();
    const gamePanel = '"event":"panel","name":"GamePanel","shown":true';
    check(!lines.some((line) => line.includes(gamePanel)), "no in-game panel before the click");
    // Headless Chromium lets audio start without a touch; a player's browser holds it suspended
    // until the first one, which is what the page is made to undo. So it is suspended here.
    const audioStates = () => page.evaluate(() => Module.sandartAudioContexts.map((c) => c.state));
    await page.evaluate(() => Promise.all(Module.sandartAudioContexts.map((c) => c.suspend())));
    const before = await audioStates();
    check(before.length > 0 && before.every((s) => s === "suspended"),
          `the game's sound is suspended, as a browser holds it before the first touch (${before.join(", ")})`);
    await page.mouse.click(x, y);
    check(await waitForLine((line) => line.includes(gamePanel), 20_000),
          `a click on TAP TO START (${Math.round(x)}, ${Math.round(y)}) shows the in-game panel`);
    await page.waitForFunction(() => Module.sandartAudioContexts.every((c) => c.state === "running"),
                               null, { timeout: 10_000 }).catch(() => {});
    const after = await audioStates();
    check(after.length > 0 && after.every((s) => s === "running"),
          `the first touch resumed the sound (${after.join(", ")})`);
    if (outDir) {
        await page.locator("#canvas").screenshot({ path: join(outDir, "browser-started.png") });
    }
    check(problems.length === 0, `no errors in the console${problems.length ? ": " + problems.join(" | ") : ""}`);
} finally {
    await browser.close();
    await server.close();
}
if (failures.length === 0) {
    rmSync(scratch, { recursive: true, force: true });
}
console.log(`browser test: ${failures.length === 0 ? "passed" : failures.length + " checks failed"}`);
process.exit(failures.length === 0 ? 0 : 1);

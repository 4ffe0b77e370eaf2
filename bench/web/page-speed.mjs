// How fast the browser build is in headless Chromium (SwiftShader, no GPU): the sizes of what a
// player downloads, the time from navigation to the first frame, and frames per second of each
// scene of an autoplay cycle at real frame time, for one level of each kind.
//
//     node bench/web/page-speed.mjs [--page build/web] [--levels 1,3,4] [--loads 3]
//
// Needs the page (scripts/web --build-only) and tests/web's playwright-core.
import { existsSync, readFileSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(root, "tests/web/package.json"));
const { chromium } = require("playwright-core");
const { serve } = await import(join(root, "tests/web/serve.mjs"));

function option(name, fallback) {
    const at = process.argv.indexOf(name);
    return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const pageDir = resolve(option("--page", join(root, "build/web")));
const levels = option("--levels", "1,3,4").split(",").map(Number);
const loads = Number(option("--loads", "3"));
const chromiumPath = option("--chromium", "/usr/bin/chromium");

// ---- sizes
let total = 0;
console.log("file          bytes      gzip -9");
for (const name of ["index.wasm", "index.data", "index.js", "index.html"]) {
    const body = readFileSync(join(pageDir, name));
    const gz = gzipSync(body, { level: 9 }).length;
    total += name === "index.html" ? 0 : gz;
    console.log(`${name.padEnd(12)} ${String(body.length).padStart(8)}  ${String(gz).padStart(8)}`);
}
console.log(`wasm + data + js, gzipped: ${(total / 1e6).toFixed(2)} MB`);

const server = await serve(pageDir);
const browser = await chromium.launch({
    executablePath: chromiumPath, headless: true,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--no-first-run", "--disable-quic", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
});
const viewport = { width: 540, height: 960 };
try {
    // ---- time to first frame: a fresh context each load (nothing cached)
    const firsts = [];
    for (let i = 0; i < loads; ++i) {
        const context = await browser.newContext({ viewport, deviceScaleFactor: 2 });
        const page = await context.newPage();
        await page.goto(server.url + "?max-frames=30");
        await page.waitForFunction(() => window.Module && Module.sandartEnded, null, { timeout: 120_000 });
        firsts.push(await page.evaluate(() => Module.sandartFirstFrameMs));
        await context.close();
    }
    firsts.sort((a, b) => a - b);
    console.log(`first frame after navigation: median ${Math.round(firsts[firsts.length >> 1])} ms ` +
                `(${firsts.map(Math.round).join(", ")})`);

    // ---- frames per second per scene, one autoplay cycle per level at real frame time
    for (const level of levels) {
        const context = await browser.newContext({ viewport, deviceScaleFactor: 2 });
        await context.addInitScript(() => { window.Module = { sandartFrameTimes: [] }; });
        const page = await context.newPage();
        const scenes = []; // [frame, name]
        page.on("console", (m) => {
            const match = /"frame":(\d+),.*"event":"scene_loaded","index":\d+,"name":"(\w+)"/.exec(m.text());
            if (match) {
                scenes.push([Number(match[1]), match[2]]);
            }
        });
        await page.goto(server.url + `?autoplay&level=${level}`);
        await page.waitForFunction(() => Module.sandartEnded, null, { timeout: 900_000, polling: 1000 });
        const times = await page.evaluate(() => Module.sandartFrameTimes);
        const parts = [];
        for (let i = 0; i < scenes.length; ++i) {
            const from = Math.max(scenes[i][0], 1) + 30; // past the load itself
            const to = (i + 1 < scenes.length ? scenes[i + 1][0] : times.length) - 1;
            if (to - from < 30) {
                continue;
            }
            const fps = (to - from) / ((times[to - 1] - times[from - 1]) / 1000);
            // The slowest second of the scene, as 60-frame windows.
            let worst = Infinity;
            for (let f = from; f + 60 <= to; f += 10) {
                worst = Math.min(worst, 60 / ((times[f + 59] - times[f - 1]) / 1000));
            }
            parts.push(`${scenes[i][1]} ${fps.toFixed(1)} fps (slowest second ${worst.toFixed(1)})`);
        }
        console.log(`level ${level}: ${times.length} frames; ${parts.join("; ")}`);
        await context.close();
    }
} finally {
    await browser.close();
    await server.close();
}

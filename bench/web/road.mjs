// The road with the video (tests/roads/with-video.road) replayed on the web build (build-web/) in
// Debian's Chromium, headless, as a phone held sideways (844 x 390 CSS pixels at 3 device pixels
// to one) with its processor 4 times slower (Chromium's own throttling): the main thread's work of
// each frame (emscripten's pre/postMainLoop hooks around the host's frame), its p50, p99 and most,
// the long tasks (over 50 ms) after the first frame, and the peak memory (the wasm heap's
// high-water mark, and Chromium's performance.memory), with the program's own figures of its last
// frames (window.toystage.stats(), what F3 shows). The road's taps, presses and drags are made as
// touches on the objects it names; its expectations are not checked here (tests/web does that).
//   node bench/web/road.mjs [ROAD] [SLOWDOWN]    (from the clone; needs tests/web's node_modules)
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { serve } from "../../scripts/serve-web.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const puppeteer = createRequire(root + "tests/web/")("puppeteer-core");
const road = process.argv[2] || "with-video";
const slowdown = Number(process.argv[3] || 4);
const lines = readFileSync(`${root}tests/roads/${road}.road`, "utf8").split("\n").map(l => l.trim())
  .filter(l => l && !l.startsWith("#") && !l.startsWith("expect"));
const pct = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];
const unquote = s => s.replace(/^"(.*)"$/, "$1");

const site = await serve(root + "build-web/");
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--enable-precise-memory-info"] });
const page = await browser.newPage();
await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
const cdp = await page.createCDPSession();
await cdp.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
// Long tasks and frames from before the first frame on, told apart by their time.
await page.evaluateOnNewDocument(() => {
  window.longTasks = [];
  new PerformanceObserver(list => {
    for (const e of list.getEntries()) window.longTasks.push({ at: e.startTime, ms: e.duration });
  }).observe({ type: "longtask", buffered: true });
  window.frameWork = [];
  let began = 0;
  const hook = () => {
    if (!window.Module || window.Module.preMainLoop) return;
    window.Module.preMainLoop = () => { began = performance.now(); };
    window.Module.postMainLoop = () => { window.frameWork.push(performance.now() - began); };
  };
  const timer = setInterval(() => { hook(); if (window.Module && window.Module.preMainLoop) clearInterval(timer); }, 1);
});
await page.goto(site.url);
await page.waitForFunction(() => window.toystage && window.toystage.running, { timeout: 120000 });
const started = Date.now();  // the stage's clock runs from about its first frame
const where = path => page.evaluate(p => window.toystage.where(p), path);
const sleep = ms => new Promise(r => setTimeout(r, Math.max(0, ms)));
let pressed = false;  // a press made, not yet released
for (const line of lines) {
  const [verb, ...rest] = line.split(/\s+/);
  const args = line.slice(verb.length).trim();
  if (verb === "at") await sleep(Number(rest[0]) * 1000 - (Date.now() - started));
  else if (verb === "wait") await sleep(Number(rest[0]) * 1000);
  else if (verb === "click" || verb === "press") {
    const at = await where(unquote(args));
    if (!at) { console.log(`${line}: not on the screen, skipped`); continue; }
    if (verb === "click") await page.touchscreen.tap(at.x, at.y);
    else await page.touchscreen.touchStart(at.x, at.y);
    pressed = verb === "press";
  } else if (verb === "release") {
    if (pressed) await page.touchscreen.touchEnd();
    pressed = false;
  } else if (verb === "drag") {
    const m = args.match(/^(".*?"|\S+) to world (\S+) (\S+) over (\S+)$/);
    const from = m && await where(unquote(m[1]));
    const to = m && await page.evaluate((x, y) => window.toystage.whereWorld(x, y), Number(m[2]), Number(m[3]));
    if (!from || !to) { console.log(`${line}: not on the screen, skipped`); continue; }
    await page.touchscreen.touchStart(from.x, from.y);
    const steps = Math.max(2, Math.round(Number(m[4]) * 30));
    for (let i = 1; i <= steps; ++i) {
      await page.touchscreen.touchMove(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
      await sleep(Number(m[4]) * 1000 / steps);
    }
    await page.touchscreen.touchEnd();
  }
}
await sleep(1000);
const r = await page.evaluate(() => ({
  work: window.frameWork, longTasks: window.longTasks, first: window.toystage.firstFrameAt,
  stats: window.toystage.stats(), memory: performance.memory ? performance.memory.totalJSHeapSize : null,
}));
await browser.close();
site.server.close();
const after = r.longTasks.filter(t => t.at > r.first);
const f = v => v.toFixed(2) + " ms";
console.log(`road ${road} at 844x390 CSS pixels (x3), CPU ${slowdown}x slower: ${r.work.length} frames`);
console.log(`  main thread's work a frame: p50 ${f(pct(r.work, 0.5))}, p99 ${f(pct(r.work, 0.99))}, ` +
  `max ${f(Math.max(...r.work))}`);
console.log(`  long tasks over 50 ms: ${r.longTasks.length - after.length} up to the first frame, ${after.length} after it` +
  (after.length ? ` (${after.map(t => `${(t.at / 1000).toFixed(1)} s: ${t.ms.toFixed(0)} ms`).join(", ")})` : ""));
console.log(`  peak memory: wasm heap ${r.stats.peakMemoryMB.toFixed(1)} MB` +
  (r.memory ? `, JavaScript heap ${(r.memory / 1e6).toFixed(1)} MB` : ""));
console.log(`  the program's last ${r.stats.frames} frames: whole p50 ${f(r.stats.wholeMs.p50)}, ` +
  `p99 ${f(r.stats.wholeMs.p99)}, max ${f(r.stats.wholeMs.max)}`);

// The road with the video (tests/roads/with-video.road) replayed on the web build (build-web/) in
// Debian's Chromium, headless, as a phone held sideways (844 x 390 CSS pixels at 3 device pixels
// to one) with its processor 4 times slower (Chromium's own throttling): the main thread's work of
// each frame (emscripten's pre/postMainLoop hooks around the host's frame), its p50, p99 and most,
// the long tasks (over 50 ms) after the first frame, and the peak memory (the wasm heap's
// high-water mark, and Chromium's performance.memory), with the program's own figures of its last
// frames (window.toystage.stats(), what F3 shows). The road's taps, presses and drags are made as
// touches on the objects it names, once they stand still. Its clock is the stage's, which runs
// behind the page's on a slowed processor: each expectation of a state (a word, a switch, a
// name) is waited for, up to a few seconds, so that the steps after it find what they tap; the
// sounds it expects are gathered and those not heard named, with any state not reached.
// With --profile, a CPU profile of the whole road says which functions the long tasks after the
// first frame spend their time in (names need a build linked with --profiling-funcs).
//   node bench/web/road.mjs [ROAD] [SLOWDOWN] [--profile]   (from the clone; needs tests/web's node_modules)
//   BUILD_WEB=FOLDER replays another web build than build-web/ (a build to compare with);
//   PAGE_DECODES=0 hides the browser's decoders from the page, so that the program decodes every
//   picture and sound itself on the page's thread, as before the page decoded them ahead.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../../scripts/serve-web.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const puppeteer = createRequire(root + "tests/web/")("puppeteer-core");
const profiling = process.argv.includes("--profile");
const argv = process.argv.slice(2).filter(a => a !== "--profile");
const road = argv[0] || "with-video";
const slowdown = Number(argv[1] || 4);
const lines = readFileSync(`${root}tests/roads/${road}.road`, "utf8").split("\n").map(l => l.trim())
  .filter(l => l && !l.startsWith("#"));
const pct = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];
const unquote = s => s.replace(/^"(.*)"$/, "$1");

const site = await serve(resolve(root, process.env.BUILD_WEB || "build-web") + "/");
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--enable-precise-memory-info"] });
const page = await browser.newPage();
await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
const cdp = await page.createCDPSession();
await cdp.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
if (process.env.PAGE_DECODES === "0")
  await page.evaluateOnNewDocument(() => { delete window.OfflineAudioContext; delete window.DecompressionStream; });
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
if (profiling) {
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 500 });
  await cdp.send("Profiler.start");
}
await page.goto(site.url);
await page.waitForFunction(() => window.toystage && window.toystage.running, { timeout: 120000 });
const started = Date.now();  // the stage's clock runs from about its first frame
const where = path => page.evaluate(p => window.toystage.where(p), path);
const sleep = ms => new Promise(r => setTimeout(r, Math.max(0, ms)));
// Where the object is once it stands still (panels slide in); null when it is not on the screen.
const still = async path => {
  let at = await where(path);
  for (let i = 0; at && i < 20; ++i) {
    await sleep(50);
    const now = await where(path);
    if (now && Math.abs(now.x - at.x) < 0.5 && Math.abs(now.y - at.y) < 0.5) break;
    at = now;
  }
  return at;
};
const heard = [], expected = [], missed = [];
const listen = async () => heard.push(...await page.evaluate(() => window.toystage.heard()));
let pressed = false;  // a press made, not yet released
for (const line of lines) {
  const [verb, ...rest] = line.split(/\s+/);
  const args = line.slice(verb.length).trim();
  if (verb === "at") await sleep(Number(rest[0]) * 1000 - (Date.now() - started));
  else if (verb === "wait") await sleep(Number(rest[0]) * 1000);
  else if (verb === "expect") {
    const m = args.match(/^(".*?"|\S+) == (.*)$/);
    if (!m) continue;
    if (m[1] === "heard") { expected.push(...JSON.parse(m[2])); continue; }
    let want;
    try { want = JSON.parse(m[2]); } catch { want = m[2]; }
    if (typeof want === "number" || Array.isArray(want)) continue;  // a place or a pulse, not a state
    const end = Date.now() + 5000;
    let value;
    while ((value = await page.evaluate(p => window.toystage.read(p), unquote(m[1]))) !== want && Date.now() < end) await sleep(20);
    if (value !== want) missed.push(`${line} (reads ${JSON.stringify(value)})`);
  } else if (verb === "click" || verb === "press") {
    await listen();
    const at = await still(unquote(args));
    if (!at) { console.log(`${line}: not on the screen, skipped`); continue; }
    if (verb === "click") await page.touchscreen.tap(at.x, at.y);
    else await page.touchscreen.touchStart(at.x, at.y);
    pressed = verb === "press";
  } else if (verb === "release") {
    if (pressed) await page.touchscreen.touchEnd();
    pressed = false;
  } else if (verb === "drag") {
    const m = args.match(/^(".*?"|\S+) to world (\S+) (\S+) over (\S+)$/);
    const from = m && await still(unquote(m[1]));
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
await listen();
// The profile's clock against the page's: a mark of known page time that the profile samples.
const mark = profiling && await page.evaluate(() => {
  const at = performance.now();
  (function toystageClockMark() { while (performance.now() < at + 20); })();
  return at;
});
const r = await page.evaluate(() => ({
  work: window.frameWork, longTasks: window.longTasks, first: window.toystage.firstFrameAt,
  stats: window.toystage.stats(), memory: performance.memory ? performance.memory.totalJSHeapSize : null,
}));
const profile = profiling && (await cdp.send("Profiler.stop")).profile;
await browser.close();
site.server.close();
const after = r.longTasks.filter(t => t.at > r.first);
const f = v => v.toFixed(2) + " ms";
console.log(`road ${road} at 844x390 CSS pixels (x3), CPU ${slowdown}x slower` +
  (process.env.PAGE_DECODES === "0" ? ", all decoded by the program" : "") + `: ${r.work.length} frames`);
console.log(`  main thread's work a frame: p50 ${f(pct(r.work, 0.5))}, p99 ${f(pct(r.work, 0.99))}, ` +
  `max ${f(Math.max(...r.work))}`);
console.log(`  long tasks over 50 ms: ${r.longTasks.length - after.length} up to the first frame (at ${(r.first / 1000).toFixed(1)} s), ${after.length} after it` +
  (after.length ? ` (${after.map(t => `${(t.at / 1000).toFixed(1)} s: ${t.ms.toFixed(0)} ms`).join(", ")})` : ""));
const unheard = expected.filter(c => !heard.includes(c));
console.log(`  the road: ${heard.length} sounds heard` + (unheard.length ? `, not heard: ${unheard.join(", ")}` : ", every one it expects") +
  (missed.length ? `; states not reached:\n    ${missed.join("\n    ")}` : ", every state it expects reached"));
console.log(`  peak memory: wasm heap ${r.stats.peakMemoryMB.toFixed(1)} MB` +
  (r.memory ? `, JavaScript heap ${(r.memory / 1e6).toFixed(1)} MB` : ""));
console.log(`  the program's last ${r.stats.frames} frames: whole p50 ${f(r.stats.wholeMs.p50)}, ` +
  `p99 ${f(r.stats.wholeMs.p99)}, max ${f(r.stats.wholeMs.max)}`);

if (profile) {
  // A long task in the profile: a run of samples over 50 ms with no idle one among them; those up
  // to the end of the first frame are left out.
  const byId = new Map(profile.nodes.map(n => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const stack = id => { const s = []; for (; id !== undefined; id = parent.get(id)) s.push(byId.get(id).callFrame.functionName || "(anonymous)"); return s; };
  const runs = [], longMs = Number(process.env.PROFILE_MS || 50);
  let t = profile.startTime, offset = null;
  const times = profile.timeDeltas.map(d => (t += d) / 1000);
  for (let i = 0; i < profile.samples.length && offset === null; ++i)
    if (stack(profile.samples[i]).includes("toystageClockMark")) offset = times[i] - mark;
  if (offset === null) throw new Error("the profile did not sample the clock's mark");
  const shownAt = r.first + offset;  // the end of the first frame, in the profile's clock
  let run = [];
  for (let i = 0; i < profile.samples.length; ++i) {
    const s = stack(profile.samples[i]);
    const ms = (profile.timeDeltas[i + 1] || 0) / 1000;
    if (s[0] === "(idle)") {
      if (run.reduce((n, x) => n + x.ms, 0) > longMs) runs.push(run);
      run = [];
    } else if (times[i] > shownAt && times[i] < mark + offset) {
      run.push({ s, ms });
    }
  }
  const inclusive = new Map(), self = new Map();
  let total = 0;
  for (const r of runs) for (const { s, ms } of r) {
    total += ms;
    self.set(s[0], (self.get(s[0]) || 0) + ms);
    for (const f of new Set(s)) inclusive.set(f, (inclusive.get(f) || 0) + ms);
  }
  const top = (m, n) => [...m].sort((a, b) => b[1] - a[1]).slice(0, n).map(([k, v]) => `    ${v.toFixed(0).padStart(6)} ms  ${k}`).join("\n");
  console.log(`  profile: ${runs.length} runs over 50 ms after the first frame, ${total.toFixed(0)} ms; by inclusive time:`);
  console.log(top(inclusive, 70));
  console.log("  by own time:");
  console.log(top(self, 30));
  // Each run by the engine's or the page's functions it spent most in (inclusive, the root's
  // and the runtime's callers left out).
  const plumbing = /^\(|^(Browser_mainLoop_runner|runIter|callUserCallback|wasm-to-js|js-to-wasm.*|invoke_.*|legal.*|dynCall.*)$|Tick\(\)|Guarded|Hook::Fire|CallOperation|TypeBuilder|__func<ts::(Rendering|VideoSystem|PointerInput)::Install/;
  for (const run of runs) {
    const m = new Map();
    for (const { s, ms } of run) for (const f of new Set(s)) if (!plumbing.test(f)) m.set(f, (m.get(f) || 0) + ms);
    const ms = run.reduce((n, x) => n + x.ms, 0);
    console.log(`  a run of ${ms.toFixed(0)} ms: ` + [...m].sort((a, b) => b[1] - a[1]).slice(0, 6)
      .map(([k, v]) => `${k.replace(/\(.*$/, "").slice(0, 60)} ${v.toFixed(0)}`).join(", "));
  }
}

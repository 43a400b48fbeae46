// Figures of the web build (build-web/) in Debian's Chromium, headless, as a phone: what the
// page downloads (raw and gzip-compressed, as scripts/serve-web.mjs serves it), start to first
// frame, and the steady frame of the demo's start screen, timed with the browser's
// performance.now(): the work of one frame (emscripten's pre/postMainLoop hooks around the
// host's frame) and the interval between animation frames.
//   node bench/web/measure.mjs [LOADS]     (from the clone; needs tests/web's node_modules)
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { serve } from "../../scripts/serve-web.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const puppeteer = createRequire(root + "tests/web/")("puppeteer-core");
const build = root + "build-web/";
const loads = Number(process.argv[2] || 5);
const median = v => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const pct = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];
const mb = n => (n / 1e6).toFixed(2) + " MB";

let raw = 0, packed = 0;
for (const f of readdirSync(build)) {
  const bytes = readFileSync(build + f);
  const gz = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`${f.padEnd(12)} ${mb(bytes.length).padStart(10)} raw ${mb(gz).padStart(10)} gzip`);
}
console.log(`${"all".padEnd(12)} ${mb(raw).padStart(10)} raw ${mb(packed).padStart(10)} gzip`);

const site = await serve(build);
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"] });
const starts = [], phases = [];
let work = [], intervals = [];
for (let i = 0; i < loads; ++i) {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(site.url);
  await page.waitForFunction(() => window.toystage && window.toystage.running, { timeout: 60000 });
  const t = await page.evaluate(() => {
    const r = n => performance.getEntriesByType("resource").find(e => e.name.endsWith(n));
    const mark = n => performance.getEntriesByName("toystage: " + n)[0].startTime;
    return { first: window.toystage.firstFrameAt, wasm: r("index.wasm").responseEnd, data: r("index.data").responseEnd,
      started: mark("program started"), settings: mark("settings read") };
  });
  starts.push(t.first);
  phases.push(t);
  if (i === 0) {
    const s = await page.evaluate(() => new Promise(done => {
      const work = [], intervals = [];
      let began = 0, last = 0;
      setTimeout(() => {  // past the entrance
        Module.preMainLoop = () => {
          began = performance.now();
          if (last) intervals.push(began - last);
          last = began;
        };
        Module.postMainLoop = () => {
          work.push(performance.now() - began);
          if (work.length >= 300) done({ work, intervals });
        };
      }, 2000);
    }));
    work = s.work;
    intervals = s.intervals;
  }
  await page.close();
}
await browser.close();
site.server.close();
const f = v => v.toFixed(0) + " ms";
console.log(`start to first frame: median ${f(median(starts))} of ${loads} loads (all: ${starts.map(f).join(", ")})`);
const at = k => f(median(phases.map(p => p[k])));
console.log(`  medians: wasm downloaded at ${at("wasm")}, stage data at ${at("data")}, program started at ${at("started")}, ` +
  `settings read at ${at("settings")}, first frame (stage loaded and drawn) at ${at("first")}`);
console.log(`steady frame, start screen (300 frames): work median ${work.length ? median(work).toFixed(2) : "?"} ms, ` +
  `p90 ${work.length ? pct(work, 0.9).toFixed(2) : "?"} ms; animation frame interval median ${median(intervals).toFixed(2)} ms`);

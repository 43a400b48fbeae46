// Figures of the web build (build-web/) in Debian's Chromium, headless: what it downloads (each
// kind of file as scripts/serve-web.mjs serves it: its Brotli copy where the build made one,
// gzip where that compresses), and, on a
// phone's network (Chromium's throttling: CPU 4x slower, 20 Mbit/s, 40 ms) as a phone upright
// and sideways and as a tablet, the time from navigation to the first frame and the bytes
// downloaded before it; then the bytes a reload downloads (the service worker in place) and the
// steady frame of the start screen (the work of one frame, emscripten's pre/postMainLoop hooks
// around the host's frame, and the interval between animation frames), unthrottled. Loads of
// the three devices, and of the demo packed (?stage=demo.toystage, a phone upright), are
// interleaved.
//   node bench/web/measure.mjs [ROUNDS]     (from the clone; needs tests/web's node_modules)
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { serve } from "../../scripts/serve-web.mjs";
import { BUILD, DEVICES, launch, open, running } from "../../tests/web/drive.mjs";

const rounds = Number(process.argv[2] || 3);
const median = v => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const pct = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * p))];
const mb = n => (n / 1e6).toFixed(2) + " MB";

// What a browser downloads of each kind.
const kinds = new Map();
const walk = dir => readdirSync(dir).flatMap(f => statSync(join(dir, f)).isDirectory() ? walk(join(dir, f)) : [join(dir, f)]);
const files = walk(BUILD);
for (const f of files.filter(f => !f.endsWith(".br"))) {
  const ext = f.split(".").pop();
  const bytes = readFileSync(f);
  const sent = files.includes(f + ".br") ? statSync(f + ".br").size
    : ["png", "jpg", "ogg", "mp4"].includes(ext) ? bytes.length : gzipSync(bytes, { level: 9 }).length;
  const k = kinds.get(ext) || { raw: 0, sent: 0, n: 0 };
  kinds.set(ext, { raw: k.raw + bytes.length, sent: k.sent + sent, n: k.n + 1 });
}
let all = 0;
for (const [ext, k] of [...kinds].sort((a, b) => b[1].sent - a[1].sent)) {
  all += k.sent;
  console.log(`${("." + ext).padEnd(14)} ${String(k.n).padStart(4)} files ${mb(k.raw).padStart(9)} raw ${mb(k.sent).padStart(9)} as sent`);
}
console.log(`${"all".padEnd(25)} ${mb(all).padStart(20)} as sent`);

const site = await serve(BUILD);
const browser = await launch();
const ways = [
  { name: "phone upright", device: DEVICES[0], landscape: false },
  { name: "phone sideways", device: DEVICES[0], landscape: true },
  { name: "tablet", device: DEVICES[1], landscape: true },
  { name: "packed stage", device: DEVICES[0], landscape: false, query: "?stage=demo.toystage" },  // the demo from its link
];

// A first visit on the throttled link: ms to the first frame, bytes before it.
async function firstVisit(way) {
  const { page } = await open(browser, site.url, way.device, { landscape: way.landscape, go: false });
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 40,
    downloadThroughput: 20e6 / 8, uploadThroughput: 20e6 / 8 });
  const finished = [];
  cdp.on("Network.loadingFinished", e => finished.push(e));
  let origin = 0;
  cdp.on("Network.requestWillBeSent", e => { if (e.type === "Document") origin = e.timestamp; });
  await page.goto(site.url + (way.query || ""));
  await running(page);
  const first = await page.evaluate(() => window.toystage.firstFrameAt);
  // The browser's monotonic clock (s) of the first frame, from the navigation's start.
  const before = finished.filter(e => (e.timestamp - origin) * 1000 <= first).reduce((n, e) => n + e.encodedDataLength, 0);
  await page.browserContext().close();
  return { first, before };
}

// A second visit: the first completed, the service worker keeping the build; bytes a reload
// downloads over the network.
async function secondVisit(way) {
  const { page } = await open(browser, site.url, way.device, { landscape: way.landscape });
  await page.evaluate(() => window.toystage.files.restDone);
  await page.waitForFunction(() => navigator.serviceWorker.controller && window.toystage.kept, { timeout: 60000 });
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  const fromNetwork = new Set(), bytes = new Map();
  cdp.on("Network.responseReceived", e => { if (!e.response.fromServiceWorker) fromNetwork.add(e.requestId); });
  cdp.on("Network.loadingFinished", e => bytes.set(e.requestId, e.encodedDataLength));
  await page.reload();
  await running(page);
  await page.evaluate(() => window.toystage.files.restDone);
  const n = [...fromNetwork].reduce((s, id) => s + (bytes.get(id) || 0), 0);
  await page.browserContext().close();
  return n;
}

const figures = new Map(ways.map(w => [w.name, { first: [], before: [] }]));
for (let r = 0; r < rounds; ++r)
  for (const way of ways) {
    const f = await firstVisit(way);
    figures.get(way.name).first.push(f.first);
    figures.get(way.name).before.push(f.before);
  }
console.log(`first visit, CPU 4x slower, 20 Mbit/s, 40 ms (median of ${rounds}):`);
for (const [name, f] of figures)
  console.log(`  ${name.padEnd(15)} first frame ${median(f.first).toFixed(0)} ms (all: ${f.first.map(v => v.toFixed(0)).join(", ")}), ` +
    `${mb(median(f.before))} downloaded before it`);
console.log(`second visit (reload with the service worker): ${await secondVisit(ways[0])} bytes over the network`);

const { page } = await open(browser, site.url, DEVICES[0]);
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
await browser.close();
site.server.close();
console.log(`steady frame, start screen (300 frames): work median ${median(s.work).toFixed(2)} ms, ` +
  `p90 ${pct(s.work, 0.9).toFixed(2)} ms; animation frame interval median ${median(s.intervals).toFixed(2)} ms`);

// Driving the web build (build-web/) in Debian's Chromium, headless, as a phone or a tablet, by
// touch: for tests/web and bench/web. What the stage does is read through the page's read-only
// queries (window.toystage), which read fields by the paths input scripts use.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const puppeteer = createRequire(fileURLToPath(new URL("./", import.meta.url)))("puppeteer-core");

export const BUILD = fileURLToPath(new URL("../../build-web/", import.meta.url));
export const DEVICES = [
  { name: "phone", width: 390, height: 844, deviceScaleFactor: 3 },
  { name: "tablet", width: 1024, height: 768, deviceScaleFactor: 2 },
];
export const DOLL = "Device/DollPos/XDoll(Clone)";

export function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    // Root in CI has no sandbox; WebGL from the software rasteriser.
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
}

// A page on the device; `problems` collects every console error, page error and failed request
// from then on. Each page has storage of its own unless it is given a browser context to share.
// Loaded and running unless `go` is false; `before(page)` runs before it loads.
export async function open(browser, url, device, { context, landscape = device.width > device.height, go = true, before } = {}) {
  const page = await (context || await browser.createBrowserContext()).newPage();
  const problems = [];
  // Chromium's note that a touch came while a frame waited for a stage file (touch-action
  // already keeps the page from scrolling) is no problem of the page's.
  page.on("console", m => m.type() === "error" && !/^Ignored attempt to cancel a touch/.test(m.text()) &&
    problems.push("console: " + m.text()));
  page.on("pageerror", e => problems.push("page: " + e.message));
  page.on("requestfailed", r => problems.push("request: " + r.url()));
  page.on("response", r => r.status() >= 400 && problems.push(`response ${r.status()}: ${r.url()}`));
  await turn(page, device, landscape);
  if (before) await before(page);
  if (go) {
    await page.goto(url);
    await running(page);
  }
  return { page, problems };
}

export const running = page => page.waitForFunction(() => window.toystage && window.toystage.running, { timeout: 60000 });

export async function turn(page, device, landscape) {
  const [w, h] = [Math.min(device.width, device.height), Math.max(device.width, device.height)];
  await page.setViewport({ width: landscape ? h : w, height: landscape ? w : h,
    deviceScaleFactor: device.deviceScaleFactor, isMobile: true, hasTouch: true });
}

export const read = (page, path) => page.evaluate(p => window.toystage.read(p), path);
export const where = (page, path) => page.evaluate(p => window.toystage.where(p), path);

// Waits until the field reads `expected` (numbers within 1e-3), failing with what it read last.
export async function until(page, path, expected, ms = 10000) {
  const end = Date.now() + ms;
  let value;
  for (;;) {
    value = await read(page, path);
    if (typeof value === "number" ? Math.abs(value - expected) < 1e-3 : JSON.stringify(value) === JSON.stringify(expected))
      return;
    if (Date.now() > end) assert.fail(`${path} reads ${JSON.stringify(value)}, expected ${JSON.stringify(expected)}`);
    await new Promise(r => setTimeout(r, 50));
  }
}

// Taps the object once it stands still (panels slide in).
export async function tap(page, path) {
  let at = null;
  for (let i = 0; i < 100; ++i) {
    const now = await where(page, path);
    if (now && at && Math.abs(now.x - at.x) < 0.5 && Math.abs(now.y - at.y) < 0.5) break;
    at = now;
    await new Promise(r => setTimeout(r, 100));
  }
  assert.ok(at, `${path} is not on the stage`);
  await page.touchscreen.tap(at.x, at.y);
}

// The start of the main road: the device opened by its top, the doll touched and dragged to
// the end of its axis, which starts the transformation and its video ("X").
export async function openAndTransform(page, ms = 10000) {
  await until(page, "Morvane.morvaneState", "beforeEnter", ms);
  await tap(page, "Device/Top");
  await until(page, "Morvane.isOpen", true, ms);
  await until(page, "Morvane.morvaneState", "afterEnter", ms);

  await tap(page, DOLL);
  await until(page, `${DOLL}:Doll.dollState`, "readyMove", ms);

  // To the end of the doll's axis, which sits where the device does (lower when upright).
  const from = await where(page, DOLL);
  const [x, y] = await read(page, "Device:position");
  const to = await page.evaluate((x, y) => window.toystage.whereWorld(x - 0.9, y + 1.8), x, y);
  await page.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= 12; ++i) {
    await page.touchscreen.touchMove(from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12);
    await new Promise(r => setTimeout(r, 30));
  }
  await page.touchscreen.touchEnd();
  await until(page, "VideoManager.curName", "X", ms);
}

// The web build as a phone's app: kept by its service worker for visits without the network,
// replaced whole by a new build, installable, leaving as a page leaves, and going on without a
// stage file that does not download.
import { test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serve } from "../../scripts/serve-web.mjs";
import { BUILD, DEVICES, open as openOn, openAndTransform, running, tap, until } from "./drive.mjs";
import { browser, site } from "./served.mjs";

const phone = DEVICES[0];

// Loaded, the whole stage here and the build kept by the service worker.
async function kept(url, context) {
  const opened = await openOn(browser, url, phone, { context });
  await opened.page.evaluate(() => window.toystage.files.restDone);
  await opened.page.waitForFunction(() => navigator.serviceWorker.controller && window.toystage.kept, { timeout: 60000 });
  return opened;
}

// Bytes of each response that came over the network, not from the service worker, by address.
async function networkBytes(page) {
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  const fromNetwork = new Map(), bytes = new Map();
  cdp.on("Network.responseReceived", e => { if (!e.response.fromServiceWorker) fromNetwork.set(e.requestId, e.response.url); });
  cdp.on("Network.loadingFinished", e => bytes.set(e.requestId, e.encodedDataLength));
  return () => [...fromNetwork].map(([id, url]) => [url, bytes.get(id) || 0]).filter(([, n]) => n > 0);
}

test("the host keeps the hashed files for good and asks again for the page, answered by its ETag", async () => {
  const list = readdirSync(BUILD).find(f => /^stage-.*\.json$/.test(f));
  for (const name of [list, readdirSync(BUILD).find(f => f.endsWith(".wasm"))]) {
    const res = await fetch(site.url + name, { headers: { "accept-encoding": "br" } });
    assert.equal(res.headers.get("cache-control"), "public, max-age=31536000, immutable", name);
    assert.equal(res.headers.get("content-encoding"), "br", name);
    await res.arrayBuffer();
  }
  const page = await fetch(site.url);
  assert.equal(page.headers.get("cache-control"), "no-cache");
  const etag = page.headers.get("etag");
  assert.ok(etag);
  await page.text();
  const again = await fetch(site.url, { headers: { "if-none-match": etag } });
  assert.equal(again.status, 304);
});

test("a second visit downloads none of the build, and the page starts and plays without the network", async () => {
  const context = await browser.createBrowserContext();
  const { page, problems } = await kept(site.url, context);
  const downloaded = await networkBytes(page);
  await page.reload();
  await running(page);
  await page.evaluate(() => window.toystage.files.restDone);
  assert.deepEqual(downloaded(), []);

  await page.setOfflineMode(true);
  await page.reload();
  await running(page);
  await until(page, "Morvane.morvaneState", "beforeEnter");
  await tap(page, "Device/Top");
  await until(page, "Morvane.isOpen", true);
  await until(page, "Morvane.morvaneState", "afterEnter");
  assert.deepEqual(problems, []);
  await context.close();
});

// The browser's screen lock, as a phone's Chrome offers it: each request (with the video playing
// then) and release in `screenLock.log`, and how many are held.
const screenLock = page => page.evaluateOnNewDocument(() => {
  window.screenLock = { log: [], held: 0 };
  Object.defineProperty(navigator, "wakeLock", { value: { request: async () => {
    const sentinel = new EventTarget();
    let released = false;
    sentinel.release = async () => {
      if (released) return;
      released = true;
      --window.screenLock.held;
      window.screenLock.log.push("released");
      sentinel.dispatchEvent(new Event("release"));
    };
    ++window.screenLock.held;
    window.screenLock.log.push(window.toystage.read("VideoManager.curName"));
    return sentinel;
  } } });
});
const lockHeld = page => page.evaluate(() => window.screenLock.held);

// What the main road plays as far as this test walks it, as its native road records it
// (tests/roads/with-video-upright.road hears the same): a press after the video names the hero.
const ROAD_SOUNDS = ["Audio/start", "Audio/Morvane/open", "Audio/Morvane/touchdoll", "Audio/Xshort", "Audio/Char/X/b0"];

test("on a phone's network (20 Mbit/s, 40 ms) the main road waits for what it needs and plays every sound of it, the screen kept on while its transformation plays", async () => {
  const { page, problems } = await openOn(browser, site.url, phone, {
    go: false,
    before: async p => {
      await screenLock(p);
      const cdp = await p.createCDPSession();
      await cdp.send("Network.enable");
      await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 40,
        downloadThroughput: 20e6 / 8, uploadThroughput: 20e6 / 8 });
    },
  });
  const log = [];
  page.on("console", m => log.push(m.text()));
  const heard = [];
  const listen = async () => heard.push(...await page.evaluate(() => window.toystage.heard()));
  await page.goto(site.url);
  await running(page);
  await openAndTransform(page, 30000);
  assert.equal(await lockHeld(page), 1);
  await until(page, "VideoManager.curName", "none", 30000);
  await until(page, "Morvane.morvaneState", "afterHenshin", 30000);
  // The hero's voice: a press while the hero is still arriving plays nothing (natively too), so
  // pressed until it sounds.
  for (let i = 0; i < 10 && !heard.includes("Audio/Char/X/b0"); ++i) {
    await tap(page, "Canvas/Sound");
    await new Promise(r => setTimeout(r, 500));
    await listen();
  }
  // Every sound the road names was started with its file whole: none skipped while it was on its way.
  assert.deepEqual(heard, ROAD_SOUNDS);
  await page.waitForFunction(() => window.screenLock.held === 0, { timeout: 10000 });
  const requests = (await page.evaluate(() => window.screenLock.log)).filter(e => e !== "released");
  assert.ok(requests.length >= 1, JSON.stringify(requests));
  // Every file the road read was whole when it read it: none failed to decode or was missing.
  assert.deepEqual(log.filter(t => /cannot be decoded|not found|did not download/.test(t)), []);
  assert.deepEqual(problems, []);
  await page.browserContext().close();
});

test("the screen is kept on while a timed sequence runs without a video, and let go after it", async () => {
  const { page, problems } = await openOn(browser, site.url, phone, { before: screenLock });
  await until(page, "Morvane.morvaneState", "beforeEnter");
  await page.waitForFunction(() => window.screenLock.held === 0, { timeout: 10000 });  // the start's own
  const from = (await page.evaluate(() => window.screenLock.log)).length;
  await tap(page, "Device/Top");  // the opening shakes the camera: a sequence, no video
  await until(page, "Morvane.isOpen", true);
  await page.waitForFunction(() => window.screenLock.held === 0, { timeout: 10000 });
  const log = (await page.evaluate(() => window.screenLock.log)).slice(from);
  // Asked and let go in turn, with no video named (none played yet, or "none").
  assert.ok(log.length >= 2 && log.every((e, i) => i % 2 ? e === "released" : ["", "none"].includes(e)), JSON.stringify(log));
  assert.deepEqual(problems, []);
  await page.browserContext().close();
});

test("a step that waits for a file still on its way shows the busy mark after 150 ms, and the mark goes once the file is in", async () => {
  const list = JSON.parse(readFileSync(join(BUILD, readdirSync(BUILD).find(f => /^stage-.*\.json$/.test(f))), "utf8")).files;
  const slow = list.find(f => f.path === "/stage/Audio/Morvane/open.ogg");
  const { page, problems } = await openOn(browser, site.url, phone, {
    before: async p => {
      await p.setRequestInterception(true);
      p.on("request", r => r.url().endsWith(slow.url) ? setTimeout(() => r.continue(), 1500) : r.continue());
    },
  });
  await until(page, "Morvane.morvaneState", "beforeEnter");
  assert.ok(await page.evaluate(() => window.toystage.files.byPath.get("/stage/Audio/Morvane/open.ogg").state !== "whole"));
  const before = await page.evaluate(() => window.toystage.busyShown().length);
  const tapped = await page.evaluate(() => performance.now());
  await tap(page, "Device/Top");  // the opening's sound: the frame waits for it
  await until(page, "Morvane.isOpen", true);
  const shown = (await page.evaluate(() => window.toystage.busyShown())).slice(before).filter(([from, to]) => to - from > 500);
  assert.equal(shown.length, 1, JSON.stringify(shown));
  assert.ok(shown[0][0] >= tapped, JSON.stringify({ shown, tapped }));
  // Gone with the next frame, and not shown again.
  await new Promise(r => setTimeout(r, 300));
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("busy")).opacity), "0");
  assert.equal(await page.evaluate(() => window.toystage.busyShown().filter(([from, to]) => to - from > 500).length), 1);
  assert.deepEqual(problems, []);
  await page.browserContext().close();
});

test("a new build replaces the old one at the next visit, never half of it", async () => {
  const folder = mkdtempSync(join(tmpdir(), "toystage-web-"));
  cpSync(BUILD, folder, { recursive: true });
  const second = await serve(folder);
  try {
    const context = await browser.createBrowserContext();
    const first = await kept(second.url, context);
    const build = () => first.page.evaluate(() => document.documentElement.dataset.build);
    const firstBuild = await build();
    // The second build: another page and another list of the stage (the old list is gone from
    // the server, as a host's folder holds one build), and the worker with its own files.
    const list = readdirSync(folder).find(f => /^stage-.*\.json$/.test(f));
    const newList = list.replace(/-[0-9a-f]+\./, "-0000000000000000beef.");
    cpSync(join(folder, list), join(folder, newList));
    rmSync(join(folder, list));
    const page = readFileSync(join(folder, "index.html"), "utf8").replace(list, newList).replace(/data-build="[0-9a-f]+"/, 'data-build="second"');
    writeFileSync(join(folder, "index.html"), page);
    const worker = readFileSync(join(folder, "sw.js"), "utf8").replace(/const BUILD = "[0-9a-f]+"/, 'const BUILD = "second"').replace(list, newList);
    writeFileSync(join(folder, "sw.js"), worker);

    // A reload is still the first build, whole: its list comes from its worker.
    await first.page.reload();
    await running(first.page);
    assert.equal(await build(), firstBuild);
    assert.equal(await first.page.evaluate(() => document.documentElement.dataset.stage), list);
    await first.page.evaluate(() => window.toystage.files.restDone);
    await first.page.waitForFunction(async () => (await navigator.serviceWorker.getRegistration()).waiting, { timeout: 60000 });
    assert.deepEqual(first.problems, []);
    await first.page.close();
    await new Promise(r => setTimeout(r, 1000));  // the old build's last page is gone

    // The next visit: the second build, whole.
    const next = await openOn(browser, second.url, phone, { context, go: false });
    await next.page.goto(second.url);
    await next.page.waitForFunction(() => document.documentElement.dataset.build === "second" && window.toystage.running, { timeout: 60000 });
    assert.equal(await next.page.evaluate(() => document.documentElement.dataset.stage), newList);
    await next.page.waitForFunction(() => navigator.serviceWorker.controller && caches.keys().then(k => k.length === 1 && k[0] === "toystage-second"),
      { timeout: 60000 });
    assert.deepEqual(next.problems, []);
    await context.close();
  } finally {
    second.server.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test("with the browser's storage full the page runs from the network and says so once", async () => {
  const { page, problems } = await openOn(browser, site.url, phone, {
    go: false,
    before: async p => {
      const cdp = await p.createCDPSession();
      await cdp.send("Storage.overrideQuotaForOrigin", { origin: new URL(site.url).origin, quotaSize: 256 * 1024 });
    },
  });
  const warnings = [];
  page.on("console", m => m.type() === "warn" && /not kept/.test(m.text()) && warnings.push(m.text()));
  await page.goto(site.url);
  await running(page);
  await page.evaluate(() => window.toystage.files.restDone);
  for (let i = 0; i < 300 && !warnings.length; ++i) await new Promise(r => setTimeout(r, 100));
  await new Promise(r => setTimeout(r, 1000));  // and no second one
  assert.equal(warnings.length, 1, JSON.stringify(warnings));
  assert.equal(await page.evaluate(() => navigator.serviceWorker.getRegistration().then(r => !!(r && r.active))), false);
  assert.match(warnings[0], /storage is full/);
  await tap(page, "Device/Top");
  await until(page, "Morvane.isOpen", true);
  assert.deepEqual(problems, []);
  await page.browserContext().close();
});

test("the page is installable: Chromium finds no installability error", async () => {
  // Not in a browser context of its own: Chromium installs nothing from one (as from incognito).
  const { page, problems } = await kept(site.url, browser.defaultBrowserContext());
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);
  const manifest = await (await fetch(site.url + "manifest.webmanifest")).json();
  assert.ok(["fullscreen", "standalone"].includes(manifest.display));
  assert.equal(manifest.orientation, "any");
  assert.deepEqual(problems, []);
  await page.evaluate(async () => {
    for (const r of await navigator.serviceWorker.getRegistrations()) await r.unregister();
    for (const k of await caches.keys()) await caches.delete(k);
  });
  await page.close();
});

test("the second back on the start screen goes to the page before, as the browser's own back would", async () => {
  const { page } = await openOn(browser, site.url, phone, { go: false });
  await page.goto(site.url + "manifest.webmanifest");
  await page.goto(site.url);
  await running(page);
  await tap(page, "Canvas");  // the first touch
  await page.evaluate(() => history.back());
  await new Promise(r => setTimeout(r, 500));
  await page.evaluate(() => history.back());
  await page.waitForFunction(() => location.pathname.endsWith("manifest.webmanifest"), { timeout: 10000 });
  await page.browserContext().close();
});

for (const [how, fail] of [
  ["the server answers 404", r => r.respond({ status: 404, body: "" })],
  ["the connection is cut", r => r.abort("connectionreset")],
]) {
  test(`a stage file that does not download (${how}) is reported once with its path, and the road goes on`, async () => {
    const list = JSON.parse(readFileSync(join(BUILD, readdirSync(BUILD).find(f => /^stage-.*\.json$/.test(f))), "utf8")).files;
    const lost = list.find(f => f.path === "/stage/Audio/Morvane/open.ogg");
    const { page, problems } = await openOn(browser, site.url, phone, {
      before: async p => {
        await p.setRequestInterception(true);
        p.on("request", r => r.url().endsWith(lost.url) ? fail(r) : r.continue());
      },
    });
    await until(page, "Morvane.morvaneState", "beforeEnter");
    await tap(page, "Device/Top");
    await until(page, "Morvane.morvaneState", "afterEnter");
    const reports = problems.filter(p => p.includes("Audio/Morvane/open.ogg did not download"));
    assert.equal(reports.length, 1, JSON.stringify(problems));
    await page.browserContext().close();
  });
}

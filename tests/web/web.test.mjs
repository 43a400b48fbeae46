// The web build (build-web/, from scripts/build-web.sh) in Debian's Chromium, headless, as a
// phone and as a tablet, driven by touch. What the stage does is checked through the page's
// read-only queries (window.toystage), which read fields by the paths input scripts use.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { DEVICES, open as openOn, tap, turn, until, where, openAndTransform } from "./drive.mjs";
import { browser, site } from "./served.mjs";

const open = (device, options) => openOn(browser, site.url, device, options);

// The page's drawing fills the viewport at the device's pixel density, the page does not
// scroll, and the object is inside the viewport.
async function assertFills(page, path) {
  await page.waitForFunction(() => {
    const c = document.getElementById("canvas");
    return c.width === Math.round(innerWidth * devicePixelRatio) && c.height === Math.round(innerHeight * devicePixelRatio);
  }, { timeout: 5000 });
  const view = await page.evaluate(() => ({ w: innerWidth, h: innerHeight,
    sw: document.scrollingElement.scrollWidth, sh: document.scrollingElement.scrollHeight }));
  assert.ok(view.sw <= view.w && view.sh <= view.h, `the page scrolls: ${JSON.stringify(view)}`);
  await page.waitForFunction(p => {
    const at = window.toystage.where(p);
    return at && at.x > 0 && at.y > 0 && at.x < innerWidth && at.y < innerHeight;
  }, { timeout: 5000 }, path);
}

// Colours of the screenshot at a few points: a blank or single-coloured page has one.
async function screenshotColours(page, points) {
  const png = await page.screenshot({ encoding: "base64" });
  return page.evaluate(async (png, points) => {
    const img = new Image();
    img.src = "data:image/png;base64," + png;
    await img.decode();
    const c = document.createElement("canvas");
    [c.width, c.height] = [innerWidth, innerHeight];
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0, innerWidth, innerHeight);
    return points.map(p => Array.from(g.getImageData(Math.floor(p.x), Math.floor(p.y), 1, 1).data.slice(0, 3)));
  }, png, points);
}

for (const device of DEVICES) {
  describe(device.name, () => {
    test("loads without console errors, fills the screen sharply either way up and shows the device", async () => {
      const { page, problems } = await open(device);
      await assertFills(page, "Device/Top");
      // Past the device's entrance.
      await page.waitForFunction(() => performance.now() - window.toystage.firstFrameAt > 1500);
      const [body, corner] = await screenshotColours(page, [await where(page, "Device"), { x: 2, y: 2 }]);
      const far = (a, b) => a.reduce((s, v, i) => s + Math.abs(v - b[i]), 0) > 60;
      assert.ok(far(body, corner), `the device ${body} looks like the background ${corner}`);

      await turn(page, device, !(device.width > device.height));
      await assertFills(page, "Device/Top");
      assert.deepEqual(problems, []);
      await page.browserContext().close();
    });

    test("touch opens the device, moves the doll into place and drags it to start the transformation", async () => {
      const { page, problems } = await open(device);
      await openAndTransform(page);

      // The browser's back (a gesture or button on a phone) skips the video, as the back key does.
      await until(page, "Skip Canvas/Skip:active", true, 20000);
      await page.evaluate(() => history.back());
      await until(page, "VideoManager.curName", "none");
      assert.deepEqual(problems, []);
      await page.browserContext().close();
    });
  });
}

// Waits until the preferences file, as IndexedDB keeps it for the page's file system, matches.
const stored = (page, pattern) => page.waitForFunction(source => new Promise(done => {
  const dir = "/home/web_user/.config/toystage";
  const open = indexedDB.open(dir);
  open.onerror = () => done(false);
  open.onsuccess = () => {
    const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(dir + "/preferences.json");
    get.onerror = () => done(false);
    get.onsuccess = () => done(!!get.result && new RegExp(source).test(new TextDecoder().decode(get.result.contents)));
  };
}), { timeout: 10000, polling: 200 }, pattern.source);

test("a volume set by touch is there again after the page is reloaded", async () => {
  const context = await browser.createBrowserContext();
  const { page, problems } = await open(DEVICES[0], { context });
  await until(page, "Sound:AudioSource.volume", 0.7);
  await tap(page, "Canvas/SettingsIcon");
  await until(page, "Canvas/SettingsPanel:active", true);
  // The middle of the slider is half the volume.
  await tap(page, "Canvas/SettingsPanel/Volume");
  await until(page, "Sound:AudioSource.volume", 0.5);
  // The settings reach the browser's storage a moment after the slider stops.
  await stored(page, /"GameVolume":\s*\{\s*"float":\s*0\.5\b/);

  await page.reload();
  await page.waitForFunction(() => window.toystage && window.toystage.running, { timeout: 60000 });
  await until(page, "Sound:AudioSource.volume", 0.5, 3000);
  assert.deepEqual(problems, []);
  await context.close();
});

// The page's sound output from its start: [ms, loudest sample] of each buffer the program's
// mixer fills (SDL's script processor, its handler wrapped as the program sets it).
const listenToMix = page => page.evaluateOnNewDocument(() => {
  window.mixed = [];
  const make = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = make.apply(this, args);
    Object.defineProperty(node, "onaudioprocess", { set: fill => node.addEventListener("audioprocess", e => {
      fill(e);
      window.mixed.push([performance.now(), e.outputBuffer.getChannelData(0).reduce((m, v) => Math.max(m, Math.abs(v)), 0)]);
    }) });
    return node;
  };
});

test("music started from the panel is heard: a streamed track's samples reach the page's sound output", async () => {
  const { page, problems } = await open(DEVICES[0], { before: listenToMix });
  await tap(page, "Canvas/MusicIcon");
  await until(page, "Canvas/MusicPanel:active", true);
  // Half a second of silence first: the start's sound is over.
  await page.waitForFunction(() => window.mixed.length > 50 && window.mixed.slice(-50).every(([, peak]) => peak === 0),
    { timeout: 10000 });
  const from = await page.evaluate(() => performance.now());
  await tap(page, "Canvas/MusicPanel/Play");
  // Sounding on past what its start decodes at once and ahead of the mix: the stream goes on.
  await page.waitForFunction(from => window.mixed.some(([t, peak]) => t > from + 2500 && peak > 0.01), { timeout: 10000 }, from)
    .catch(() => assert.fail(`the track is not heard: ${JSON.stringify(problems)}`));
  // And in every half second on the way there.
  const silent = await page.evaluate(from => [1, 2, 3, 4].filter(i => !window.mixed.some(([t, peak]) =>
    t > from + 500 * i && t < from + 500 * (i + 1) && peak > 0.01)), from);
  assert.deepEqual(silent, [], "half seconds after the start without the track");
  assert.deepEqual(await page.evaluate(() => window.toystage.heard()), ["Audio/start", "Audio/Music/Sunrise"]);
  assert.deepEqual(problems, []);
  await page.browserContext().close();
});

test("where the browser vibrates, the top's touch and its shake are felt; the settings' switch turns it off and is kept", async () => {
  const context = await browser.createBrowserContext();
  const felt = page => page.evaluateOnNewDocument(() => {
    window.pulses = [];
    Navigator.prototype.vibrate = ms => (window.pulses.push(ms), true);
  });
  const { page, problems } = await open(DEVICES[0], { context, before: felt });
  await until(page, "Morvane.morvaneState", "beforeEnter");
  await tap(page, "Device/Top");
  await until(page, "Morvane.isOpen", true);
  // The top's touch-down (12), unless it came before the browser counted the page as touched,
  // then its shake (0.05) when the touch ends; the opening's later shakes may follow.
  const pulses = await page.evaluate(() => window.pulses);
  assert.equal(pulses.find(ms => ms !== 12), 15, pulses);
  assert.ok(pulses.every(ms => ms >= 10 && ms <= 80), pulses);

  await tap(page, "Canvas/SettingsIcon");
  await until(page, "Canvas/SettingsPanel:active", true);
  await tap(page, "Canvas/SettingsPanel/Vibrate");
  await until(page, "Canvas/SettingsPanel/Vibrate:Toggle.isOn", false);
  await page.evaluate(() => { window.pulses = []; });
  await tap(page, "Canvas/SettingsPanel/Close");
  await until(page, "Canvas/SettingsPanel:active", false);
  assert.deepEqual(await page.evaluate(() => window.pulses), []);
  await stored(page, /"Vibration":\s*\{\s*"int":\s*0\b/);

  await page.reload();
  await page.waitForFunction(() => window.toystage && window.toystage.running, { timeout: 60000 });
  await until(page, "Canvas/SettingsPanel/Vibrate:Toggle.isOn", false, 3000);
  assert.deepEqual(problems, []);
  await context.close();
});

test("where the browser cannot vibrate, the settings show no switch for it", async () => {
  const { page, problems } = await open(DEVICES[0], { before: page => page.evaluateOnNewDocument(() => { delete Navigator.prototype.vibrate; }) });
  await tap(page, "Canvas/SettingsIcon");
  await until(page, "Canvas/SettingsPanel:active", true);
  await until(page, "Canvas/SettingsPanel/Vibrate:active", false);
  assert.deepEqual(problems, []);
  await page.browserContext().close();
});

for (const [lacking, strip] of [
  ["WebAssembly", () => { delete window.WebAssembly; }],
  ["WebAssembly exceptions", () => { WebAssembly.validate = () => false; }],
  ["WebGL", () => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return /webgl/.test(kind) ? null : get.call(this, kind, ...rest);
    };
  }],
]) {
  test(`a browser without ${lacking} gets a plain message, not a blank page`, async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const loaded = [];
    page.on("request", r => loaded.push(r.url()));
    await page.evaluateOnNewDocument(strip);
    await page.goto(site.url);
    const text = await page.$eval("#status", e => e.offsetParent !== null && e.textContent);
    assert.match(text, new RegExp(`cannot run toystage: it has no ${lacking}`));
    assert.ok(!loaded.some(u => u.endsWith(".wasm")), "the program was loaded all the same");
    await context.close();
  });
}

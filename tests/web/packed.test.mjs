// A packed stage (toystage pack) opened by the page from a link or a picked file: it runs, the
// page says whose stage it is and which version, the start lists it to open again, and one that
// does not arrive whole never runs. By its link it is read in parts as it is needed; a member
// whose bytes are not the ones its manifest names is refused by its name.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serve } from "../../scripts/serve-web.mjs";
import { BUILD, DEVICES, open, openAndTransform, running, until } from "./drive.mjs";
import { browser, site } from "./served.mjs";

// Bytes of the pack's answers that had come when the first frame was drawn.
const packBytesBefore = page => page.evaluate(() => performance.getEntriesByType("resource")
  .filter(e => e.name.includes(".toystage") && e.responseEnd <= window.toystage.firstFrameAt)
  .reduce((n, e) => n + e.encodedBodySize, 0));

test("a packed stage opens from a link having downloaded a small part of it, the page says whose stage and which version, and its road starts", async () => {
  const { page, problems } = await open(browser, site.url + "?stage=demo.toystage", DEVICES[0]);
  assert.deepEqual(await page.evaluate(() => window.toystage.about), { name: "Demo stage", author: "toystage", version: "1.0" });
  assert.equal(await page.$eval("#about", e => !e.hidden && e.textContent), "Demo stage by toystage, version 1.0");
  const before = await packBytesBefore(page), whole = statSync(BUILD + "demo.toystage").size;
  assert.ok(before > 0 && before < whole / 3, `${before} of its ${whole} bytes before the first frame`);
  await openAndTransform(page, 30000);  // the video, read whole from the pack
  assert.deepEqual(problems, []);
  await page.browserContext().close();
});

// The CRC-32 of zip archives, so that only the manifest's hash can tell the bytes changed.
function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

test("a member whose bytes were changed on the server is refused by its name, and the rest runs", async () => {
  const zip = readFileSync(BUILD + "demo.toystage");
  const name = "Image/UI/Sound.png";
  const dir = zip.indexOf(Buffer.from(name), zip.length - 131072) - 46;
  assert.equal(zip.readUInt32LE(dir), 0x02014b50);
  const at = zip.readUInt32LE(dir + 42), size = zip.readUInt32LE(dir + 20);
  const data = at + 30 + zip.readUInt16LE(at + 26) + zip.readUInt16LE(at + 28);
  zip[data + size - 20] ^= 0xff;  // within its last pixels
  const crc = crc32(zip.subarray(data, data + size));
  zip.writeUInt32LE(crc, at + 14);
  zip.writeUInt32LE(crc, dir + 16);
  const folder = mkdtempSync(join(tmpdir(), "toystage-pack-"));
  writeFileSync(join(folder, "changed.toystage"), zip);
  const other = await serve(folder, 0, "127.0.0.1", { allowOrigin: "*" });  // another site's, in parts
  try {
    const { page, problems } = await open(browser, site.url + "?stage=" + encodeURIComponent(other.url + "changed.toystage"), DEVICES[0]);
    await until(page, "Morvane.morvaneState", "beforeEnter");
    assert.equal(problems.length, 1, problems.join("\n"));
    assert.match(problems[0], /changed\.toystage\/Image\/UI\/Sound\.png.*its bytes do not match the hash its manifest gives/);
    await page.browserContext().close();
  } finally {
    other.server.close();
    rmSync(folder, { recursive: true });
  }
});

test("a packed stage opens whole, once, from a server that sends no parts or one part only, and from a site that lets pages read it but not ask for parts, which the page names", async () => {
  // What the browser itself tells of: requests called off once the whole file came, and the
  // parts it was not let ask for.
  const calledOff = /^request: .*demo\.toystage$/, refused = /CORS policy: Request header field range|net::ERR_FAILED|^request: /;
  for (const [options, says, told] of [[{ ranges: false }, false, null], [{ multipart: false }, false, calledOff],
                                       [{ allowOrigin: "*", exposeRanges: false }, true, refused]]) {
    const other = await serve(BUILD, 0, "127.0.0.1", options);
    try {
      const from = options.allowOrigin ? site.url + "?stage=" + encodeURIComponent(other.url + "demo.toystage") : other.url + "?stage=demo.toystage";
      const warnings = [];
      const { page, problems } = await open(browser, from, DEVICES[0], { before: p => p.on("console", m => ["warn", "warning"].includes(m.type()) && warnings.push(m.text())) });
      assert.equal((await page.evaluate(() => window.toystage.about)).name, "Demo stage");
      await until(page, "Morvane.morvaneState", "beforeEnter");
      const before = await packBytesBefore(page), whole = statSync(BUILD + "demo.toystage").size;
      assert.ok(before < 1.1 * whole, `${before} bytes of its ${whole} before the first frame`);
      assert.deepEqual(problems.filter(p => !told || !told.test(p)), []);
      if (says) assert.ok(warnings.some(w => /does not let this page ask for parts of its files \(Range\)/.test(w)), warnings.join("\n"));
      await page.browserContext().close();
    } finally {
      other.server.close();
    }
  }
});

test("a packed stage cut short, or not there, never runs and the page says why", async () => {
  const whole = await (await fetch(site.url + "demo.toystage")).arrayBuffer();
  for (const [query, says] of [["?stage=cut.toystage", /toystage stopped/], ["?stage=nowhere.toystage", /cannot be fetched \(HTTP 404\)/]]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setRequestInterception(true);
    page.on("request", r => r.url().endsWith("/cut.toystage")
      ? r.respond({ status: 200, contentType: "application/octet-stream", body: Buffer.from(whole.slice(0, whole.byteLength / 2)) })
      : r.continue());
    await page.goto(site.url + query);
    await page.waitForFunction(() => !document.getElementById("cover").hidden &&
      /stopped|cannot/.test(document.getElementById("status").textContent), { timeout: 60000 });
    assert.match(await page.$eval("#status", e => e.textContent), says);
    assert.equal(await page.evaluate(() => window.toystage.running), false);
    await context.close();
  }
});

test("a packed stage opens from another site that lets pages read it, and one that does not says so", async () => {
  for (const [allowOrigin, says] of [["*", null], [null, /is another site.*Access-Control-Allow-Origin/]]) {
    const other = await serve(BUILD, 0, "127.0.0.1", { allowOrigin });
    try {
      const link = "?stage=" + encodeURIComponent(other.url + "demo.toystage");
      if (!says) {
        const { page, problems } = await open(browser, site.url + link, DEVICES[0]);
        assert.equal((await page.evaluate(() => window.toystage.about)).name, "Demo stage");
        await until(page, "Morvane.morvaneState", "beforeEnter");
        assert.deepEqual(problems, []);
        await page.browserContext().close();
        continue;
      }
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(site.url + link);
      await page.waitForFunction(() => /cannot be fetched/.test(document.getElementById("status").textContent), { timeout: 60000 });
      assert.match(await page.$eval("#status", e => e.textContent), says);
      assert.equal(await page.evaluate(() => window.toystage.running), false);
      await context.close();
    } finally {
      other.server.close();
    }
  }
});

test("a packed stage picked from the player's files opens, and the start lists it to open again", async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const stays = async () => {  // a start that stays: its link leads nowhere
    await page.goto(site.url + "?stage=nowhere.toystage");
    await page.waitForFunction(() => /cannot be fetched/.test(document.getElementById("status").textContent), { timeout: 60000 });
  };
  await stays();
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#pick")]);
  await Promise.all([page.waitForNavigation(), chooser.accept([BUILD + "demo.toystage"])]);
  await running(page);
  assert.equal((await page.evaluate(() => window.toystage.about)).name, "Demo stage");
  await stays();
  assert.deepEqual(await page.$$eval("#recent button", bs => bs.map(b => b.textContent)), ["demo.toystage"]);
  await Promise.all([page.waitForNavigation(), page.click("#recent button")]);
  await running(page);
  assert.equal((await page.evaluate(() => window.toystage.about)).version, "1.0");
  await context.close();
});

test("a packed stage opened once opens again without the network, from the start's list and by its link", async () => {
  const context = await browser.createBrowserContext();
  const { page } = await open(browser, site.url + "?stage=demo.toystage", DEVICES[0], { context });
  await page.evaluate(() => window.toystage.files.restDone);
  await page.waitForFunction(() => navigator.serviceWorker.controller && window.toystage.kept, { timeout: 60000 });
  await page.waitForFunction(() => (localStorage.getItem("toystage-recent") || "").includes("demo.toystage"));
  await page.setOfflineMode(true);
  for (const query of ["?open=demo.toystage", "?stage=demo.toystage"]) {  // from the list, and by its link again
    await page.goto(site.url + query);
    await running(page);
    assert.equal((await page.evaluate(() => window.toystage.about)).name, "Demo stage");
    await until(page, "Morvane.morvaneState", "beforeEnter");
  }
  await context.close();
});

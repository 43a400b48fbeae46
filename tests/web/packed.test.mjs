// A packed stage (toystage pack) opened by the page from a link or a picked file: it runs, the
// page says whose stage it is and which version, the start lists it to open again, and one that
// does not arrive whole never runs.
import { test } from "node:test";
import assert from "node:assert/strict";
import { serve } from "../../scripts/serve-web.mjs";
import { BUILD, DEVICES, open, running, until } from "./drive.mjs";
import { browser, site } from "./served.mjs";


test("a packed stage opens from a link, and the page says whose stage and which version", async () => {
  const { page, problems } = await open(browser, site.url + "?stage=demo.toystage", DEVICES[0]);
  assert.deepEqual(await page.evaluate(() => window.toystage.about), { name: "Demo stage", author: "toystage", version: "1.0" });
  assert.equal(await page.$eval("#about", e => !e.hidden && e.textContent), "Demo stage by toystage, version 1.0");
  await until(page, "Morvane.morvaneState", "beforeEnter");
  assert.deepEqual(problems, []);
  await page.browserContext().close();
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

test("a packed stage opened once opens again from the start's list without the network", async () => {
  const context = await browser.createBrowserContext();
  const { page } = await open(browser, site.url + "?stage=demo.toystage", DEVICES[0], { context });
  await page.evaluate(() => window.toystage.files.restDone);
  await page.waitForFunction(() => navigator.serviceWorker.controller && window.toystage.kept, { timeout: 60000 });
  await page.waitForFunction(() => (localStorage.getItem("toystage-recent") || "").includes("demo.toystage"));
  await page.setOfflineMode(true);
  await page.goto(site.url + "?open=demo.toystage");
  await running(page);
  assert.equal((await page.evaluate(() => window.toystage.about)).name, "Demo stage");
  await until(page, "Morvane.morvaneState", "beforeEnter");
  await context.close();
});

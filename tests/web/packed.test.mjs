// A packed stage (toystage pack) opened by the page from a link: it runs, the page says whose
// stage it is and which version, and one that does not arrive whole never runs.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { serve } from "../../scripts/serve-web.mjs";
import { BUILD, DEVICES, launch, open, until } from "./drive.mjs";

let browser, site;
before(async () => {
  site = await serve(BUILD);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  site?.server.close();
});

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

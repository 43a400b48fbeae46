// Writes app/web/road-order.txt, the order the page fetches the stage's files in: those the
// first frame reads whole, then those the start of the main road reads, in the order it does,
// as the web build (build-web/) reads them in Chromium, headless, as a phone. Run it again
// after the stage's start or its road changes; files it does not name come after, as the
// native decode-ahead orders them (app/web/pack_stage.py). The road starts as the main road
// does, with the voice button and its caption, and goes on to the armour: a card pulled from the
// list into the device (as tests/roads/armour-upright.road does upright), its video, and the
// rampage mode in and out. The first frame's list is kept as it is, with
// what this run saw the first frame read added: it holds files put there by hand too.
//   node bench/web/road-order.mjs        (from the clone; needs tests/web's node_modules)
import { readFileSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { serve } from "../../scripts/serve-web.mjs";
import { BUILD, DEVICES, launch, open, openAndTransform, tap, until, where } from "../../tests/web/drive.mjs";

const site = await serve(BUILD);
const browser = await launch();
// Every file read whole, as the program asks for it: none is whole before it asks.
const { page } = await open(browser, site.url, DEVICES[0], {
  before: p => p.evaluateOnNewDocument(() => { window.toystageNoRest = true; }),
});
await until(page, "Morvane.morvaneState", "beforeEnter");
await tap(page, "Canvas/Voice");
await until(page, "Canvas/Caption:active", true);
await tap(page, "Canvas/Caption/Close");
await until(page, "Canvas/Caption:active", false);
await openAndTransform(page);
await until(page, "VideoManager.curName", "none", 30000);
await until(page, "Morvane.morvaneState", "afterHenshin", 30000);
const card = await where(page, "Canvas/Cards/Zdun");
const slot = await page.evaluate(() => window.toystage.whereWorld(0, -8.0));
await page.touchscreen.touchStart(card.x, card.y);
for (let i = 1; i <= 24; ++i) {
  await page.touchscreen.touchMove(card.x + (slot.x - card.x) * i / 24, card.y + (slot.y - card.y) * i / 24);
  await new Promise(r => setTimeout(r, 33));
}
await page.touchscreen.touchEnd();
await until(page, "Morvane.morvaneState", "loadingArmor", 10000);
await until(page, "Morvane.morvaneState", "afterArmor", 40000);
await tap(page, "Canvas/EnterBaozou");
await until(page, "Canvas/ExitBaozou:active", true);
await tap(page, "Canvas/ExitBaozou");
await until(page, "Canvas/EnterBaozou:active", true);
const { awaited, first } = await page.evaluate(() => ({ awaited: window.toystage.files.awaited, first: window.toystage.firstFrameAt }));
await browser.close();
site.server.close();
const name = p => p.replace(/^\/stage\//, "").replace(/\.[^./]+$/, "");
const file = fileURLToPath(new URL("../../app/web/road-order.txt", import.meta.url));
const kept = readFileSync(file, "utf8").split("[road]")[0].split("\n").map(l => l.trim())
  .filter(l => l && !l.startsWith("#") && l !== "[first frame]");
const before = [...new Set([...kept, ...awaited.filter(([, t]) => t <= first).map(([p]) => name(p))])];
const after = awaited.filter(([, t]) => t > first).map(([p]) => name(p)).filter(p => !before.includes(p));
writeFileSync(file,
  "# The order the page fetches the stage in: what the first frame reads whole, then what the\n" +
  "# main road uses, in the order it does. Resource paths; bench/web/road-order.mjs writes it.\n" +
  "[first frame]\n" + before.join("\n") + "\n[road]\n" + after.join("\n") + "\n");
console.log(`road order: ${before.length} files before the first frame, ${after.length} on the road`);

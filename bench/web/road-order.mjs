// Writes app/web/road-order.txt, the order the page fetches the stage's files in: those the
// first frame reads whole, then those the start of the main road reads, in the order it does,
// as the web build (build-web/) reads them in Chromium, headless, as a phone. Run it again
// after the stage's start or its road changes; files it does not name come after, as the
// native decode-ahead orders them (app/web/pack_stage.py).
//   node bench/web/road-order.mjs        (from the clone; needs tests/web's node_modules)
import { writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { serve } from "../../scripts/serve-web.mjs";
import { BUILD, DEVICES, launch, open, openAndTransform, until } from "../../tests/web/drive.mjs";

const site = await serve(BUILD);
const browser = await launch();
// Every file read whole, as the program asks for it: none is whole before it asks.
const { page } = await open(browser, site.url, DEVICES[0], {
  before: p => p.evaluateOnNewDocument(() => { window.toystageNoRest = true; }),
});
await openAndTransform(page);
await until(page, "VideoManager.curName", "none", 30000);
const { awaited, first } = await page.evaluate(() => ({ awaited: window.toystage.files.awaited, first: window.toystage.firstFrameAt }));
await browser.close();
site.server.close();
const name = p => p.replace(/^\/stage\//, "").replace(/\.[^./]+$/, "");
const before = awaited.filter(([, t]) => t <= first).map(([p]) => name(p));
const after = awaited.filter(([, t]) => t > first).map(([p]) => name(p));
writeFileSync(fileURLToPath(new URL("../../app/web/road-order.txt", import.meta.url)),
  "# The order the page fetches the stage in: what the first frame reads whole, then what the\n" +
  "# main road uses, in the order it does. Resource paths; bench/web/road-order.mjs writes it.\n" +
  "[first frame]\n" + before.join("\n") + "\n[road]\n" + after.join("\n") + "\n");
console.log(`road order: ${before.length} files before the first frame, ${after.length} on the road`);

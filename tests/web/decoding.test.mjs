// The page's decoders (app/web/stage-files.js) against FFmpeg's: every picture of the stage (its
// palettes of 2, 4 and 8 bits among them), and PNGs of every kind the page reads (grey, RGB,
// palette, grey and alpha, RGBA, at an odd width, with every row filter) give the pixels the
// program's own decoder would, and the kinds it leaves to the program (grey under 8 bits, 16
// bits) give none. A started page has pictures and sounds decoded
// ahead, and its first tap takes them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { BUILD, DEVICES, open, tap, until } from "./drive.mjs";
import { browser, site } from "./served.mjs";

const rgba = file => execFileSync("ffmpeg", ["-loglevel", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
  { maxBuffer: 1 << 28 });

// The worker of the page's own source, in a page of the served build (a secure context).
async function decoder() {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.goto(site.url + "manifest.webmanifest");
  const source = readFileSync(new URL("../../app/web/stage-files.js", import.meta.url), "utf8");
  const worker = source.slice(source.indexOf("function decodingWorker()"), source.indexOf("\n}\n", source.indexOf("function decodingWorker()")) + 3);
  await page.evaluate(w => { window.decoding = new Worker(URL.createObjectURL(new Blob(["(" + w + ")()"]))); }, worker);
  return async (bytes, type) => {
    const out = await page.evaluate(async (b64, type) => {
      const bytes = Uint8Array.from(atob(b64), c => c.charCodeAt(0));
      const r = await new Promise(done => {
        window.decoding.onmessage = e => done(e.data);
        window.decoding.postMessage({ path: "p", bytes, type });
      });
      if (!r.pixels) return null;
      let s = "";
      for (let i = 0; i < r.pixels.length; i += 8192) s += String.fromCharCode(...r.pixels.subarray(i, i + 8192));
      return { pixels: btoa(s), opaque: r.opaque };
    }, Buffer.from(bytes).toString("base64"), type);
    return out && { pixels: Buffer.from(out.pixels, "base64"), opaque: out.opaque };
  };
}

function differ(mine, ref) {
  let most = 0;
  for (let i = 0; i < ref.length; ++i) most = Math.max(most, Math.abs(mine[i] - ref[i]));
  return mine.length === ref.length ? most : Infinity;
}
const opaque = ref => ref.every((v, i) => i % 4 !== 3 || v === 255);

test("the page decodes every picture of the stage as the program would: PNGs exactly, JPEGs within 4 levels", async () => {
  const decode = await decoder();
  const files = readdirSync(BUILD + "s").filter(f => /\.(png|jpg)$/.test(f));
  assert.ok(files.length > 100, `${files.length} pictures`);
  const wrong = [];
  for (const f of files) {
    const ref = rgba(BUILD + "s/" + f), png = f.endsWith(".png");
    const out = await decode(readFileSync(BUILD + "s/" + f), png ? "image/png" : "image/jpeg");
    const most = out ? differ(out.pixels, ref) : Infinity;
    if (most > (png ? 0 : 4) || out.opaque !== opaque(ref)) wrong.push(`${f}: ${most}, opaque ${out && out.opaque}`);
  }
  assert.deepEqual(wrong, []);
});

test("PNGs of every kind the page reads come out as FFmpeg reads them; the others are left to the program", async () => {
  const decode = await decoder();
  const dir = mkdtempSync(tmpdir() + "/png-");
  // Odd sizes, so that rows end inside a byte of 1, 2 and 4-bit pixels, and a source with
  // colour, alpha and flat parts, so that each row filter is chosen somewhere.
  const source = "testsrc2=size=37x23:duration=0.04,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(X,12),0,if(lt(X,25),X*9,255))'";
  for (const [name, format, read] of [["grey", "gray", true], ["rgb", "rgb24", true], ["palette", "pal8", true],
    ["greyalpha", "ya8", true], ["rgba", "rgba", true], ["mono", "monob", false], ["rgb16", "rgb48be", false]]) {
    const file = `${dir}/${name}.png`;
    const filters = format === "pal8" ? ",split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128" : "";
    execFileSync("ffmpeg", ["-loglevel", "error", "-f", "lavfi", "-i", source + filters, "-frames:v", "1", "-pred", "mixed",
      "-pix_fmt", format, "-y", file]);
    const out = await decode(readFileSync(file), "image/png");
    if (!read) {
      assert.equal(out, null, name);
      continue;
    }
    assert.ok(out, `${name} is not decoded`);
    assert.equal(differ(out.pixels, rgba(file)), 0, name);
    assert.equal(out.opaque, opaque(rgba(file)), name);
  }
});

test("a started page has pictures and sounds decoded ahead, and the device's opening takes them", async () => {
  const { page, problems } = await open(browser, site.url, DEVICES[0]);
  const opening = ["/stage/Audio/Morvane/open.ogg", "/stage/Image/Morvane/Core.png"];
  await page.waitForFunction(paths => paths.every(p => Module.toystageFiles.decoded.done.has(p)), { timeout: 30000 }, opening);
  await tap(page, "Device/Top");
  await until(page, "Morvane.isOpen", true);
  assert.deepEqual(await page.evaluate(paths => paths.filter(p => Module.toystageFiles.decoded.done.has(p)), opening), []);
  assert.deepEqual(problems, []);
});

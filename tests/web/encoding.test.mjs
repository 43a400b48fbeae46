// The stage as the page downloads it (app/web/pack_stage.py) against the stage's own files:
// every picture's SSIM measured again here (colour over black and alpha, the lower counts),
// every sound's loudness and length, every video's SSIM, as the packer's table gives them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const root = fileURLToPath(new URL("../../", import.meta.url));
const table = JSON.parse(readFileSync(root + "build-web-cmake/pack/quality.json", "utf8"));
const run = promisify(execFile);

async function ssim(a, b, graph) {
  const { stderr } = await run("ffmpeg", ["-hide_banner", "-nostdin", "-i", a, "-i", b, "-lavfi", graph, "-f", "null", "-"], { cwd: root });
  return Number(/All:([0-9.]+)/.exec(stderr)[1]);
}

test("every picture of the stage is kept with an SSIM of at least 0.98 against its source", async () => {
  const pictures = table.filter(e => e.kind === "picture");
  assert.ok(pictures.length > 100, `${pictures.length} pictures`);
  const premultiplied = "[0]format=rgba,premultiply=inplace=1,format=yuv444p[a];[1]format=rgba,premultiply=inplace=1,format=yuv444p[b];[a][b]ssim";
  const alpha = "[0]format=rgba,alphaextract[a];[1]format=rgba,alphaextract[b];[a][b]ssim";
  const low = [];
  for (let i = 0; i < pictures.length; i += 8)
    await Promise.all(pictures.slice(i, i + 8).map(async p => {
      const score = Math.min(await ssim(p.encoded, p.source, premultiplied), await ssim(p.encoded, p.source, alpha));
      if (!(score >= 0.98)) low.push(`${p.path}: ${score}`);
    }));
  assert.deepEqual(low, []);
});

test("every sound keeps its loudness within 1 LU and its length within 20 ms", () => {
  const sounds = table.filter(e => e.kind === "sound");
  assert.ok(sounds.length > 50, `${sounds.length} sounds`);
  const off = sounds.filter(s => !(s.loudness_lu <= 1 && s.length_s <= 0.02)).map(s => JSON.stringify(s));
  assert.deepEqual(off, []);
});

test("every video keeps a mean SSIM of at least 0.97 and its sound's loudness", () => {
  const videos = table.filter(e => e.kind === "video");
  assert.ok(videos.length > 0);
  const off = videos.filter(v => v.kept !== "source" && !(v.ssim >= 0.97 && v.loudness_lu <= 1)).map(v => JSON.stringify(v));
  assert.deepEqual(off, []);
});

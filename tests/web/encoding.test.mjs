// The stage as the page downloads it (app/web/pack_stage.py) against the stage's own files:
// every picture's SSIM measured again here (colour over black and alpha, the lower counts) and its
// 8 by 8 blocks, and every sound's loudness; every sound's length and rate and every video's
// SSIM as the packer's table gives them.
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

// A picture's pixels, colour premultiplied by alpha: { w, h, px } with 4 floats a pixel.
async function pixels(file) {
  const { stdout: size } = await run("ffprobe", ["-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0", file], { cwd: root });
  const [w, h] = size.trim().split(",").map(Number);
  const { stdout } = await run("ffmpeg", ["-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
    { cwd: root, encoding: "buffer", maxBuffer: 1 << 28 });
  const px = new Float32Array(w * h * 4);
  for (let i = 0; i < w * h; ++i)
    for (let c = 0; c < 4; ++c) px[i * 4 + c] = c < 3 ? stdout[i * 4 + c] * stdout[i * 4 + 3] / 255 : stdout[i * 4 + 3];
  return { w, h, px };
}

// Between the two nearest values, as the packer's numpy.percentile counts.
function percentile(v, p) {
  v.sort((a, b) => a - b);
  const at = (v.length - 1) * p, low = Math.floor(at);
  return low + 1 < v.length ? v[low] + (v[low + 1] - v[low]) * (at - low) : v[low];
}

// What the SSIM of a whole picture hardly sees, 8 by 8 pixels at a time: how far blocks moved as
// a whole (the steps of a gradient: the 99.9th percentile of the blocks' mean difference in each
// channel, in levels) and the SSIM of the worst blocks' brightness (detail smoothed away: the
// 5th percentile).
function blocks(a, b) {
  const shifts = [], local = [];
  const c1 = (0.01 * 255) ** 2, c2 = (0.03 * 255) ** 2;
  for (let by = 0; by + 8 <= a.h; by += 8)
    for (let bx = 0; bx + 8 <= a.w; bx += 8) {
      const d = [0, 0, 0, 0], la = [], lb = [];
      for (let y = by; y < by + 8; ++y)
        for (let x = bx; x < bx + 8; ++x) {
          const i = (y * a.w + x) * 4;
          for (let c = 0; c < 4; ++c) d[c] += (a.px[i + c] - b.px[i + c]) / 64;
          la.push(0.299 * a.px[i] + 0.587 * a.px[i + 1] + 0.114 * a.px[i + 2]);
          lb.push(0.299 * b.px[i] + 0.587 * b.px[i + 1] + 0.114 * b.px[i + 2]);
        }
      shifts.push(...d.map(Math.abs));
      const mean = v => v.reduce((s, x) => s + x, 0) / v.length;
      const ma = mean(la), mb = mean(lb);
      const va = mean(la.map(x => (x - ma) ** 2)), vb = mean(lb.map(x => (x - mb) ** 2));
      const cov = mean(la.map((x, i) => (x - ma) * (lb[i] - mb)));
      local.push((2 * ma * mb + c1) * (2 * cov + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2)));
    }
  return shifts.length ? { shift: percentile(shifts, 0.999), worst: percentile(local, 0.05) } : { shift: 0, worst: 1 };
}

test("every picture of the stage is kept with an SSIM of at least 0.98 against its source, no block of it moved or smoothed away", async () => {
  const pictures = table.filter(e => e.kind === "picture");
  assert.ok(pictures.length > 100, `${pictures.length} pictures`);
  const premultiplied = "[0]format=rgba,premultiply=inplace=1,format=yuv444p[a];[1]format=rgba,premultiply=inplace=1,format=yuv444p[b];[a][b]ssim";
  const alpha = "[0]format=rgba,alphaextract[a];[1]format=rgba,alphaextract[b];[a][b]ssim";
  const low = [];
  for (let i = 0; i < pictures.length; i += 8)
    await Promise.all(pictures.slice(i, i + 8).map(async p => {
      const score = Math.min(await ssim(p.encoded, p.source, premultiplied), await ssim(p.encoded, p.source, alpha));
      const { shift, worst } = blocks(await pixels(p.encoded), await pixels(p.source));
      // Rounding in the two decoders' colour conversions: a hundredth of a level.
      if (!(score >= 0.98 && shift <= 2.01 && worst >= 0.97)) low.push(`${p.path}: SSIM ${score}, blocks moved ${shift}, worst ${worst}`);
    }));
  assert.deepEqual(low, []);
});

// Integrated loudness from the summary, a second of silence after the sound (which the gate
// leaves out) so that one shorter than the measure's 400 ms is measured too.
async function loudness(file) {
  const { stderr } = await run("ffmpeg", ["-hide_banner", "-nostdin", "-i", file, "-af", "apad=pad_dur=1,ebur128", "-f", "null", "-"], { cwd: root });
  return Number(/I:\s+(-?[0-9.]+) LUFS/.exec(stderr.slice(stderr.lastIndexOf("Summary:")))[1]);
}

test("every sound keeps its loudness within 1 LU and its length within 20 ms, at a rate no higher than its own, music at its own", async () => {
  const sounds = table.filter(e => e.kind === "sound");
  assert.ok(sounds.length > 50, `${sounds.length} sounds`);
  const off = [];
  for (let i = 0; i < sounds.length; i += 8)
    await Promise.all(sounds.slice(i, i + 8).map(async s => {
      const lu = Math.abs(await loudness(s.encoded) - await loudness(s.source));
      if (!(lu <= 1 && s.length_s <= 0.02)) off.push(`${s.path}: ${lu} LU, ${s.length_s} s`);
    }));
  assert.deepEqual(off, []);
  const music = sounds.filter(s => s.path.includes("/Music/"));
  assert.ok(music.length > 0 && music.every(s => s.rate >= 44100), JSON.stringify(music));
  assert.ok(sounds.some(s => s.rate < 44100 && !/Voice/.test(s.path)), "no effect at a lower rate");
});

test("every video keeps a mean SSIM of at least 0.97 and its sound's loudness", () => {
  const videos = table.filter(e => e.kind === "video");
  assert.ok(videos.length > 0);
  const off = videos.filter(v => v.kept !== "source" && !(v.ssim >= 0.97 && v.loudness_lu <= 1)).map(v => JSON.stringify(v));
  assert.deepEqual(off, []);
});
